// The recover index ([RECOVER] of VOK.INI) and the recover directory that it describes.
#include "store/recover_index.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files.h"
#include "platform/partial_files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "store/desktop_trash.h"
#include "store/display_text.h"
#include "store/index_entries.h"
#include "store/recover_directory.h"
#include "store/settings.h"

namespace {

// What the last listing found under each name. Never destroyed: a run that listed many files
// need not take the map apart on its way out.
std::unordered_map<std::string, EntryFacts>& listedFiles = *new std::unordered_map<std::string, EntryFacts>;

bool Recoverable(DirHandle directory, const std::string& name) {
  return EntryFactsAt(directory, name).kind != EntryKind::None;
}

// A directory as the list shows it: with its "/". An item without an entry lies under the
// directory its desktop Trash info gives (trashed there by another program), else the root.
std::string ShownDirectory(const IndexEntry* entry, const std::string& name) {
  if (entry != nullptr) return WithTrailingSlash(entry->directory);
  std::string trashed;
  return TrashOriginalDirectory(name, &trashed) ? trashed : CurrentDriveRoot;
}

// A folder is recoverable with an entry of its own spelling, or, in the desktop's Trash, with
// an info file of another program's.
bool RecoverableFolder(const std::string& name, bool hasOwnEntry) {
  std::string trashed;
  return hasOwnEntry || TrashOriginalDirectory(name, &trashed);
}

// [RECOVER] read once, and only when something needs it.
class IndexSnapshot {
 public:
  const std::vector<IndexEntry>& Entries() {
    if (!read_) entries_ = Index().list();
    read_ = true;
    return entries_;
  }
  // An entry spelled exactly as name: what makes a folder recoverable.
  bool HasOwnEntry(const std::string& name) {
    if (!spelled_) {
      for (const IndexEntry& entry : Entries()) spellings_.insert(entry.name);
      spelled_ = true;
    }
    return spellings_.count(name) != 0;
  }

 private:
  std::vector<IndexEntry> entries_;
  std::unordered_set<std::string> spellings_;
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

std::vector<std::string> DisplayTextsFrom(const std::vector<RecoverableItem>& items,
                                          const std::vector<IndexEntry>& entries) {
  // The entry spelled as the item is, else, for a file, one of another spelling whose own
  // item is not among these. The tables hold views of names that outlive them.
  std::unordered_map<std::string_view, const IndexEntry*> exact;
  std::unordered_map<std::string_view, const IndexEntry*, CaseBlindHash, CaseBlindEqual> folded;
  exact.reserve(entries.size());
  folded.reserve(entries.size());
  for (const IndexEntry& entry : entries) {
    folded.try_emplace(entry.name, &entry);
    exact.try_emplace(entry.name, &entry);
  }
  std::unordered_set<std::string_view> listed;
  listed.reserve(items.size());
  for (const RecoverableItem& item : items) listed.insert(item.name);
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const RecoverableItem& item : items) {
    const IndexEntry* entry = nullptr;
    if (auto found = exact.find(item.name); found != exact.end()) {
      entry = found->second;
    } else if (auto other = folded.find(item.name);
               !item.folder && other != folded.end() && listed.count(other->second->name) == 0) {
      entry = other->second;
    }
    texts.push_back(item.folder && !RecoverableFolder(item.name, entry != nullptr)
                        ? std::string()
                        : MakeDisplayText(ShownDirectory(entry, item.name), item.name, item.folder));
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
  IndexEntry old;
  if (!Index().read(name, &old) || old.name == name) return Index().write(name, directory);
  // Another spelling of the name: it goes, and the new entry is spelled as the file is, in one
  // rewrite, so that no moment leaves the file without an entry.
  const bool batched = BeginProfileBatch(kProfileFile);
  bool ok = Index().erase(name) && Index().write(name, directory);
  if (batched) ok = EndProfileBatch() && ok;
  return ok;
}

bool ForgetOriginal(const std::string& name) { return Index().erase(name); }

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
  const std::vector<IndexEntry> entries = Index().list();
  if (entries.empty()) return;
  const std::unordered_set<std::string_view> gone(removed.begin(), removed.end());
  // A name is kept while any spelling of it is recoverable: a delete takes every spelling.
  std::unordered_set<std::string_view, CaseBlindHash, CaseBlindEqual> present;
  for (const IndexEntry& entry : entries) {
    if (gone.count(entry.name) == 0 && Recoverable(scope.handle, entry.name)) present.insert(entry.name);
  }
  const bool batched = BeginProfileBatch(kProfileFile);
  for (const IndexEntry& entry : entries) {
    if (present.count(entry.name) == 0) Index().erase(entry.name);
  }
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
  return DisplayTextsFrom(items, Index().list());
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
  const std::vector<RecoverableItem> items = ListRecoverDirectory(scope.handle, index);
  listedFiles.clear();
  listedFiles.reserve(items.size());
  for (const RecoverableItem& item : items) listedFiles[item.name] = EntryFactsAt(scope.handle, item.name);
  return DisplayTextsFrom(items, index.Entries());
}

std::vector<std::string> ListRecoverableInOrder() {
  std::vector<std::string> texts = ListRecoverable();
  std::sort(texts.begin(), texts.end());
  return texts;
}

int CountRecoverable() {
  RecoverDirectoryScope scope;
  IndexSnapshot index;
  return static_cast<int>(ListRecoverDirectory(scope.handle, index).size());
}

bool StillTheListedFile(const std::string& name) {
  if (listedFiles.count(name) == 0) return true;
  RecoverDirectoryScope scope;
  return StillTheListedFile(name, EntryFactsAt(scope.handle, name));
}

bool StillTheListedFile(const std::string& name, const EntryFacts& facts) {
  const auto listed = listedFiles.find(name);
  return listed == listedFiles.end() || SameUnchangedInode(facts, listed->second);
}

void ForgetRecovered(const std::vector<std::string>& names) {
  if (names.empty()) return;
  RecoverDirectoryScope scope;
  const bool batched = BeginProfileBatch(kProfileFile);
  for (const std::string& name : names) {
    if (!Recoverable(scope.handle, name)) ForgetOriginal(name);
  }
  if (batched) EndProfileBatch();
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

std::string RecoverableNameFor(const std::string& key) {
  RecoverDirectoryScope scope;
  return RecoverableItemFor(key, EntryFactsAt(scope.handle, key)).name;
}

RecoverableItem RecoverableItemFor(const std::string& key, const EntryFacts& keyFacts) {
  if (RecoverableItem own = RecoverableItemFrom(key, keyFacts); !own.name.empty()) return own;
  // The index knows the spelling of the item it describes; on a case-sensitive file system
  // that is where another spelling of key lies, if anywhere.
  IndexEntry entry;
  if (!Index().read(key, &entry) || entry.name == key) return {};
  return RecoverableItemAt(entry.name);
}
