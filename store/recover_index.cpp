// SPDX-License-Identifier: GPL-3.0-or-later
// The recover index ([RECOVER] of VOK.INI) and the recover directory that it describes.
#include "store/recover_index.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "profile/name_table.h"
#include "mover/partial_files.h"
#include "platform/paths.h"
#include "profile/profile.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "trash/desktop_trash.h"
#include "store/display_text.h"
#include "store/index_entries.h"
#include "store/recover_directory.h"
#include "store/settings.h"

namespace {

// What the last listing found under each name, the hash of the text it listed it with, and
// whether that text came from an entry of the item's own spelling, which no other item's fate
// can change. Never destroyed: a run that listed many files need not
// take them apart on its way out.
struct ListedItem {
  std::string name;
  EntryFacts facts;
  std::size_t textHash = 0;
  bool ownEntry = false;
  // A listing made under a hold of VOK.INI's lock looks at its files only when that hold is
  // about to end: until then nothing of VOK's can change them.
  bool factsLater = false;
};
struct Listing {
  std::vector<ListedItem> items;
  ExactNameTable byName;
  // The hold of VOK.INI's lock it was made in (0: none), and whether this process has changed
  // an entry since.
  unsigned long hold = 0;
  bool indexChanged = false;

  const ListedItem* Find(std::string_view name) const {
    const std::size_t at = byName.Find(name, [this](std::size_t i) -> std::string_view { return items[i].name; });
    return at == ExactNameTable::kNone ? nullptr : &items[at];
  }
  // No other run can have changed a file of it.
  bool StillHeld() const { return hold != 0 && hold == ProfileLockHoldNumber(); }
  // Nor has this process changed an entry: every text is as listed.
  bool Unchanged() const { return StillHeld() && !indexChanged; }
};
Listing& listing = *new Listing;

// The facts a listing under a hold left for later, looked at while that hold still lasts.
void NoteListedFacts() {
  if (!listing.StillHeld()) return;
  RecoverDirectoryScope scope;
  for (ListedItem& item : listing.items) {
    if (!item.factsLater) continue;
    item.facts = EntryFactsAt(scope.handle, item.name);
    item.factsLater = false;
  }
}

std::size_t TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool Recoverable(DirHandle directory, const std::string& name) {
  return EntryFactsAt(directory, name).kind != EntryKind::None;
}

// A directory as the list shows it: with its "/". An item without an entry lies under the
// directory its desktop Trash info gives (trashed there by another program), else the root.
std::string ShownDirectory(const IndexEntry* entry, const std::string& name) {
  if (entry != nullptr) return WithTrailingSlash(entry->directory);
  std::string trashed;
  return TrashOriginalDirectory(OpenedTrash(), name, &trashed) ? trashed : CurrentDriveRoot;
}

// A folder is recoverable with an entry of its own spelling, or, in the desktop's Trash, with
// an info file of another program's.
bool RecoverableFolder(const std::string& name, bool hasOwnEntry) {
  std::string trashed;
  return hasOwnEntry || TrashOriginalDirectory(OpenedTrash(), name, &trashed);
}

// [RECOVER] read once, and only when something needs it.
class IndexSnapshot {
 public:
  const std::vector<IndexEntry>& Entries() {
    if (!read_) entries_ = Index().list();
    read_ = true;
    return entries_;
  }
  // The entry spelled exactly as name (the first, should two be spelled so), or nullptr.
  const IndexEntry* OwnEntry(std::string_view name) {
    const std::vector<IndexEntry>& entries = Entries();
    auto entryName = [&entries](std::size_t i) -> std::string_view { return entries[i].name; };
    if (!spelled_) {
      spellings_.Reserve(entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i) spellings_.Insert(i, entryName);
      spelled_ = true;
    }
    const std::size_t at = spellings_.Find(name, entryName);
    return at == ExactNameTable::kNone ? nullptr : &entries[at];
  }
  // What makes a folder recoverable.
  bool HasOwnEntry(std::string_view name) { return OwnEntry(name) != nullptr; }

