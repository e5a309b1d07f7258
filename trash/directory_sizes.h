// SPDX-License-Identifier: GPL-3.0-or-later
// A trash directory's directorysizes file, the freedesktop.org Trash specification's cache of
// the size of each folder in files/: one line "SIZE MTIME NAME" per folder (the disk space
// it uses in bytes, its info file's modification time in seconds, its name percent-encoded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trash/trash_directories.h"

struct DirectorySize {
  std::string name;               // the folder's name in files/, decoded
  std::int64_t bytes = 0;
  std::int64_t infoModified = 0;  // seconds since the Epoch
};

// The lines of the file that VOK can read; lines it cannot are left out here (and kept in the
// file by every change).
std::vector<DirectorySize> ReadDirectorySizes(const TrashDirectory& trash);

// Sets a line for each folder of set (replacing its old line) and removes the lines of the
// folders named in drop; every other line, another program's or one VOK cannot read, stays
// as it was. The new file is written beside the old and swapped in under a lock of VOK's (the
// trash directory's flock); when another program replaced the file meanwhile, its lines are
// read again and the change made on them. False when it could not be done (the cache is only
// a cache: readers work its figures out again).
bool ChangeDirectorySizes(const TrashDirectory& trash, const std::vector<DirectorySize>& set,
                          const std::vector<std::string>& drop);

// The line a folder that has just arrived in files/ under name gets: its disk use (as du -B1
// counts it) and its info's modification time. False when the folder or its info cannot be
// read, or the file cannot be changed.
bool RecordFolderSize(const TrashDirectory& trash, const std::string& name);

// The disk space that the entry name in directory uses with everything below it, in bytes (512
// times its blocks, each inode counted once); -1 when some part cannot be read.
std::int64_t DiskUsageAt(DirHandle directory, const std::string& name);
