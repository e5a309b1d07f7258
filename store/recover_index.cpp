// The recover index ([RECOVER] of VOK.INI) and the recover directory that it describes.
#include "store/recover_index.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files.h"
#include "platform/partial_files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/index_entries.h"
#include "store/recover_directory.h"
#include "store/settings.h"

namespace {

// What the last listing found under each name.
std::unordered_map<std::string, EntryFacts> listedFiles;

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

bool Recoverable(DirHandle directory, const std::string& name) {
  return EntryFactsAt(directory, name).kind != EntryKind::None;
}

// A directory as the list shows it: with its "/", the root for no entry.
std::string ShownDirectory(const IndexEntry* entry) {
  if (entry == nullptr) return CurrentDriveRoot;
  return WithTrailingSlash(entry->directory);
}

// The names of the recoverable files: every entry that is not a directory, VOK's own partial
// copies set aside.
std::vector<std::string> ListRecoverDirectory(DirHandle directory) {
  std::vector<std::string> names;
  for (DirectoryEntry& entry : ListEntriesAt(directory)) {
    if (!entry.isDirectory) names.push_back(std::move(entry.name));
  }
  SetAsidePartialFiles(directory, &names);
  return names;
}

}  // namespace

std::string LookupOriginal(const std::string& name) {
  IndexEntry entry;
  if (!Index().read(name, &entry)) return CurrentDriveRoot;
  if (entry.name != name) {
    RecoverDirectoryScope scope;
    if (Recoverable(scope.handle, entry.name)) return CurrentDriveRoot;
  }
  return ShownDirectory(&entry);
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

void PurgeIndex() {
  RecoverDirectoryScope scope;
  // A recover directory that cannot be opened (refused, or gone) says nothing of which files
  // lie in it: their entries stay.
  if (scope.handle == kNoDirectory) return;
  const std::vector<IndexEntry> entries = Index().list();
  if (entries.empty()) return;
  // A name is kept while any spelling of it is recoverable: a delete takes every spelling.
  std::unordered_set<std::string> present;
  for (const IndexEntry& entry : entries) {
    if (Recoverable(scope.handle, entry.name)) present.insert(FoldedName(entry.name));
  }
  const bool batched = BeginProfileBatch(kProfileFile);
  for (const IndexEntry& entry : entries) {
    if (present.count(FoldedName(entry.name)) == 0) Index().erase(entry.name);
  }
  if (batched) EndProfileBatch();
}

std::vector<std::string> DisplayTextsOf(const std::vector<std::string>& names) {
  // One look at the index for all of them: the entry spelled as the file is, else one of
  // another spelling whose own file is not among the names.
  std::unordered_map<std::string, IndexEntry> exact;
  std::unordered_map<std::string, IndexEntry> folded;
  for (IndexEntry& entry : Index().list()) {
    folded.try_emplace(FoldedName(entry.name), entry);
    exact.try_emplace(entry.name, std::move(entry));
  }
  const std::unordered_set<std::string> listed(names.begin(), names.end());
  std::vector<std::string> texts;
  texts.reserve(names.size());
  for (const std::string& name : names) {
    const IndexEntry* entry = nullptr;
    if (auto found = exact.find(name); found != exact.end()) {
      entry = &found->second;
    } else if (auto other = folded.find(FoldedName(name)); other != folded.end() && listed.count(other->second.name) == 0) {
      entry = &other->second;
    }
    texts.push_back(MakeDisplayText(ShownDirectory(entry), name));
  }
  return texts;
}

std::vector<std::string> ListRecoverable() {
  RecoverDirectoryScope scope;
  const std::vector<std::string> names = ListRecoverDirectory(scope.handle);
  listedFiles.clear();
  for (const std::string& name : names) listedFiles[name] = EntryFactsAt(scope.handle, name);
  return DisplayTextsOf(names);
}

std::vector<std::string> ListRecoverableInOrder() {
  std::vector<std::string> texts = ListRecoverable();
  std::sort(texts.begin(), texts.end());
  return texts;
}

int CountRecoverable() {
  RecoverDirectoryScope scope;
  return static_cast<int>(ListRecoverDirectory(scope.handle).size());
}

bool StillTheListedFile(const std::string& name) {
  const auto listed = listedFiles.find(name);
  if (listed == listedFiles.end()) return true;
  RecoverDirectoryScope scope;
  return SameUnchangedInode(EntryFactsAt(scope.handle, name), listed->second);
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

std::string RecoverableNameFor(const std::string& key) {
  RecoverDirectoryScope scope;
  const EntryFacts facts = EntryFactsAt(scope.handle, key);
  if (facts.kind != EntryKind::None && facts.kind != EntryKind::Directory) return key;
  // The index knows the spelling of the file it describes; on a case-sensitive file system
  // that is where another spelling of key lies, if anywhere.
  IndexEntry entry;
  if (!Index().read(key, &entry) || entry.name == key) return std::string();
  const EntryFacts other = EntryFactsAt(scope.handle, entry.name);
  return other.kind != EntryKind::None && other.kind != EntryKind::Directory ? entry.name : std::string();
}
