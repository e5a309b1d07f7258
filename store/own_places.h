// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's own places and the user's: the directories that can never be the recover directory,
// the folders that are never dropped, and VOK's own files, which are never dropped either.
#pragma once

#include <string>

#include "platform/files.h"
#include "trash/trash_directories.h"

// Why directory cannot be the recover directory, as a message; "" when it can. Refused: an
// empty or relative path, "/", the home directory or one above it, VOK's configuration or
// runtime directory, a link, a directory that is not the user's, and one that group or others
// may write. A directory that does not exist is not refused here: it is missing, which the
// callers report in their own words.
std::string WhyNotRecoverDirectory(const std::string& directory);

// When directory is the files/ folder of a trash directory, why that trash cannot be used (it
// is someone else's, open to others, a link, or its info/ is), as a message; "" when it can or
// it is no trash.
std::string WhyNotTrashFiles(const std::string& directory);
// Why a trash directory failed its check, in a few words (untranslated).
const char* TrashCheckReason(TrashCheck check);

// Why the folder at absoluteName (a directory itself, not a link to one), of which lstat said
// folder, cannot be dropped, as a message; "" when it can. Refused: "/", the home directory or a
// folder above it, a folder that is or holds the recover directory, VOK's configuration or
// runtime directory or the file VOK.INI leads to, and one that is or holds a mount point.
std::string WhyNotAFolderToDrop(const std::string& absoluteName, const EntryFacts& folder,
                                const std::string& recoverDirectory);

// True for VOK.INI and its lock (the files themselves, also through a link, or a link VOK.INI
// is), and for anything that lies in VOK's configuration or runtime directory; told from what
// lstat says of the file and stat of the directory it lies in. VOK's own files are looked up
// once per run.
bool IsVoksOwnFile(const EntryFacts& itself, const EntryFacts& directory);
