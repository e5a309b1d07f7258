// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of one directory and the few file reads the trash's own files need, through
// handles, with no stdio and no link followed.
#pragma once

#include <dirent.h>

#include <functional>
#include <string>

#include "platform/files.h"

// Calls visit(name, d_type) for each entry of the directory open at directory, "." and ".."
// left out; d_type is DT_UNKNOWN where the file system does not say. False when it cannot be
// read.
bool ForEachEntryAt(DirHandle directory, const std::function<void(const char* name, unsigned char type)>& visit);

// How a small file of the trash (an info file, directorysizes) was read.
enum class SmallFileRead { Read, Missing, NotAFile, TooLong, Failed };
// The whole content of the regular file name in directory, at most limit bytes, opened without
// following a link and without blocking on a FIFO; *facts gets what fstat says of it. With
// keep, a file read whole stays open there (the caller closes it): while it is open, its inode
// number cannot be given to a new file, so a later look can tell it from its replacement.
SmallFileRead ReadSmallFileAt(DirHandle directory, const std::string& name, std::size_t limit, std::string* text,
                              EntryFacts* facts = nullptr, int* keep = nullptr);

// A new file name in directory, created with O_EXCL and mode 0600, written whole and (unless
// asked not to) flushed to disk; false (and nothing left behind) when any step fails. errno
// tells why.
enum class Flush { ToDisk, No };
// With keep, the new file stays open there (see ReadSmallFileAt).
bool WriteNewFileAt(DirHandle directory, const std::string& name, const std::string& text, EntryFacts* facts = nullptr,
                    Flush flush = Flush::ToDisk, int* keep = nullptr);

// A name for a file of VOK's own beside the trash's files, that nobody can guess:
// ".vok-PURPOSE-" and 16 random hex digits.
std::string UnguessableName(const char* purpose);
// What all such names for purpose begin with: ".vok-PURPOSE-".
std::string UnguessablePrefix(const char* purpose);
