// SPDX-License-Identifier: GPL-3.0-or-later
// The recover directory as one command reaches it: opened once, at the command's start, and
// every file in it then reached through that handle, so that a directory swapped for a link
// halfway cannot redirect a single file.
#pragma once

#include "platform/files.h"
#include "trash/desktop_trash.h"

// Settings.VOKDirectory, open for as long as the object lives. Refused (Handle() is kNoDirectory)
// when the directory is missing, is a link, is not the user's, is open to others (a trash's
// files/ that others may only read is closed to them instead), or is one of the places that can
// never be the recover directory.
class RecoverDirectory {
 public:
  RecoverDirectory();
  ~RecoverDirectory();
  RecoverDirectory(const RecoverDirectory&) = delete;
  RecoverDirectory& operator=(const RecoverDirectory&) = delete;

  DirHandle Handle() const { return handle_; }
  // When the recover directory is the files/ folder of a freedesktop.org trash directory, that
  // trash, opened with it; one without an info/ folder otherwise.
  const OpenTrash& Trash() const { return trash_; }

 private:
  DirHandle handle_;
  OpenTrash trash_;
};
