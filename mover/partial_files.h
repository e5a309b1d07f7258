// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's own unfinished copies: the hidden name a copy may have before it is complete, the mark
// that proves such a file or folder VOK's, and the clean-up of those that a killed process left.
//
// A copy is written without any name (O_TMPFILE) wherever the file system allows it, so that a
// process killed mid-copy leaves nothing. It gets a hidden name only for the instant between
// being complete and being renamed over a destination that exists, or for the whole copy where
// the file system cannot make unnamed files. A folder copied across file systems is made under
// such a name, and so is a recoverable folder set aside while its replacement is put in place.
// A file or folder is VOK's only when it has that name *and* carries VOK's mark (an extended
// attribute no one else writes): a user's file is never taken for one because of its name.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

// ".vok-partial-<name><tag>-<pid>" for destinationName, cut to fit a directory entry; "" for no
// name. The tag tells apart two hidden names one process needs for one destination.
std::string PartialNameFor(const std::string& destinationName, const std::string& tag = std::string());

// Sets or takes off the mark on an open file or folder; false where the file system keeps no
// such mark. The At forms reach a file or folder by name (never through a link).
bool MarkAsPartial(int file);
void UnmarkPartial(int file);
bool MarkAsPartialAt(DirHandle directory, const std::string& name);
void UnmarkPartialAt(DirHandle directory, const std::string& name);

enum class PartialState {
  NotPartial,  // not VOK's, whatever its name
  Live,        // a copy another process is still writing
  Stale,       // a copy no process will finish: its process is gone, or it lay untouched for minutes
  // A folder under a hidden name of a process that is gone, without the mark: VOK's if that
  // process was killed between making it and marking it, and then empty.
  Unmarked,
};
PartialState PartialStateAt(DirHandle directory, const std::string& name);

// Removes name when it is a stale copy of VOK's (a folder whole; an unmarked one only while it
// is empty, so that a user's folder of such a name that holds anything is never touched).
// True when it was one and is gone.
bool RemoveIfStalePartial(DirHandle directory, const std::string& name);
// True when name is free for a hidden name of VOK's: nothing lies there, or a stale copy did and
// is gone. Anything else there (a live copy, a user's file) keeps it taken.
bool FreeOfStalePartial(DirHandle directory, const std::string& name);

// Removes the stale partial copies in directory (folders whole), reading its entries a few at
// a time: a killed copy's leftover goes with the next copy into the same directory.
void RemoveStalePartials(DirHandle directory);

// Takes VOK's own partial copies out of entries (of directory), and removes the stale ones,
// folders whole.
void SetAsidePartialFiles(DirHandle directory, std::vector<DirectoryEntry>* entries);
