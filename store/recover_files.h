// SPDX-License-Identifier: GPL-3.0-or-later
// The store's side of the Recover and Empty commands, for the window and the terminal alike:
// both act on what the user saw, a list of display texts, and nothing that arrived since.
#pragma once

#include <string>
#include <vector>

class StoreCommand;

struct RecoverOutcome {
  int failed = 0;             // files left in the recover directory for a failure (not for a No)
  bool listChanged = false;   // a file was skipped because it is no longer the one listed
  std::vector<std::string> changed;  // the texts of the files skipped so
};

// Moves each listed file back to the original path its display text names, asking first
// (WarnRecover) whenever anything but a directory lies there; then forgets the entries of the
// files that went back, in one rewrite of VOK.INI. A file whose entry or content changed since
// it was listed (in the listing the command acts on) is skipped with a message, and
// so is one whose directory is not a full path; one message says so for all of them at the end.
// The files go back under the command's lock, in stretches, each path once, and a folder
// before what goes back into it, whatever the order of the texts.
RecoverOutcome RecoverFiles(StoreCommand& command, const std::vector<std::string>& displayTexts);

// Set Dir and --to: directory becomes the original directory of each listed item that is still
// the one listed (in the listing the command acts on), in one rewrite under the command's lock;
// an item that changed since is left as it is, and one message says so. A directory that is the
// recover directory or lies in it (in a recoverable folder, say) is refused with a message
// before anything is recorded. Returns the display texts the items now have, or refused.
struct NewPlace {
  bool refused = false;
  std::vector<std::string> texts;
};
NewPlace GiveNewPlace(StoreCommand& command, const std::vector<std::string>& displayTexts, const std::string& directory);

// Deletes the listed files that are still the files listed (a file that took a listed name
// meanwhile is left alone), without changing any file's mode, then removes the entries of the
// files that are gone. Files that could not be deleted keep their entries, and one message
// says how many. Returns how many stayed. The command's lock is held in stretches, and every
// item is checked again after each let-go.
int EmptyListedFiles(StoreCommand& command, const std::vector<std::string>& displayTexts);
// Empty with nothing to ask: every item recoverable now is listed under the command's lock and
// deleted as EmptyListedFiles deletes them.
int EmptyAllRecoverable(StoreCommand& command);

// One message saying how many items Empty could not delete (nothing when stayed is 0).
void ShowHowManyStayed(int stayed, bool foldersAmongThem);
// One message for all the files skipped because they were no longer as listed (none: nothing).
void ShowChangedSinceListed(const std::vector<std::string>& changed);
