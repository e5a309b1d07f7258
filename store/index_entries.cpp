// SPDX-License-Identifier: GPL-3.0-or-later
// [RECOVER] entries over the profile service, with the escaping of names and directories.
#include "store/index_entries.h"

#include <utility>

#include "profile/profile.h"
#include "resources/names.h"
#include "store/key_escape.h"

namespace {

// Looks up by the escaped key but fills entry from what the profile holds, so entry->name keeps
// the file's own spelling, which may differ from name in case. On failure entry is left untouched.
bool ReadEntry(const std::string& name, IndexEntry* entry) {
  ProfileEntry stored;
  if (!GetProfileEntry(kSectionRecover, EscapeIndexKey(name).c_str(), &stored, kProfileFile)) return false;
  // Moving picks the overload that hands the string back as it is when it holds no "%".
  entry->name = UnescapeIndexText(std::move(stored.key));
  entry->directory = UnescapeIndexText(std::move(stored.value));
  return true;
}

bool WriteEntry(const std::string& name, const std::string& directory) {
  return WritePrivateProfileString(kSectionRecover, EscapeIndexKey(name).c_str(), EscapeIndexValue(directory).c_str(),
                                   kProfileFile);
}

bool EraseEntry(const std::string& name) {
  // A null value deletes the key; an empty string would instead leave an entry with an empty
  // directory.
  return WritePrivateProfileString(kSectionRecover, EscapeIndexKey(name).c_str(), nullptr, kProfileFile);
}

bool EraseEntries(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(EscapeIndexKey(name));
  return DeleteProfileKeys(kSectionRecover, keys, kProfileFile);
}

std::vector<IndexEntry> ListEntries() {
  std::vector<IndexEntry> entries;
  std::vector<ProfileEntry> stored = GetProfileSectionEntries(kSectionRecover, kProfileFile);
  entries.reserve(stored.size());
  for (ProfileEntry& entry : stored) {
    entries.push_back({UnescapeIndexText(std::move(entry.key)), UnescapeIndexText(std::move(entry.value))});
  }
  return entries;
}

void LookAtEntries(const std::function<void(const IndexView&)>& read) {
  // The IndexView is a temporary holding a reference to section, so read must not keep it.
  ReadProfileSection(kSectionRecover, kProfileFile, [&](const ProfileSectionView& section) { read(IndexView(section)); });
}

const IndexCalls kProfileIndex = {ReadEntry, WriteEntry, EraseEntry, EraseEntries, ListEntries, LookAtEntries};
// Only the pointer is kept, so a table put in place must outlive its use.
const IndexCalls* activeCalls = &kProfileIndex;

}  // namespace

IndexView::Found IndexView::Find(const std::string& name) const {
  // Backs the key view when name needs escaping, so it must live until the lookup returns.
  std::string escaped;
  Found found;
  if (!section_.Find(IndexKeyOf(name, &escaped), &found.storedName, &found.storedDirectory)) return found;
  found.found = true;
  // The lookup ignores case, this comparison does not: "A.txt" found for "a.txt" gives false. A
  // stored "a%3Db" is decoded first, so it equals "a=b"; names without "%" are compared without a
  // copy.
  found.ownSpelling = found.storedName.find('%') == std::string_view::npos ? found.storedName == name
                                                                          : Unescaped(found.storedName) == name;
  return found;
}

std::string IndexView::Unescaped(std::string_view stored) { return UnescapeIndexText(std::string(stored)); }

const IndexCalls& Index() { return *activeCalls; }

void SetIndexCalls(const IndexCalls* calls) { activeCalls = calls != nullptr ? calls : &kProfileIndex; }