 private:
  std::vector<IndexEntry> entries_;
  ExactNameTable spellings_;
  bool read_ = false;
  bool spelled_ = false;
};

// The recoverable items: every entry that is not a directory, and every folder with an entry
// of its own spelling; VOK's own partial copies set aside.
std::vector<RecoverableItem> ListRecoverDirectory(DirHandle directory, IndexSnapshot& index) {
  std::vector<DirectoryEntry> entries = ListEntriesAt(directory);
  SetAsidePartialFiles(directory, &entries);
  std::vector<RecoverableItem> items;
  items.reserve(entries.size());
  for (DirectoryEntry& entry : entries) {
    if (entry.isDirectory && !RecoverableFolder(entry.name, index.HasOwnEntry(entry.name))) continue;
    items.push_back({std::move(entry.name), entry.isDirectory});
  }
  return items;
}

// A display text from the item's entry (nullptr: none), built in one piece.
std::string DisplayTextFor(const IndexEntry* entry, const RecoverableItem& item) {
  if (entry == nullptr) return MakeDisplayText(ShownDirectory(nullptr, item.name), item.name, item.folder);
  std::string text;
  text.reserve(entry->directory.size() + item.name.size() + 2);
  text = entry->directory;
  if (!text.empty() && text.back() != '/') text.push_back('/');
  text += item.name;
  if (item.folder) text.push_back('/');
  return text;
}

std::vector<std::string> DisplayTextsFrom(const std::vector<RecoverableItem>& items, IndexSnapshot& index,
                                          std::vector<bool>* ownEntry = nullptr) {
  // The entry spelled as the item is, else, for a file, one of another spelling whose own
  // item is not among these.
  const std::vector<IndexEntry>& entries = index.Entries();
  auto entryName = [&entries](std::size_t i) -> std::string_view { return entries[i].name; };
  auto itemName = [&items](std::size_t i) -> std::string_view { return items[i].name; };
  // The entries without regard to case, gathered only when some file has none of its spelling.
  CaseBlindTable folded;
  bool foldedMade = false;
  auto otherSpelling = [&](std::string_view name) {
    if (!foldedMade) {
      folded.Reserve(entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i) folded.Insert(i, entryName);
      foldedMade = true;
    }
    return folded.Find(name, entryName);
  };
  // The items' own names, gathered only when some file's entry has another spelling.
  ExactNameTable listed;
  auto isListed = [&](std::string_view name) {
    if (listed.Size() == 0) {
      listed.Reserve(items.size());
      for (std::size_t i = 0; i < items.size(); ++i) listed.Insert(i, itemName);
    }
    return listed.Find(name, itemName) != ExactNameTable::kNone;
  };
  std::vector<std::string> texts;
  texts.reserve(items.size());
  if (ownEntry != nullptr) ownEntry->assign(items.size(), false);
  for (const RecoverableItem& item : items) {
    const IndexEntry* entry = index.OwnEntry(item.name);
    if (entry != nullptr) {
      if (ownEntry != nullptr) (*ownEntry)[texts.size()] = true;
    } else if (!item.folder) {
      const std::size_t other = otherSpelling(item.name);
      if (other != CaseBlindTable::kNone && !isListed(entries[other].name)) entry = &entries[other];
    }
    if (item.folder && entry == nullptr) {
      // Recoverable only by its Trash info, which also gives its directory: read once for both.
      std::string trashed;
      texts.push_back(TrashOriginalDirectory(OpenedTrash(), item.name, &trashed) ? MakeDisplayText(trashed, item.name, true)
                                                                  : std::string());
    } else {
      texts.push_back(DisplayTextFor(entry, item));
    }
  }
  return texts;
}

}  // namespace

std::string LookupOriginal(const std::string& name) {
  RecoverDirectoryScope scope;
  IndexEntry entry;
  if (!Index().read(name, &entry)) return ShownDirectory(nullptr, name);
  if (entry.name != name && Recoverable(scope.handle, entry.name)) return ShownDirectory(nullptr, name);
  return ShownDirectory(&entry, name);
}

bool RecordOriginal(const std::string& name, const std::string& directory) {
  listing.indexChanged = true;
  IndexEntry old;
  if (!Index().read(name, &old) || old.name == name) return Index().write(name, directory);
  // Another spelling of the name: it goes, and the new entry is spelled as the file is, in one
  // rewrite, so that no moment leaves the file without an entry.
  const bool batched = BeginProfileBatch(kProfileFile);
  bool ok = Index().erase(name) && Index().write(name, directory);
  if (batched) ok = EndProfileBatch() && ok;
  return ok;
}

bool ForgetOriginal(const std::string& name) {
  listing.indexChanged = true;
  return Index().erase(name);
}

bool RecordOriginals(const std::vector<std::string>& names, const std::string& directory) {
  const bool batched = BeginProfileBatch(kProfileFile);
  bool ok = true;
  for (const std::string& name : names) ok = RecordOriginal(name, directory) && ok;
  if (batched) ok = EndProfileBatch() && ok;
  return ok;
}

void PurgeIndex(const std::vector<std::string>& removed) {
  RecoverDirectoryScope scope;
  // A recover directory that cannot be opened (refused, or gone) says nothing of which files
  // lie in it: their entries stay.
  if (scope.handle == kNoDirectory) return;
  listing.indexChanged = true;
  const bool batched = BeginProfileBatch(kProfileFile);
  // What this process removed under the lock is gone for sure: its entries go unlooked-at,
  // and only the others are read and looked for.
  Index().eraseAll(removed);
  const std::vector<IndexEntry> entries = Index().list();
  // A name is kept while any spelling of it is recoverable: a delete takes every spelling.
  auto entryName = [&entries](std::size_t i) -> std::string_view { return entries[i].name; };
  CaseBlindTable present;
  present.Reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Recoverable(scope.handle, entries[i].name)) present.Insert(i, entryName);
  }
  std::vector<std::string> absent;
  for (const IndexEntry& entry : entries) {
    if (present.Find(entry.name, entryName) == CaseBlindTable::kNone) absent.push_back(entry.name);
  }
  Index().eraseAll(absent);
  if (batched) EndProfileBatch();
}

