// SPDX-License-Identifier: GPL-3.0-or-later
// A drop in trash mode: one item moved into the trash its volume has (or the home trash), under
// a name claimed by its info file first, replacing nothing,
// as the freedesktop.org Trash specification asks.
#pragma once

#include <string>

#include "mover/file_transfer.h"
#include "store/drop_files.h"

class RecoverDirectory;

// Whether the entry (of which lstat said itself, in a directory of which stat said parent) may
// not be dropped in trash mode: one of a trash's own files (a trash directory, files/, info/,
// an info file), or an item already in a trash's files/. The message says why.
bool RefusedByTrashes(const RecoverDirectory& recover, const std::string& asWritten, const EntryFacts& itself,
                      const EntryFacts& parent);

// Moves the item at source (absolute path originalPath, a folder when folder) into a trash:
// its volume's, by a rename, where it has one or one can be made, else the home trash. Its info
// file is claimed first, under its own name or the next free one as gio numbers them; nothing in
// the trash is ever replaced. *keptAs gets where it now lies.
Dropped DropIntoTrash(const RecoverDirectory& recover, const std::string& asWritten, const std::string& originalPath,
                      const FilePlace& source, bool folder, std::string* keptAs);
