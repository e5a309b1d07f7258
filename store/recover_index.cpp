// SPDX-License-Identifier: GPL-3.0-or-later
// The recover index ([RECOVER] of VOK.INI) and the recover directory that it describes.
#include "store/recover_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "profile/name_table.h"
#include "mover/partial_files.h"
#include "platform/paths.h"
#include "profile/profile.h"
#include "platform/text.h"
#include "resources/names.h"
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

// A text's directory part for an entry's stored directory: unescaped, with a "/" unless empty
// (an entry without a directory lists its file by its name alone).
std::string ShownStoredDirectory(std::string_view stored) {
  std::string shown = stored.find('%') == std::string_view::npos ? std::string(stored) : IndexView::Unescaped(stored);
  if (!shown.empty() && shown.back() != '/') shown.push_back('/');
  return shown;
}

// Compares two texts, each given as its directory, its name and its ending ("/" or ""), as the
// bytes of the whole texts compare.
using TextParts = std::array<std::string_view, 3>;

int CompareTexts(const TextParts& a, const TextParts& b) {
  std::size_t partA = 0, atA = 0, partB = 0, atB = 0;
  for (;;) {
    while (partA < 3 && atA == a[partA].size()) ++partA, atA = 0;
    while (partB < 3 && atB == b[partB].size()) ++partB, atB = 0;
    if (partA == 3 || partB == 3) return (partA == 3 ? 0 : 1) - (partB == 3 ? 0 : 1);
    const std::size_t n = std::min(a[partA].size() - atA, b[partB].size() - atB);
    if (const int c = std::memcmp(a[partA].data() + atA, b[partB].data() + atB, n); c != 0) return c;
    atA += n;
    atB += n;
  }
}

}  // namespace

// More names than this are looked up in a table of the index's keys, not by scans of its text.
constexpr std::size_t kFewLookups = 8;

// Builds a RecoverableList: each directory once, found again by the text it shows.
class RecoverableListMaker {
 public:
  RecoverableListMaker(RecoverableList& list, const RecoverDirectory& directory) : list_(list), directory_(directory) {}

  // Describes each entry of the list as the index does: for a file the rule of LookupOriginal,
  // where an entry of another spelling is the file's while nothing lies under its own spelling
  // (elsewhere: isHere); a folder needs an entry of its own spelling, and is left out without.
  template <typename IsHere>
  void Describe(const IndexView& index, IsHere isHere) {
    const std::vector<DirectoryEntry>& entries = list_.entries_;
    list_.items_.reserve(entries.size());
    if (entries.size() > kFewLookups) index.ExpectManyLookups();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const DirectoryEntry& entry = entries[i];
      const IndexView::Found found = index.Find(entry.name);
      if (found.ownSpelling) {
        AddStored(i, found.storedDirectory, entry.isDirectory, true);
      } else if (entry.isDirectory) {
        continue;
      } else if (found.found && !isHere(IndexView::Unescaped(found.storedName))) {
        AddStored(i, found.storedDirectory, false, false);
      } else {
        Add(i, ShownDirectory(nullptr), false);
      }
    }
  }
  // How another spelling's entry is judged: by the entries given, when they are the whole
  // listing (or all that is asked about), or by what lies in the recover directory.
  enum class OthersFrom { Entries, Directory };

  // facts: what lstat said of each entry, when it was looked up by name; or none.
  static RecoverableList Make(const RecoverDirectory& directory, std::vector<DirectoryEntry> entries, OthersFrom others,
                              std::vector<EntryFacts> facts = {}) {
    RecoverableList list;
    list.entries_ = std::move(entries);
    list.facts_ = std::move(facts);
    Index().look([&](const IndexView& index) {
      RecoverableListMaker maker(list, directory);
      if (others == OthersFrom::Entries) {
        maker.Describe(index, [&maker](const std::string& name) { return maker.Listed(name); });
      } else {
        maker.Describe(index, [&directory](const std::string& name) { return Recoverable(directory.Handle(), name); });
      }
    });
    return list;
  }

 private:
  // An item under a directory no entry gave it.
  void Add(std::size_t entry, std::string shownDirectory, bool folder) {
    list_.items_.push_back({static_cast<std::uint32_t>(entry), DirectoryId(std::move(shownDirectory)), folder, false});
  }
  // An item under an entry's stored directory: most often the one before it.
  void AddStored(std::size_t entry, std::string_view stored, bool folder, bool ownEntry) {
    if (!haveLast_ || stored != lastStored_) {
      lastStored_.assign(stored);
      lastId_ = DirectoryId(ShownStoredDirectory(stored));
      haveLast_ = true;
    }
    list_.items_.push_back({static_cast<std::uint32_t>(entry), lastId_, folder, ownEntry});
  }

  bool Listed(std::string_view name) {
    const std::vector<DirectoryEntry>& entries = list_.entries_;
    auto nameAt = [&entries](std::size_t i) -> std::string_view { return entries[i].name; };
    if (!namesMade_) {
      names_.Reserve(entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i) names_.Insert(i, nameAt);
      namesMade_ = true;
    }
    return names_.Find(name, nameAt) != ExactNameTable::kNone;
  }

  std::uint32_t DirectoryId(std::string shown) {
    std::vector<std::string>& directories = list_.directories_;
    auto directoryAt = [&directories](std::size_t i) -> std::string_view { return directories[i]; };
    const std::size_t found = directoryIds_.Find(shown, directoryAt);
    if (found != ExactNameTable::kNone) return static_cast<std::uint32_t>(found);
    directories.push_back(std::move(shown));
    directoryIds_.Insert(directories.size() - 1, directoryAt);
    return static_cast<std::uint32_t>(directories.size() - 1);
  }

  RecoverableList& list_;
  const RecoverDirectory& directory_;
  ExactNameTable directoryIds_;
  ExactNameTable names_;
  bool namesMade_ = false;
  std::string lastStored_;
  std::uint32_t lastId_ = 0;
  bool haveLast_ = false;
};

