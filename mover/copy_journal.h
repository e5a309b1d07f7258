// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's journal of its own hidden items: one small file per hidden copy (or set-aside item) in a
// private folder of VOK's configuration directory, held locked by the process the item is for.
//
// A hidden item is VOK's only when this journal lists it: never because of its name or of an
// attribute, which anyone who may write the directory could give a file of the user's. The
// journal lies in VOK's configuration directory because that directory is the user's, closed to
// everyone else (VOK refuses to run otherwise), and kept on disk across restarts, as the copies
// are; the runtime directory would be emptied at the next login while the copies stayed.
//
// An entry is written and flushed before its hidden name is taken, and names the directory (its
// real path and identity) and the hidden name; once the item exists its identity (inode and
// birth time) is added. The writing process holds an exclusive flock on the entry for as long as
// the item is its own, so a lock that can be taken means the process is gone (killed, or
// crashed), whatever became of its process id. Such an entry's item is removed when it still
// is the item recorded and belongs to the user; otherwise it is left alone, and the entry goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// Two file systems' statfs types the kernel's headers may lack.
inline constexpr long kExfatMagic = 0x2011BAB0;
inline constexpr long kFuseMagic = 0x65735546;

// Twice as many hex digits as bytes, from the kernel's random source: names no one can guess.
std::string RandomHex(std::size_t bytes);

// The kind, inode number and, where the file system keeps one, the birth time of an item.
struct ItemIdentity {
  unsigned type = 0;  // S_IFMT bits
  std::uint64_t inode = 0;
  bool haveBirth = false;
  std::int64_t birthSeconds = 0;
  long birthNanoseconds = 0;
};
bool IdentityOfOpen(int fd, ItemIdentity* identity);

// How a copy that is finished for a dead process takes its place: only where the name is free
// (a recorded move, which set aside what it replaces), or over what lies there (a move the user
// agreed would replace it).
enum class Finish { IntoAFreePlace, OverWhatIsThere };

// One hidden item of this process, from before its name is taken until it is placed or removed.
class JournalEntry {
 public:
  JournalEntry() = default;
  ~JournalEntry();
  JournalEntry(JournalEntry&& other) noexcept;
  JournalEntry& operator=(JournalEntry&& other) noexcept;
  JournalEntry(const JournalEntry&) = delete;
  JournalEntry& operator=(const JournalEntry&) = delete;

  // Records hiddenName in directory, on disk, before it is taken; with the item's identity when
  // it is known already (a file that exists before it gets the hidden name). False when the
  // journal cannot be written: then the hidden name must not be taken.
  bool Begin(DirHandle directory, const std::string& hiddenName, const ItemIdentity* item = nullptr);
  // Adds the identity of what was just made at the hidden name: open at fd, or looked at without
  // following a link, where it must be of the kind made (type, S_IFMT bits) and the user's. False
  // when it is not: someone put something else there meanwhile, which is then not VOK's.
  bool Identify(int fd);
  bool IdentifyAt(DirHandle directory, const std::string& hiddenName, unsigned type);
  // Records, once the item is whole, that it is to take destinationName (in its directory) as
  // soon as the source it was copied from (sourceName in sourceDirectory, looked at as source)
  // is gone. Should the process die between the source's removal and the placing, the next
  // sweep puts the item in place; should it die before, the source is still there as it was,
  // and the item is removed as any stale one is. False when it cannot be written.
  bool Finishing(const std::string& destinationName, DirHandle sourceDirectory, const std::string& sourceName,
                 const EntryFacts& source, Finish finish);
  // The hidden name is gone (placed or removed): the entry goes.
  void End();
  bool active() const { return fd_ >= 0; }

 private:
  bool Append(const ItemIdentity& item);
  bool AppendText(const std::string& text);
  int fd_ = -1;
  std::string file_;  // the entry's name in the journal
};

// Goes through the journal: every entry whose process is gone has its item removed (a folder
// whole) where it is still VOK's, and goes itself. Returns the names in directory (when given)
// that are VOK's own hidden items, live or stale, to be kept out of any list.
std::vector<std::string> SweepJournal(DirHandle directory = kNoDirectory);
