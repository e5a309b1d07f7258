// SPDX-License-Identifier: GPL-3.0-or-later
// The recover directory as one command reaches it: opened once, at the command's start, and
// every file in it then reached through that handle, so that a directory swapped for a link
// halfway cannot redirect a single file.
#pragma once

#include <string>

#include "platform/files.h"
#include "trash/desktop_trash.h"

// Opens Settings.VOKDirectory for as long as the scope lives, unless an outer scope has it open
// already. Refused (kNoDirectory) when the directory is missing, is a link, is not the user's,
// may be written by others, or is one of the places that can never be the recover directory.
struct RecoverDirectoryScope {
  RecoverDirectoryScope();
  ~RecoverDirectoryScope();
  RecoverDirectoryScope(const RecoverDirectoryScope&) = delete;
  RecoverDirectoryScope& operator=(const RecoverDirectoryScope&) = delete;
  DirHandle handle;
  bool owner;
};

// The open command's handle; kNoDirectory outside every scope.
DirHandle RecoverDirectoryHandle();
// When the recover directory is the files/ folder of a freedesktop.org trash directory, that
// trash as the open command has it; one without an info/ folder otherwise.
const OpenTrash& OpenedTrash();