namespace {

// The recover directory's entries, VOK's own partial copies set aside.
std::vector<DirectoryEntry> RecoverDirectoryEntries(const RecoverDirectory& directory) {
  std::vector<DirectoryEntry> entries = ListEntriesAt(directory.Handle());
  SetAsidePartialFiles(directory.Handle(), &entries);
  return entries;
}

// Keeps the listing as the command's own, so that a later step can tell a listed item from one
// that took its name meanwhile.
// texts: where the texts go as they are made, when the caller wants them too.
void KeepListing(StoreCommand& command, const RecoverableList& list, std::vector<std::string>* texts = nullptr) {
  Listing& listing = command.OwnListing();
  listing.Begin(command.Lock().Now(), list.Size());
  if (texts != nullptr) texts->reserve(list.Size());
  std::string text;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    text = list.Text(i);
    if (const EntryFacts* facts = list.FactsOf(i)) {
      listing.AddLooked(list.Name(i), *facts, text, list.OwnEntry(i));
    } else {
      listing.AddListed(list.Name(i), text, list.OwnEntry(i));
    }
    if (texts != nullptr) texts->push_back(std::move(text));
  }
  listing.LookAtFiles(command.Directory());
}

// The index read, and its [RECOVER] taken apart for the lookups of a whole listing, in a thread
// of its own while this one reads the recover directory: neither waits for the other. Nothing
// else of VOK's runs meanwhile.
class IndexReadMeanwhile {
 public:
  IndexReadMeanwhile() {
    try {
      thread_ = std::thread([] { Index().look([](const IndexView& index) { index.ExpectManyLookups(); }); });
    } catch (const std::system_error&) {
      // No thread to be had: the lookups read it.
    }
  }
  ~IndexReadMeanwhile() { Join(); }
  IndexReadMeanwhile(const IndexReadMeanwhile&) = delete;
  IndexReadMeanwhile& operator=(const IndexReadMeanwhile&) = delete;
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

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

const std::string& RecoverableList::Name(std::size_t i) const { return entries_[items_[i].entry].name; }

std::size_t RecoverableList::EntryOf(std::size_t i) const { return items_[i].entry; }

const EntryFacts* RecoverableList::FactsOf(std::size_t i) const {
  return facts_.empty() ? nullptr : &facts_[items_[i].entry];
}

void RecoverableList::AppendText(std::size_t i, std::string* out) const {
  const Item& item = items_[i];
  out->append(directories_[item.directory]).append(entries_[item.entry].name);
  if (item.folder) out->push_back('/');
}

std::string RecoverableList::Text(std::size_t i) const {
  const Item& item = items_[i];
  std::string text;
  text.reserve(directories_[item.directory].size() + entries_[item.entry].name.size() + 1);
  AppendText(i, &text);
  return text;
}

std::vector<std::string> RecoverableList::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) texts.push_back(Text(i));
  return texts;
}

// By the bytes of the whole texts. Two items under one directory compare by their names alone,
// so the directory that most share is not compared again and again, and first by the names'
// first eight bytes, held beside the item as a number that compares as they do.
void RecoverableList::SortByText() {
  struct Key {
    std::uint64_t head;  // the first bytes of the name and ending, big-endian, padded with zeros
    std::uint32_t directory;
    std::uint32_t item;
  };
  auto ending = [](const Item& item) { return item.folder ? std::string_view("/") : std::string_view(); };
  std::vector<Key> keys;
  keys.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    const std::string& name = entries_[item.entry].name;
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      const std::size_t at = k < name.size() ? k : k - name.size();
      const unsigned char byte = k < name.size() ? static_cast<unsigned char>(name[at])
                                 : (item.folder && at == 0) ? '/' : 0;
      head = (head << 8) | byte;
    }
    keys.push_back({head, item.directory, static_cast<std::uint32_t>(i)});
  }
  auto parts = [&](const Key& key, bool withDirectory) {
    const Item& item = items_[key.item];
    return TextParts{withDirectory ? std::string_view(directories_[item.directory]) : std::string_view(),
                     entries_[item.entry].name, ending(item)};
  };
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.directory != b.directory) return CompareTexts(parts(a, true), parts(b, true)) < 0;
    if (a.head != b.head) return a.head < b.head;
    return CompareTexts(parts(a, false), parts(b, false)) < 0;
  });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (const Key& key : keys) sorted.push_back(items_[key.item]);
  items_ = std::move(sorted);
}

