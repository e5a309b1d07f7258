// The recover index ([RECOVER] of VOK.INI) and the recover directory that it describes.
#include "store/recover_index.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/index_profile.h"
#include "store/key_escape.h"
#include "store/settings.h"

namespace {

// Room for an escaped original directory: a whole path, every byte of it as %XX.
constexpr int kValueBufferSize = 3 * 4096 + 1;
// The listing buffer of PurgeIndex, and how far it may grow for keys longer than it.
constexpr int kKeyListSize = 512;
constexpr int kKeyListLimit = 1 << 20;
// The whole listing that a spelling is looked up in: ample for any index VOK writes.
constexpr int kFullListLimit = 64 << 20;
// No stored value holds a line feed, so this default tells a missing entry from any entry.
constexpr const char* kNoEntry = "\n";

const IndexProfileCalls kProfileService = {GetPrivateProfileString, WritePrivateProfileString};
const IndexProfileCalls* activeCalls = &kProfileService;

// The stored (escaped) value of key, or kNoEntry.
std::string ReadStoredValue(const std::string& storedKey, const char* fallback) {
  char buffer[kValueBufferSize];
  IndexProfile().getString(kSectionRecover, storedKey.c_str(), fallback, buffer, kValueBufferSize, kProfileFile);
  return buffer;
}

// All key names of [RECOVER] as stored, each followed by a zero byte; the buffer grows until
// the listing is whole.
std::string ListStoredKeys() {
  for (int size = 64 * 1024;; size *= 2) {
    std::vector<char> buffer(static_cast<std::size_t>(size));
    int listed = IndexProfile().getString(kSectionRecover, nullptr, "", buffer.data(), size, kProfileFile);
    if (listed < size - 2 || size >= kFullListLimit) return std::string(buffer.data(), static_cast<std::size_t>(listed));
  }
}

// The spelling under which the index holds key, "" when it holds no entry for it.
std::string StoredSpellingOf(const std::string& key) {
  if (ReadStoredValue(EscapeIndexKey(key), kNoEntry) == kNoEntry) return std::string();
  const std::string keys = ListStoredKeys();
  for (std::size_t at = 0; at < keys.size(); at += std::strlen(keys.c_str() + at) + 1) {
    std::string spelling = UnescapeIndexText(keys.c_str() + at);
    if (SameIndexKey(spelling, key)) return spelling;
  }
  return std::string();
}

// Makes the entry of key carry key's own spelling, so that a later drop of yet another
// spelling finds the file through it. The value is kept.
void RespellEntry(const std::string& key) {
  const std::string storedKey = EscapeIndexKey(key);
  const std::string value = ReadStoredValue(storedKey, kNoEntry);
  if (value == kNoEntry) return;
  IndexProfile().writeString(kSectionRecover, storedKey.c_str(), nullptr, kProfileFile);
  IndexProfile().writeString(kSectionRecover, storedKey.c_str(), value.c_str(), kProfileFile);
}

}  // namespace

const IndexProfileCalls& IndexProfile() { return *activeCalls; }

void SetIndexProfileCalls(const IndexProfileCalls* calls) { activeCalls = calls ? calls : &kProfileService; }

std::string LookupOriginal(const std::string& name) {
  const std::string fallback = EscapeIndexValue(CurrentDriveRoot);
  return UnescapeIndexText(ReadStoredValue(EscapeIndexKey(name), fallback.c_str()));
}

void RecordOriginal(const std::string& name, const std::string& directory) {
  IndexProfile().writeString(kSectionRecover, EscapeIndexKey(name).c_str(), EscapeIndexValue(directory).c_str(),
                             kProfileFile);
}

void ForgetOriginal(const std::string& name) {
  IndexProfile().writeString(kSectionRecover, EscapeIndexKey(name).c_str(), nullptr, kProfileFile);
}

void PurgeIndex() {
  // The listed names are already in their stored form, so they are deleted as they are.
  std::vector<char> keys(kKeyListSize);
  std::string previous;
  for (;;) {
    const int size = static_cast<int>(keys.size());
    const int listed = IndexProfile().getString(kSectionRecover, nullptr, "", keys.data(), size, kProfileFile);
    if (listed <= 0) return;
    std::string listing(keys.data(), static_cast<std::size_t>(listed));
    if (listing == previous) {
      // The last pass deleted nothing. When the buffer was full its last name may have been
      // cut (a long escaped name), so the listing is tried again with more room; otherwise
      // what is left cannot be deleted (a read-only VOK.INI) and the purge ends.
      if (listed < size - 2 || size >= kKeyListLimit) return;
      keys.resize(keys.size() * 2);
      previous.clear();
      continue;
    }
    // One batch per pass: the pass's deletes cost one rewrite of VOK.INI instead of one each.
    const bool batched = BeginProfileBatch(kProfileFile);
    for (int stepped = 0; stepped < listed;) {
      const char* key = keys.data() + stepped;
      IndexProfile().writeString(kSectionRecover, key, nullptr, kProfileFile);
      stepped += static_cast<int>(std::strlen(key)) + 1;
    }
    if (batched) EndProfileBatch();
    previous = std::move(listing);
  }
}

void EmptyRecoverStore() {
  const bool batched = BeginProfileBatch(kProfileFile);
  EmptyRecoverDirectory();
  PurgeIndex();
  if (batched) EndProfileBatch();
}

void ForgetRecovered(const std::vector<std::string>& names) {
  if (names.empty()) return;
  const bool batched = BeginProfileBatch(kProfileFile);
  for (const std::string& name : names) {
    bool readOnly = false;
    if (!ReadFileAttributes(Settings.VOKDirectory + name, &readOnly)) ForgetOriginal(name);
  }
  if (batched) EndProfileBatch();
}

std::vector<std::string> ListRecoverable() {
  std::vector<std::string> texts;
  for (const std::string& name : ListDirectoryFiles(Settings.VOKDirectory)) {
    texts.push_back(MakeDisplayText(LookupOriginal(name), name));
  }
  return texts;
}

int CountRecoverable() { return static_cast<int>(ListDirectoryFiles(Settings.VOKDirectory).size()); }

void EmptyRecoverDirectory() {
  const std::string directory = Settings.VOKDirectory;
  for (const std::string& name : ListDirectoryFiles(directory)) {
    MakeFileWritable(directory + name);
    OpenFileDelete(directory + name);
  }
}

std::string RecoverableNameFor(const std::string& key) {
  const std::string& directory = Settings.VOKDirectory;
  if (IsNonDirectoryEntry(directory + key)) return key;
  // The index knows the spelling of the file it describes; on a case-sensitive file system
  // that is where another spelling of key lies, if anywhere.
  std::string spelling = StoredSpellingOf(key);
  if (!spelling.empty() && spelling != key && IsNonDirectoryEntry(directory + spelling)) return spelling;
  return std::string();
}

void DropReplacedVariant(const std::string& key, const std::string& existing) {
  if (existing.empty() || existing == key) return;
  const std::string& directory = Settings.VOKDirectory;
  // A case-blind file system gave the new file the old one's entry: nothing else lies there.
  if (IsSameFile(directory + key, directory + existing)) return;
  MakeFileWritable(directory + existing);
  OpenFileDelete(directory + existing);
  RespellEntry(key);
}