SavedOriginal SaveOriginal(const std::string& name) {
  IndexEntry entry;
  if (!Index().read(name, &entry)) return {};
  return {true, entry.name, entry.directory};
}

bool RestoreOriginal(const std::string& name, const SavedOriginal& saved) {
  return saved.present ? RecordOriginal(saved.name, saved.directory) : ForgetOriginal(name);
}

std::vector<std::string> DisplayTextsOf(const std::vector<RecoverableItem>& items) {
  IndexSnapshot index;
  return DisplayTextsFrom(items, index);
}

std::vector<std::string> DisplayTextsOf(const std::vector<std::string>& names) {
  RecoverDirectoryScope scope;
  std::vector<RecoverableItem> items;
  items.reserve(names.size());
  for (const std::string& name : names) {
    items.push_back({name, EntryFactsAt(scope.handle, name).kind == EntryKind::Directory});
  }
  return DisplayTextsOf(items);
}

std::vector<std::string> ListRecoverable() {
  RecoverDirectoryScope scope;
  IndexSnapshot index;
  std::vector<RecoverableItem> items = ListRecoverDirectory(scope.handle, index);
  std::vector<bool> ownEntry;
  std::vector<std::string> texts = DisplayTextsFrom(items, index, &ownEntry);
  listing = Listing{};
  listing.hold = ProfileLockHoldNumber();
  if (listing.hold != 0) SetBeforeSuspendingProfileLock(NoteListedFacts);
  listing.items.reserve(items.size());
  listing.byName.Reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const EntryFacts facts = listing.hold != 0 ? EntryFacts{} : EntryFactsAt(scope.handle, items[i].name);
    listing.items.push_back({std::move(items[i].name), facts, TextHash(texts[i]), ownEntry[i], listing.hold != 0});
    listing.byName.Insert(i, [](std::size_t at) -> std::string_view { return listing.items[at].name; });
  }
  return texts;
}

bool ListedUnchanged(const std::string& displayText) {
  if (!listing.Unchanged()) return false;
  const ListedItem* listed = listing.Find(DisplayTextName(displayText));
  return listed != nullptr && listed->ownEntry && listed->textHash == TextHash(displayText);
}

std::vector<std::string> ListRecoverableInOrder() {
  std::vector<std::string> texts = ListRecoverable();
  std::sort(texts.begin(), texts.end());
  return texts;
}

int CountRecoverable() { return static_cast<int>(RecoverableItems().size()); }

std::vector<RecoverableItem> RecoverableItems() {
  RecoverDirectoryScope scope;
  IndexSnapshot index;
  return ListRecoverDirectory(scope.handle, index);
}

bool StillTheListedFile(const std::string& name) {
  if (listing.Find(name) == nullptr) return true;
  RecoverDirectoryScope scope;
  return StillTheListedFile(name, EntryFactsAt(scope.handle, name));
}

bool StillTheListedFile(const std::string& name, const EntryFacts& facts) {
  const ListedItem* listed = listing.Find(name);
  if (listed == nullptr) return true;
  // Facts left for later: while the listing's hold lasts the file is as listed; once it has
  // ended without them, it cannot be told from another and counts as changed.
  if (listed->factsLater) return listing.StillHeld();
  return SameUnchangedInode(facts, listed->facts);
}

void ForgetRecovered(const std::vector<std::string>& names, const std::vector<std::string>& goneUnderHold) {
  if (names.empty() && goneUnderHold.empty()) return;
  listing.indexChanged = true;
  RecoverDirectoryScope scope;
  std::vector<std::string> gone = goneUnderHold;
  for (const std::string& name : names) {
    if (!Recoverable(scope.handle, name)) gone.push_back(name);
  }
  Index().eraseAll(gone);
}

RecoverableItem RecoverableItemAt(const std::string& name) {
  RecoverDirectoryScope scope;
  return RecoverableItemFrom(name, EntryFactsAt(scope.handle, name));
}

RecoverableItem RecoverableItemFrom(const std::string& name, const EntryFacts& facts) {
  if (facts.kind == EntryKind::None) return {};
  if (facts.kind != EntryKind::Directory) return {name, false};
  IndexEntry entry;
  if (RecoverableFolder(name, Index().read(name, &entry) && entry.name == name)) return {name, true};
  return {};
}

RecoverableItem RecoverableItemFor(const std::string& key, const EntryFacts& keyFacts) {
  if (RecoverableItem own = RecoverableItemFrom(key, keyFacts); !own.name.empty()) return own;
  // The index knows the spelling of the item it describes; on a case-sensitive file system
  // that is where another spelling of key lies, if anywhere.
  IndexEntry entry;
  if (!Index().read(key, &entry) || entry.name == key) return {};
  return RecoverableItemAt(entry.name);
}
