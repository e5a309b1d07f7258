// SPDX-License-Identifier: GPL-3.0-or-later
// The recover directory as one command reaches it: opened once, at the command's start, and
// every file in it then reached through that handle, so that a directory swapped for a link
// halfway cannot redirect a single file.
#pragma once

#include <memory>

#include "platform/files.h"
#include "trash/trash_directories.h"

// Settings.VOKDirectory, open for as long as the object lives. Refused (Handle() is kNoDirectory)
// when the directory is missing, is a link, is not the user's, may be written by others, or is
// one of the places that can never be the recover directory.
//
// When it is the files/ folder of a freedesktop.org trash directory (the home trash, or a
// volume's), the command works in trash mode: every trash of the user is opened with it, once,
// and the store keeps to the Trash specification in all of them (the trash's info files are
// the record; VOK.INI's [RECOVER] is neither read nor written). A trash directory that fails its
// checks refuses the recover directory.
class RecoverDirectory {
 public:
  RecoverDirectory();
  ~RecoverDirectory();
  RecoverDirectory(const RecoverDirectory&) = delete;
  RecoverDirectory& operator=(const RecoverDirectory&) = delete;

  DirHandle Handle() const { return handle_; }
  bool IsTrash() const { return own_ != nullptr; }
  // In trash mode: every trash of the user, and the one whose files/ is the recover directory.
  UserTrashes& Trashes() const { return *trashes_; }
  const TrashDirectory& OwnTrash() const { return *own_; }

 private:
  DirHandle handle_;
  std::unique_ptr<UserTrashes> trashes_;
  TrashDirectory* own_ = nullptr;
};
