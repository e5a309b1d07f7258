// SPDX-License-Identifier: GPL-3.0-or-later
// The store's side of the Recover and Empty commands, for the window and the terminal alike:
// both act on what the user saw, a list of display texts, and nothing that arrived since.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecoverOutcome {
  int failed = 0;             // files left in the recover directory for a failure (not for a No)
  bool listChanged = false;   // a file was skipped because it is no longer the one listed
};

// Moves each listed file back to the original path its display text names, asking first
// (WarnRecover) whenever anything but a directory lies there; then forgets the entries of the
// files that went back, in one rewrite of VOK.INI. A file whose entry or content changed since
// it was listed is skipped with a message, and so is one whose directory is not a full path.
RecoverOutcome RecoverFiles(const std::vector<std::string>& displayTexts);

// Deletes the listed files that are still the files listed (a file that took a listed name
// meanwhile is left alone), without changing any file's mode, then removes the entries of the
// files that are gone. Files that could not be deleted keep their entries, and one message
// says how many. Returns how many stayed.
int EmptyListedFiles(const std::vector<std::string>& displayTexts);
// Empty with nothing to ask: every item recoverable now is deleted as EmptyListedFiles deletes
// them, under one hold of VOK.INI's lock from the look at the recover directory to the last
// entry removed, so that nothing can arrive meanwhile and no list need be made.
int EmptyAllRecoverable();

// What the replace question shows of one file: its last-write time and its length.
struct FileFacts {
  std::int64_t stamp = 0;  // seconds since the epoch, shown in local time
  long length = 0;
};
// The question asked before a recovered file replaces what lies at its original place.
std::string RecoverQuestion(const std::string& name, const FileFacts& original, const FileFacts& copy);
