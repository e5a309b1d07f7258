// SPDX-License-Identifier: GPL-3.0-or-later
// The wastebasket's limits (KeepDays, KeepMegabytes): which items they take, how a drop run
// applies them at its end without looking at every item each time, and the shell's own
// choices by age and size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

class RecoverDirectory;
class StoreCommand;

inline constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
inline constexpr std::uint64_t kBytesPerMegabyte = 1024 * 1024;

struct Limits {
  long long keepDays = 0;       // items older than this many days go; 0: kept whatever their age
  long long keepMegabytes = 0;  // the oldest go while all take more than this many MiB; 0: no limit
  bool Any() const { return keepDays > 0 || keepMegabytes > 0; }
};
// The limits the run's settings set.
Limits LimitsOfSettings();

// One recoverable item as the limits see it.
struct AgedItem {
  std::string displayText;
  std::int64_t droppedAt = 0;  // seconds since the Epoch; later than now for a trashinfo dated ahead
  std::uint64_t bytes = 0;     // disk space, as du -B1 counts it, a folder's with all it holds
  bool ofThisRun = false;      // dropped by the run now ending: the limits never take it
  // The item's change time in the recover directory, which its arrival there set.
  std::int64_t changedSeconds = 0;
  long changedNanoseconds = 0;
};

// What the limits take at now, as indices into items, oldest first: every item dropped more
// than keepDays days before now, then, oldest first, as many more as it takes for the rest to
// fit in keepMegabytes. Never an item of this run, even when the rest cannot fit without it.
std::vector<std::size_t> ChooseExpired(const std::vector<AgedItem>& items, const Limits& limits, std::int64_t now);

// What vok --empty --older-than DAYS --larger-than SIZE takes: each item dropped more than
// DAYS days before now (when given) and taking more than SIZE bytes (when given).
struct Choice {
  bool byAge = false;
  long long days = 0;
  bool bySize = false;
  std::uint64_t bytes = 0;
};
std::vector<std::size_t> ChooseOlderLarger(const std::vector<AgedItem>& items, const Choice& choice, std::int64_t now);

// A size as du and trash-empty users write one: bytes, or a number followed by K, M, G or T
// (powers of 1024; "KiB" and the like too, or "KB", "MB", ... for powers of 1000), without
// blanks. False for anything else.
bool ParseSize(const std::string& text, std::uint64_t* bytes);
// A count of days: decimal digits only.
bool ParseDays(const std::string& text, long long* days);

// When the item was dropped: in the desktop's Trash its trashinfo's DeletionDate, elsewhere the
// change time of the item in the recover directory (facts, as lstat gave them).
std::int64_t DroppedAt(const RecoverDirectory& recover, const std::string& name, const EntryFacts& facts);
// When it was dropped and the space it takes, for the window's tooltip; false when nothing
// lies under name.
bool DroppedAndSize(const RecoverDirectory& recover, const std::string& name, std::int64_t* droppedAt,
                    std::uint64_t* bytes);

// Every recoverable item with its age and size, from a listing the command makes now (its own),
// under its lock when it holds it.
std::vector<AgedItem> LookAtRecoverable(StoreCommand& command);

// Deletes the chosen items for good, as Empty does, after the question (WarnEmpty, unless a
// standing answer gives it) that says how many and how much space, in the words of the format
// pair (a singular and a plural, each with %lu for the count and %s for the space). A standing
// No deletes nothing. Returns how many stayed, or -1 when the answer was No.
int EmptyChosen(StoreCommand& command, const std::vector<AgedItem>& items, const std::vector<std::size_t>& chosen,
                const char* singular, const char* plural);

// The end of a drop run that moved the items named (in the recover directory) by thisRun: the
// limits applied, under the command's lock, never to those items nor to any that arrived since
// the run began (another run's, dropped meanwhile). startedAs is what DirectoryFacts said of the
// recover directory under that lock before the run's first item moved: an item whose change time
// is later than the directory's then arrived, or was changed, since. Only when the account
// of the last whole look (a note in the runtime directory) and the run's own items say a limit
// is reached, or the directory is no longer as that look left it, is every item looked at.
void ApplyLimitsAfterDrop(StoreCommand& command, const std::vector<std::string>& thisRun, const EntryFacts& startedAs,
                          std::int64_t now);

// What the limits would take now, for vok --status: every item looked at, under the command's
// lock, and the account of that look written.
struct LimitsLook {
  int items = 0;
  std::uint64_t bytes = 0;
  int expired = 0;
  std::uint64_t expiredBytes = 0;
};
LimitsLook LookAtLimits(StoreCommand& command, std::int64_t now);

// The disk space the recoverable items take: the account's figure while the recover directory is
// as its last whole look left it, else measured now (the window's title, when limits are set).
std::uint64_t RecoverableBytes(const RecoverDirectory& recover, std::int64_t now);

// Seconds since the Epoch, now.
std::int64_t NowSeconds();
