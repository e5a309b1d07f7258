// SPDX-License-Identifier: GPL-3.0-or-later
// Whole folders through handles: copied across file systems into a hidden folder of VOK's,
// put in place, removed bottom up, and the source of a copy removed only where it is still
// what was copied. One directory is open per level of the tree, never a list of its names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mover/copy_journal.h"
#include "mover/file_attributes.h"
#include "platform/files.h"

// Why a walk over a tree stopped, and where. The path is relative to the tree's top ("" for the
// top itself): a fault of the source (open, read, a mount point) is named in the source, one
// of the copy (create, write) in the copy.
// CannotHold: the copy's file system cannot hold such an item at all (a link or FIFO on FAT).
enum class TreeFault { None, CannotOpen, ReadFailed, CannotCreate, CannotHold, WriteFailed, MountPoint, Cancelled };
struct TreeFailure {
  TreeFault fault = TreeFault::None;
  std::string path;
  bool failed() const { return fault != TreeFault::None; }
};

// A copy on its way to a destination: made under a hidden name beside it, which VOK's journal
// lists from before it is taken until the copy is placed or gone.
struct PartialTree {
  DirHandle directory = kNoDirectory;
  std::string hiddenName;  // "" when there is no copy (never made, placed, or discarded)
  JournalEntry journal;
  int topFd = -1;          // the copy's top while it is made and placed (a folder or a regular file)
  int sourceTopFd = -1;    // the source's top, whose attributes the copy's top gets once placed
  // The source's top as it was copied: the copy's top gets its mode and times once placed.
  SourceOwnership top;
  std::int64_t accessedSeconds = 0, modifiedSeconds = 0;
  long accessedNanoseconds = 0, modifiedNanoseconds = 0;
  // What was copied, as RemoveCopiedTree knows it again: one number per file, link and special
  // file (from its device, inode and change time, and where times are coarse its content),
  // sorted.
  std::vector<std::uint64_t> copied;
  bool coarseTimes = false;  // the source's file system keeps times that may miss a write
};

// Copies the item `name` of `from` (a folder and all it holds, or one file, link or special
// file) beside destinationName in `to`: regular files with their bytes (holes kept), links as
// links, FIFOs, sockets and devices made as what they are, hard links between its files as
// hard links, and every item with its times and what KeepAttributes keeps (owner and group
// where allowed, mode, ACLs, extended attributes). Never follows a link and never enters another
// mounted file system. An item the copy's file system cannot hold at all fails the copy
// (TreeFault::CannotHold); a mode or owner it cannot hold does not. When it returns without a fault the whole copy is flushed to disk; on a fault
// nothing of the copy is left. Each file's copy shows its progress (platform/progress.h); a
// Cancel there stops the walk (TreeFault::Cancelled), the source untouched.
TreeFailure CopyToPartialTree(DirHandle from, const std::string& name, DirHandle to, const std::string& destinationName,
                              PartialTree* partial);

// Gives the finished copy's top its attributes and times, renames it to destinationName, which
// must be free (nothing is ever replaced), and flushes the directory.
RenameResult PlacePartialTree(PartialTree* partial, const std::string& destinationName);
void DiscardPartialTree(PartialTree* partial);

// Removes the item `name` of directory and all it holds, bottom up, never following a link
// and never entering another mounted file system. No file's mode is changed; a folder whose
// entries cannot go for want of its owner's write (or search) permission is given it through
// its own handle, when the running user owns it. What cannot be removed is left and the rest
// goes on. True when nothing is left.
bool RemoveTreeAt(DirHandle directory, const std::string& name);

// After a copy has been placed at copyName (in copy.directory): removes from the source `name`
// of `from` everything that is still what was copied and lies in the copy as it was made,
// bottom up, each folder once it is empty. Anything that arrived or changed since is left
// where it is, and so are the folders that hold it (a hard link's other name removed meanwhile
// is no change). True when the source is gone.
bool RemoveCopiedTree(DirHandle from, const std::string& name, const PartialTree& copy, const std::string& copyName);

// True when the folder at path is a mount point or holds one.
bool HoldsMountPoint(const std::string& path);

// The real path: every link resolved, "" when it cannot be worked out.
std::string RealPath(const std::string& path);
