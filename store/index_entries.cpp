// [RECOVER] entries over the profile service, with the escaping of names and directories.
#include "store/index_entries.h"

#include "platform/profile.h"
#include "resources/texts.h"
#include "store/key_escape.h"

namespace {

// Room for an escaped original directory: a whole path, every byte of it as %XX.
constexpr int kValueBufferSize = 3 * 4096 + 1;
// No stored value holds a line feed, so this default tells a missing entry from any entry.
constexpr const char* kNoEntry = "\n";

bool ReadEntry(const std::string& name, IndexEntry* entry) {
  const std::string storedKey = EscapeIndexKey(name);
  static char buffer[kValueBufferSize];  // VOK has one thread
  GetPrivateProfileString(kSectionRecover, storedKey.c_str(), kNoEntry, buffer, kValueBufferSize, kProfileFile);
  if (std::string_view(buffer) == kNoEntry) return false;
  std::string spelling;
  GetProfileKeySpelling(kSectionRecover, storedKey.c_str(), &spelling, kProfileFile);
  entry->name = UnescapeIndexText(spelling);
  entry->directory = UnescapeIndexText(buffer);
  return true;
}

bool WriteEntry(const std::string& name, const std::string& directory) {
  return WritePrivateProfileString(kSectionRecover, EscapeIndexKey(name).c_str(), EscapeIndexValue(directory).c_str(),
                                   kProfileFile);
}

bool EraseEntry(const std::string& name) {
  return WritePrivateProfileString(kSectionRecover, EscapeIndexKey(name).c_str(), nullptr, kProfileFile);
}

std::vector<IndexEntry> ListEntries() {
  std::vector<IndexEntry> entries;
  for (ProfileEntry& stored : GetProfileSectionEntries(kSectionRecover, kProfileFile)) {
    entries.push_back({UnescapeIndexText(stored.key), UnescapeIndexText(stored.value)});
  }
  return entries;
}

const IndexCalls kProfileIndex = {ReadEntry, WriteEntry, EraseEntry, ListEntries};
const IndexCalls* activeCalls = &kProfileIndex;

}  // namespace

const IndexCalls& Index() { return *activeCalls; }

void SetIndexCalls(const IndexCalls* calls) { activeCalls = calls != nullptr ? calls : &kProfileIndex; }
