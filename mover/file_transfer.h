// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a file from one place to another: a rename, else a copy and a delete.
#pragma once

#include <string>

#include "platform/files.h"

class ProfileLock;

// Where a file lies for a move: the directory it lies in (opened for the whole command), its
// name there, and its full path, which the messages show.
struct FilePlace {
  DirHandle directory = kNoDirectory;
  std::string name;
  std::string path;
};

// How a move is ordered with the recover index. Two runs that put files under one name must
// record them in the order the files arrived, or the entry names the wrong file's place; so a
// caller has VOK.INI's lock held from just before the file is put at its destination (the
// rename, or the rename of a finished copy) until it has written the entry.
struct MoveOptions {
  // The lock of the caller's command, or nullptr. Given, it is taken just before the file is
  // first put in place (when it is not held already) and MoveFileTo returns with it held after
  // a success: the caller lets go of it, or carries on under it, once its entry is written. The
  // long part of a copy (the data, its flush, its check) runs with it let go (a new turn
  // follows); after a failure it is let go again when the move took it. A caller under the lock
  // always gives it, so that a copy never makes other runs wait.
  ProfileLock* lock = nullptr;
  // Called with the lock held, just before the file is first put in place (and once more after
  // a copy's long part): false stops the move (it has said why itself), and MoveFileTo returns 1.
  bool (*stillWanted)(void* context) = nullptr;
  // A recorded move (a drop): called with the lock held once the item the move replaces has
  // left its name, just before the file is put in place, so that the caller's entry is there
  // before the file. False stops the move (it has said why itself).
  bool (*placing)(void* context) = nullptr;
  // After placing agreed, when the file did not arrive after all (or had to go back): the
  // caller takes its entry back. Called with the lock held.
  void (*notPlaced)(void* context) = nullptr;
  void* context = nullptr;
  // For a recorded move, the name in the destination's directory of the item the user agreed
  // to replace (the destination's own name, or another spelling of it), "" for none: it is set
  // aside as the file is placed, removed once the file is in place, put back if it is not.
  // Nothing else is ever replaced by a recorded move.
  std::string replaces;
};

// 0 when the file now lies at destination and no longer at source; 1 after a failure that
// it has shown to the user itself (owned by the main window, 0 in a drop run). Across file
// systems a copy whose source cannot be removed (immutable, a read-only mount, changed while it
// was copied) is removed again: the file is never left in two places.
int MoveFileTo(const FilePlace& source, const FilePlace& destination, const MoveOptions& options = {});
int RenameFile(const FilePlace& source, const FilePlace& destination);
int CopyThenDelete(const FilePlace& source, const FilePlace& destination);

// The same by full paths: each parent directory is opened for the one move.
int MoveFileTo(const std::string& source, const std::string& destination);
int CopyThenDelete(const std::string& source, const std::string& destination);

// True when the two places lead to the same data: one path, one inode, or a link (or chain of
// links) at either place that ends at the other, or at what the other leads to. Moving one onto
// the other would destroy the file.
bool LeadToSameData(const FilePlace& first, const FilePlace& second);
// The same with what lstat said of second already in hand.
bool LeadToSameData(const FilePlace& first, const FilePlace& second, const EntryFacts& secondItself);

// The file's place from its full path, its directory opened; the caller closes it.
FilePlace OpenPlace(const std::string& path);
void ClosePlace(FilePlace* place);