std::vector<std::string> DisplayTextsOf(const RecoverDirectory& directory, const std::vector<RecoverableItem>& items) {
  std::vector<DirectoryEntry> entries;
  entries.reserve(items.size());
  for (const RecoverableItem& item : items) entries.push_back({item.name, item.folder});
  const RecoverableList list =
      RecoverableListMaker::Make(directory, std::move(entries), RecoverableListMaker::OthersFrom::Entries);
  // A folder that is not recoverable has no text.
  std::vector<std::string> texts(items.size());
  for (std::size_t i = 0; i < list.Size(); ++i) texts[list.EntryOf(i)] = list.Text(i);
  return texts;
}

std::vector<std::string> DisplayTextsOf(const RecoverDirectory& directory, const std::vector<std::string>& names) {
  std::vector<RecoverableItem> items;
  items.reserve(names.size());
  for (const std::string& name : names) {
    items.push_back({name, EntryFactsAt(directory.Handle(), name).kind == EntryKind::Directory});
  }
  return DisplayTextsOf(directory, items);
}

RecoverableList ListRecoverableItems(const RecoverDirectory& directory) {
  IndexReadMeanwhile index;
  std::vector<DirectoryEntry> entries = ListEntriesAt(directory.Handle());
  index.Join();
  // The journal of partial copies is VOK's own: looked at once the index is read.
  SetAsidePartialFiles(directory.Handle(), &entries);
  return RecoverableListMaker::Make(directory, std::move(entries), RecoverableListMaker::OthersFrom::Entries);
}

RecoverableList RecoverableInOrder(const RecoverDirectory& directory) {
  RecoverableList list = ListRecoverableItems(directory);
  list.SortByText();
  return list;
}

RecoverableList RecoverableItemsNamed(const RecoverDirectory& directory, const std::vector<std::string>& names) {
  std::vector<DirectoryEntry> entries;
  std::unordered_map<std::string_view, EntryFacts> looked;
  for (const std::string& name : names) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) continue;
    if (looked.count(name) != 0) continue;
    const EntryFacts facts = EntryFactsAt(directory.Handle(), name);
    looked.emplace(name, facts);
    if (facts.kind != EntryKind::None) entries.push_back({name, facts.kind == EntryKind::Directory});
  }
  SetAsidePartialFiles(directory.Handle(), &entries);
  // What lstat said of each is kept with it: the listing made of them need not look again.
  std::vector<EntryFacts> facts;
  facts.reserve(entries.size());
  for (const DirectoryEntry& entry : entries) facts.push_back(looked.at(entry.name));
  return RecoverableListMaker::Make(directory, std::move(entries), RecoverableListMaker::OthersFrom::Directory,
                                    std::move(facts));
}

std::vector<std::string> ListRecoverable(StoreCommand& command) {
  if (command.Directory().IsTrash()) return ListTrashItems(command);
  const RecoverableList list = ListRecoverableItems(command.Directory());
  std::vector<std::string> texts;
  KeepListing(command, list, &texts);
  return texts;
}

std::vector<std::string> ListRecoverableInOrder(StoreCommand& command) {
  if (command.Directory().IsTrash()) {
    std::vector<std::string> texts = ListTrashItems(command);
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  const RecoverableList list = RecoverableInOrder(command.Directory());
  std::vector<std::string> texts;
  KeepListing(command, list, &texts);
  return texts;
}

void KeepListingOf(StoreCommand& command, const RecoverableList& list) { KeepListing(command, list); }

int CountRecoverable(const RecoverDirectory& directory) {
  if (directory.IsTrash()) return CountTrashItems(directory);
  return static_cast<int>(RecoverableItems(directory).size());
}

std::vector<RecoverableItem> RecoverableItems(const RecoverDirectory& directory) {
  std::vector<DirectoryEntry> entries = RecoverDirectoryEntries(directory);
  std::vector<RecoverableItem> items;
  items.reserve(entries.size());
  // Only a folder needs the index: one with an entry of its own spelling is recoverable.
  auto recoverableFolders = [&](const IndexView& index) {
    for (DirectoryEntry& entry : entries) {
      if (entry.isDirectory && !index.Find(entry.name).ownSpelling) continue;
      items.push_back({std::move(entry.name), entry.isDirectory});
    }
  };
  const bool anyFolder = std::any_of(entries.begin(), entries.end(), [](const DirectoryEntry& e) { return e.isDirectory; });
  if (anyFolder) {
    Index().look(recoverableFolders);
  } else {
    for (DirectoryEntry& entry : entries) items.push_back({std::move(entry.name), false});
  }
  return items;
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
