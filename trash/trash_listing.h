// SPDX-License-Identifier: GPL-3.0-or-later
// What one trash directory holds: each item of files/ with the place and date its info file
// gives, orphans marked as such, and the info files whose item is not there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trash/trash_directories.h"

enum class TrashItemKind { File, Folder, Link, Other };

// Why an item has no usable info file; None for an item that has one.
enum class InfoProblem {
  None,
  Missing,       // no info/NAME.trashinfo
  Unreadable,    // it could not be opened or read
  NotAFile,      // a FIFO, a link, a device, a folder: never opened for reading
  TooLong,       // over 64 KiB
  HoldsNul,      // a NUL byte inside
  NoUsablePath,  // no Path in [Trash Info], or one that names no place (empty, "..", "/")
};

struct TrashItem {
  std::string name;          // in files/
  std::string originalPath;  // absolute, without trailing "/"; "" for an orphan
  std::string deletionDate;  // as the info gives it; "" when it gives none
  TrashItemKind kind = TrashItemKind::File;
  InfoProblem problem = InfoProblem::None;
  // What fstat said of its info file as it was read (an orphan's may be empty): a new info, as
  // another trashing of the name makes, is another file.
  EntryFacts info;
  bool IsOrphan() const { return problem != InfoProblem::None; }
};

// Every item of the trash's files/, in directory order; each info file opened once, no link
// followed.
std::vector<TrashItem> ListTrash(const TrashDirectory& trash);
// One item of that name, as ListTrash would give it; false when files/ has no such entry.
bool ReadTrashItem(const TrashDirectory& trash, const std::string& name, TrashItem* item);

// An info file whose item is not in files/: an item restored or deleted by hand, or one that
// another program is trashing right now (it writes the info first).
struct LonelyInfo {
  std::string name;  // the item's name, without ".trashinfo"
  // The info's last change (its ctime, which nobody can set back): how long it has been alone
  // at most.
  std::int64_t changedSeconds = 0;
};
std::vector<LonelyInfo> LonelyInfos(const TrashDirectory& trash);

// An info file younger than this may belong to an item on its way in.
inline constexpr std::int64_t kLonelyInfoGraceSeconds = 24 * 60 * 60;
// Removes the lonely info files older than a day at now, each only if its item is still
// missing and the info is the one that was looked at; how many went.
int RemoveOldLonelyInfos(const TrashDirectory& trash, std::int64_t now);
