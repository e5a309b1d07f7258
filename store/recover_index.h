// SPDX-License-Identifier: GPL-3.0-or-later
// The recover index ([RECOVER] of VOK.INI) and the recover directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

class RecoverDirectory;
class StoreCommand;

// One recoverable item: a file (anything in the recover directory but a folder), or a folder
// that has an entry spelled exactly as it is. A folder without one is not VOK's.
struct RecoverableItem {
  std::string name;
  bool folder = false;
};

// The original directory recorded for name, with its trailing "/" (added where the entry lacks
// it), or the current-drive root when there is none. An entry spelled otherwise than name
// counts only while no file of the entry's own spelling is recoverable: then it is that file's.
std::string LookupOriginal(const RecoverDirectory& directory, const std::string& name);
// The entry of name holds directory afterwards, spelled as name is whatever spelling an earlier
// entry had, in one write of VOK.INI. False when VOK.INI could not be written.
bool RecordOriginal(const std::string& name, const std::string& directory);
bool ForgetOriginal(const std::string& name);
// RecordOriginal for each name, in one rewrite of VOK.INI (Set Dir's OK).
bool RecordOriginals(const std::vector<std::string>& names, const std::string& directory);
// Removes the entries of names that no longer lie in the recover directory; the entry of every
// recoverable file and folder stays, and all of them when the directory cannot be opened. One
// write of VOK.INI. removed: names this process has just taken out of the recover directory
// in the turn of VOK.INI's lock still under way, so that no run can have put them back; they
// are not looked for again.
void PurgeIndex(const RecoverDirectory& directory, const std::vector<std::string>& removed = {});

// The entry of a name as it is now, kept so that it can be put back should what a new entry
// describes not arrive.
struct SavedOriginal {
  bool present = false;
  std::string name;
  std::string directory;
};
SavedOriginal SaveOriginal(const std::string& name);
bool RestoreOriginal(const std::string& name, const SavedOriginal& saved);

// The recoverable items of one listing, each with the text the list shows for it: its original
// directory and its name, and for a folder a "/". A directory is kept once however many items
// lie under it, and a text is put together only when it is asked for.
class RecoverableList {
 public:
  std::size_t Size() const { return items_.size(); }
  const std::string& Name(std::size_t i) const;
  bool Folder(std::size_t i) const { return items_[i].folder; }
  // The text comes from an entry of the item's own spelling, which no other item's fate can change.
  bool OwnEntry(std::size_t i) const { return items_[i].ownEntry; }
  std::string Text(std::size_t i) const;
  void AppendText(std::size_t i, std::string* out) const;
  std::vector<std::string> Texts() const;
  // Into the order of the texts' bytes: the window's order.
  void SortByText();
  // Which of the entries the list was made from the item is (an index into them).
  std::size_t EntryOf(std::size_t i) const;
  // What lstat said of the item as it was looked up by name; nullptr for a listing of the
  // directory, which does not look at each file.
  const EntryFacts* FactsOf(std::size_t i) const;

 private:
  friend class RecoverableListMaker;
  struct Item {
    std::uint32_t entry;
    std::uint32_t directory;
    bool folder;
    bool ownEntry;
  };
  std::vector<DirectoryEntry> entries_;
  std::vector<std::string> directories_;
  std::vector<Item> items_;
  std::vector<EntryFacts> facts_;  // one for each entry, or none
};

// The recoverable items as the index describes them now, in the directory's order, with nothing
// kept for a later step (for a listing that nothing acts on).
RecoverableList ListRecoverableItems(const RecoverDirectory& directory);
// The same in the window's order: --list.
RecoverableList RecoverableInOrder(const RecoverDirectory& directory);
// The recoverable items under these names (each once; a name under which nothing recoverable
// lies is left out), described as a listing of the whole directory would describe them, from
// one look at the index.
RecoverableList RecoverableItemsNamed(const RecoverDirectory& directory, const std::vector<std::string>& names);
// Keeps list as the command's own listing (StoreCommand::OwnListing): what it acts on.
void KeepListingOf(StoreCommand& command, const RecoverableList& list);

// The display texts of the recoverable items, in the order the directory gives them (a folder's
// with a "/" at its end). The listing is kept as the command's own (StoreCommand::OwnListing),
// so that a later step can tell a listed item from one that took its name meanwhile.
std::vector<std::string> ListRecoverable(StoreCommand& command);
// The same texts in the order the window's list shows them: by their bytes.
std::vector<std::string> ListRecoverableInOrder(StoreCommand& command);
// Files and folders alike count one each.
int CountRecoverable(const RecoverDirectory& directory);
// The recoverable items themselves, in the directory's order, without their texts.
std::vector<RecoverableItem> RecoverableItems(const RecoverDirectory& directory);
// The display texts of these recoverable items as the index describes them now, from one look
// at it (for a file the rule of LookupOriginal, the other names counting as recoverable); ""
// for a folder that has no entry of its own spelling.
std::vector<std::string> DisplayTextsOf(const RecoverDirectory& directory, const std::vector<RecoverableItem>& items);
// The same for names, each a folder when a folder lies under it in the recover directory.
std::vector<std::string> DisplayTextsOf(const RecoverDirectory& directory, const std::vector<std::string>& names);

// Forgets the entries of the files Recover moved back, in one rewrite of VOK.INI once the
// command has moved them all (one flushed rewrite per file costs many times the moves). A name
// under which a file lies in the recover directory again, put there by a drop run meanwhile,
// keeps the entry that run wrote.
// goneUnderHold: names this process moved out in the turn of VOK.INI's lock still under way,
// so that no run can have put a file back under them; they are not looked for again.
void ForgetRecovered(const RecoverDirectory& directory, const std::vector<std::string>& names,
                     const std::vector<std::string>& goneUnderHold = {});

// The recoverable item under exactly this name ("" name when there is none).
RecoverableItem RecoverableItemAt(const RecoverDirectory& directory, const std::string& name);
// The same from what lstat said of name in the recover directory.
RecoverableItem RecoverableItemFrom(const RecoverDirectory& directory, const std::string& name,
                                    const EntryFacts& facts);
// The item a drop under key replaces: key's own, or another spelling the index knows, from
// what lstat said of key.
RecoverableItem RecoverableItemFor(const RecoverDirectory& directory, const std::string& key,
                                   const EntryFacts& keyFacts);
