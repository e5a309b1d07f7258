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
#include "store/display_text.h"
#include "store/index_entries.h"
#include "store/listing.h"
#include "store/recover_directory.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "store/trash_store.h"

namespace {

bool Recoverable(DirHandle directory, const std::string& name) {
  return EntryFactsAt(directory, name).kind != EntryKind::None;
}

// A directory as the list shows it: with its "/". An item without an entry lies under the root.
std::string ShownDirectory(const IndexEntry* entry) {
  return entry != nullptr ? WithTrailingSlash(entry->directory) : CurrentDriveRoot;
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
std::vector<RecoverableItem> ListRecoverDirectory(const RecoverDirectory& directory, IndexSnapshot& index) {
  std::vector<DirectoryEntry> entries = ListEntriesAt(directory.Handle());
  SetAsidePartialFiles(directory.Handle(), &entries);
  std::vector<RecoverableItem> items;
  items.reserve(entries.size());
  for (DirectoryEntry& entry : entries) {
    if (entry.isDirectory && !index.HasOwnEntry(entry.name)) continue;
    items.push_back({std::move(entry.name), entry.isDirectory});
  }
  return items;
}

// A display text from the item's entry (nullptr: none), built in one piece.
std::string DisplayTextFor(const IndexEntry* entry, const RecoverableItem& item) {
  if (entry == nullptr) return MakeDisplayText(ShownDirectory(nullptr), item.name, item.folder);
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
    texts.push_back(item.folder && entry == nullptr ? std::string() : DisplayTextFor(entry, item));
  }
  return texts;
}

}  // namespace

std::string LookupOriginal(const RecoverDirectory& directory, const std::string& name) {
  IndexEntry entry;
  if (!Index().read(name, &entry)) return ShownDirectory(nullptr);
  if (entry.name != name && Recoverable(directory.Handle(), entry.name)) return ShownDirectory(nullptr);
  return ShownDirectory(&entry);
}

bool RecordOriginal(const std::string& name, const std::string& directory) {
  IndexEntry old;
  if (!Index().read(name, &old) || old.name == name) return Index().write(name, directory);
  // Another spelling of the name: it goes, and the new entry is spelled as the file is, in one
  // rewrite, so that no moment leaves the file without an entry.
  ProfileBatch batch(kProfileFile);
  const bool ok = Index().erase(name) && Index().write(name, directory);
  return batch.End() && ok;
}

bool ForgetOriginal(const std::string& name) { return Index().erase(name); }

bool RecordOriginals(const std::vector<std::string>& names, const std::string& directory) {
  ProfileBatch batch(kProfileFile);
  bool ok = true;
  for (const std::string& name : names) ok = RecordOriginal(name, directory) && ok;
  return batch.End() && ok;
}

void PurgeIndex(const RecoverDirectory& directory, const std::vector<std::string>& removed) {
  const DirHandle handle = directory.Handle();
  // A recover directory that cannot be opened (refused, or gone) says nothing of which files
  // lie in it: their entries stay.
  if (handle == kNoDirectory) return;
  ProfileBatch batch(kProfileFile);
  // What this process removed under the lock is gone for sure: its entries go unlooked-at,
  // and only the others are read and looked for.
  Index().eraseAll(removed);
  const std::vector<IndexEntry> entries = Index().list();
  // A name is kept while any spelling of it is recoverable: a delete takes every spelling.
  auto entryName = [&entries](std::size_t i) -> std::string_view { return entries[i].name; };
  CaseBlindTable present;
  present.Reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Recoverable(handle, entries[i].name)) present.Insert(i, entryName);
  }
  std::vector<std::string> absent;
  for (const IndexEntry& entry : entries) {
    if (present.Find(entry.name, entryName) == CaseBlindTable::kNone) absent.push_back(entry.name);
  }
  Index().eraseAll(absent);
}

SavedOriginal SaveOriginal(const std::string& name) {
  IndexEntry entry;
  if (!Index().read(name, &entry)) return {};
  return {true, entry.name, entry.directory};
}

bool RestoreOriginal(const std::string& name, const SavedOriginal& saved) {
  return saved.present ? RecordOriginal(saved.name, saved.directory) : ForgetOriginal(name);
}

std::vector<std::string> DisplayTextsOf(const RecoverDirectory& /*directory*/, const std::vector<RecoverableItem>& items) {
  IndexSnapshot index;
  return DisplayTextsFrom(items, index);
}

std::vector<std::string> DisplayTextsOf(const RecoverDirectory& directory, const std::vector<std::string>& names) {
  std::vector<RecoverableItem> items;
  items.reserve(names.size());
  for (const std::string& name : names) {
    items.push_back({name, EntryFactsAt(directory.Handle(), name).kind == EntryKind::Directory});
  }
  return DisplayTextsOf(directory, items);
}

std::vector<std::string> ListRecoverable(StoreCommand& command) {
  if (command.Directory().IsTrash()) return ListTrashItems(command);
  const RecoverDirectory& directory = command.Directory();
  IndexSnapshot index;
  std::vector<RecoverableItem> items = ListRecoverDirectory(directory, index);
  std::vector<bool> ownEntry;
  std::vector<std::string> texts = DisplayTextsFrom(items, index, &ownEntry);
  Listing& listing = command.OwnListing();
  listing.Begin(command.Lock().Now(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    listing.Add(directory, std::move(items[i].name), texts[i], ownEntry[i]);
  }
  return texts;
}

std::vector<std::string> ListRecoverableInOrder(StoreCommand& command) {
  std::vector<std::string> texts = ListRecoverable(command);
  std::sort(texts.begin(), texts.end());
  return texts;
}

int CountRecoverable(const RecoverDirectory& directory) {
  if (directory.IsTrash()) return CountTrashItems(directory);
  return static_cast<int>(RecoverableItems(directory).size());
}

std::vector<RecoverableItem> RecoverableItems(const RecoverDirectory& directory) {
  IndexSnapshot index;
  return ListRecoverDirectory(directory, index);
}

void ForgetRecovered(const RecoverDirectory& directory, const std::vector<std::string>& names,
                     const std::vector<std::string>& goneUnderHold) {
  if (names.empty() && goneUnderHold.empty()) return;
  std::vector<std::string> gone = goneUnderHold;
  for (const std::string& name : names) {
    if (!Recoverable(directory.Handle(), name)) gone.push_back(name);
  }
  Index().eraseAll(gone);
}

RecoverableItem RecoverableItemAt(const RecoverDirectory& directory, const std::string& name) {
  return RecoverableItemFrom(directory, name, EntryFactsAt(directory.Handle(), name));
}

RecoverableItem RecoverableItemFrom(const RecoverDirectory& /*directory*/, const std::string& name,
                                    const EntryFacts& facts) {
  if (facts.kind == EntryKind::None) return {};
  if (facts.kind != EntryKind::Directory) return {name, false};
  IndexEntry entry;
  if (Index().read(name, &entry) && entry.name == name) return {name, true};
  return {};
}

RecoverableItem RecoverableItemFor(const RecoverDirectory& directory, const std::string& key,
                                   const EntryFacts& keyFacts) {
  if (RecoverableItem own = RecoverableItemFrom(directory, key, keyFacts); !own.name.empty()) return own;
  // The index knows the spelling of the item it describes; on a case-sensitive file system
  // that is where another spelling of key lies, if anywhere.
  IndexEntry entry;
  if (!Index().read(key, &entry) || entry.name == key) return {};
  return RecoverableItemAt(directory, entry.name);
}
