// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's own unfinished copies: the hidden name a copy may have before it is complete, and
// keeping them out of the recover directory's list.
//
// A copy is written without any name (O_TMPFILE) wherever the file system allows it, so that a
// process killed mid-copy leaves nothing. It gets a hidden name only for the instant between
// being complete and being renamed over a destination that exists, or for the whole copy where
// the file system cannot make unnamed files. A folder copied across file systems is made under
// such a name, and so is a recoverable folder set aside while its replacement is put in place.
// Every such name is in VOK's journal (mover/copy_journal.h) before it is taken: that, and never
// the name, is what makes an item VOK's, so a user's file named like one is an ordinary file.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

// ".vok-partial-<name>-<32 random hex digits>" for destinationName, cut to fit a directory
// entry; "" for no name. Its purpose is plain to whoever sees it, and no one can guess it.
std::string PartialNameFor(const std::string& destinationName);

// Removes what killed copies left, wherever the journal says they lie (directory among them).
void RemoveStalePartials(DirHandle directory);

// Takes VOK's own hidden items out of entries (of directory), and removes the stale ones, here
// and wherever else the journal names one.
void SetAsidePartialFiles(DirHandle directory, std::vector<DirectoryEntry>* entries);
