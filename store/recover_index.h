// SPDX-License-Identifier: GPL-3.0-or-later
// The recover index ([RECOVER] of VOK.INI) and the recover directory.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

// One recoverable item: a file (anything in the recover directory but a folder), or a folder
// that has an entry spelled exactly as it is. A folder without one is not VOK's.
struct RecoverableItem {
  std::string name;
  bool folder = false;
};

// The original directory recorded for name, with its trailing "/" (added where the entry lacks
// it), or the current-drive root when there is none. An entry spelled otherwise than name
// counts only while no file of the entry's own spelling is recoverable: then it is that file's.
std::string LookupOriginal(const std::string& name);
// The entry of name holds directory afterwards, spelled as name is whatever spelling an earlier
// entry had, in one write of VOK.INI. False when VOK.INI could not be written.
bool RecordOriginal(const std::string& name, const std::string& directory);
bool ForgetOriginal(const std::string& name);
// RecordOriginal for each name, in one rewrite of VOK.INI (Set Dir's OK).
bool RecordOriginals(const std::vector<std::string>& names, const std::string& directory);
// Removes the entries of names that no longer lie in the recover directory; the entry of every
// recoverable file and folder stays, and all of them when the directory cannot be opened. One
// write of VOK.INI. removed: names this process has just taken out of the recover directory
// while it held VOK.INI's lock throughout, so that no run can have put them back; they are not
// looked for again.
void PurgeIndex(const std::vector<std::string>& removed = {});

// The entry of a name as it is now, kept so that it can be put back should what a new entry
// describes not arrive.
struct SavedOriginal {
  bool present = false;
  std::string name;
  std::string directory;
};
SavedOriginal SaveOriginal(const std::string& name);
bool RestoreOriginal(const std::string& name, const SavedOriginal& saved);

// The display texts of the recoverable items, in the order the directory gives them (a folder's
// with a "/" at its end). The listing is remembered, so that a later command can tell a listed
// item from one that took its name meanwhile (StillTheListedFile).
std::vector<std::string> ListRecoverable();
// The same texts in the order the window's list shows them: by their bytes.
std::vector<std::string> ListRecoverableInOrder();
// Files and folders alike count one each.
int CountRecoverable();
// The recoverable items themselves, in the directory's order, without their texts.
std::vector<RecoverableItem> RecoverableItems();
// The display texts of these recoverable items as the index describes them now, from one look
// at it (for a file the rule of LookupOriginal, the other names counting as recoverable); ""
// for a folder that has no entry of its own spelling.
std::vector<std::string> DisplayTextsOf(const std::vector<RecoverableItem>& items);
// The same for names, each a folder when a folder lies under it in the recover directory.
std::vector<std::string> DisplayTextsOf(const std::vector<std::string>& names);
// True while the last listing still tells how the item of this text lies, so that nothing of
// it need be looked at again: the listing was made under the hold of VOK.INI's lock that this
// process is in now, this process has changed no entry since, and it listed the item with this
// very text, taken from an entry of the item's own spelling (which no other item's fate can
// change). No other run of VOK can have changed anything then.
bool ListedUnchanged(const std::string& displayText);
// False when the file now under name in the recover directory is not the one the last listing
// found there; true when it is, or when the last listing did not include name.
bool StillTheListedFile(const std::string& name);
// The same from what lstat said of name in the recover directory just now.
bool StillTheListedFile(const std::string& name, const EntryFacts& facts);

// Forgets the entries of the files Recover moved back, in one rewrite of VOK.INI once the
// command has moved them all (one flushed rewrite per file costs many times the moves). A name
// under which a file lies in the recover directory again, put there by a drop run meanwhile,
// keeps the entry that run wrote.
// goneUnderHold: names this process moved out under the hold of VOK.INI's lock it is still in,
// so that no run can have put a file back under them; they are not looked for again.
void ForgetRecovered(const std::vector<std::string>& names, const std::vector<std::string>& goneUnderHold = {});

// The recoverable item under exactly this name ("" name when there is none).
RecoverableItem RecoverableItemAt(const std::string& name);
// The same from what lstat said of name in the recover directory.
RecoverableItem RecoverableItemFrom(const std::string& name, const EntryFacts& facts);
// The item a drop under key replaces: key's own, or another spelling the index knows, from
// what lstat said of key.
RecoverableItem RecoverableItemFor(const std::string& key, const EntryFacts& keyFacts);
