// SPDX-License-Identifier: GPL-3.0-or-later
// The [VOK] settings of a run: read once at start-up, written back by Options and on close.
#include "store/settings.h"

#include <string>
#include <vector>

#include "profile/ini_document.h"
#include "profile/profile.h"
#include "platform/text.h"
#include "resources/names.h"

SettingsRecord Settings;
std::string CurrentDriveRoot = "/";
std::string WindowsDriveRoot = "/";

namespace {

// Paths here run to 4095 bytes, so the directory is cut only past that.
constexpr int kDirectoryBufferSize = 4096;
// From here on a limit of days or megabytes is as good as none (some 24 billion years; 8 EiB),
// and its seconds or bytes still fit in 64 bits.
constexpr long long kNoLimitBeyond = 1LL << 43;

constexpr const char* kKeySafeDelete = "SafeDelete";
constexpr const char* kKeyWarnDelete = "WarnDelete";
constexpr const char* kKeyWarnRecover = "WarnRecover";
constexpr const char* kKeyWarnEmpty = "WarnEmpty";
constexpr const char* kKeyX = "X";
constexpr const char* kKeyY = "Y";
constexpr const char* kKeyVOKDirectory = "VOKDirectory";
constexpr const char* kKeyKeepDays = "KeepDays";
constexpr const char* kKeyKeepMegabytes = "KeepMegabytes";

// A value that begins with a number reads as the integer rule reads it. A word reads as what it
// plainly says, and anything else as the key's default: "SafeDelete=yes" or a typo must never
// read 0 and turn dropped files into files deleted for good.
int SettingValue(const std::string& value, int defaultValue) {
  std::size_t at = value.find_first_not_of(" \t");
  if (at != std::string::npos && (value[at] == '+' || value[at] == '-')) ++at;
  if (at < value.size() && value[at] >= '0' && value[at] <= '9') return ProfileInteger(value, defaultValue);
  const std::string_view word = TrimIniText(value);
  for (const char* yes : {"yes", "true", "on"}) {
    if (SameIgnoringAsciiCase(word, yes)) return 1;
  }
  for (const char* no : {"no", "false", "off"}) {
    if (SameIgnoringAsciiCase(word, no)) return 0;
  }
  return defaultValue;
}

// A limit is a count of days or megabytes, read whole (never wrapped to 16 bits, which could
// turn 70000 MiB into 4464). What names no amount reads as no limit: a word, "yes" and "on"
// too, a negative value and one too large to hold. Only a number ever turns deletion for good on.
long long LimitValue(const std::string& value) {
  std::size_t at = value.find_first_not_of(" \t");
  if (at != std::string::npos && value[at] == '+') ++at;
  long long amount = 0;
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    amount = amount * 10 + (value[at] - '0');
    if (amount >= kNoLimitBeyond) return 0;
  }
  return amount;
}

// [VOK] from one look at VOK.INI, each key read as GetPrivateProfileInt and
// GetPrivateProfileString would read it: matched without regard to case, the first one counting.
class VokSection {
 public:
  VokSection() : entries_(GetProfileSectionEntries(kSectionVok, kProfileFile)) {}
  int Integer(const char* key, int defaultValue) const {
    const ProfileEntry* entry = Find(key);
    return entry ? SettingValue(entry->value, defaultValue) : defaultValue;
  }
  long long Limit(const char* key) const {
    const ProfileEntry* entry = Find(key);
    return entry ? LimitValue(entry->value) : 0;
  }
  // Cut, as a read into a buffer of kDirectoryBufferSize would be.
  std::string Text(const char* key, const char* defaultValue) const {
    const ProfileEntry* entry = Find(key);
    return (entry ? entry->value : std::string(defaultValue)).substr(0, kDirectoryBufferSize - 1);
  }

 private:
  const ProfileEntry* Find(const char* key) const {
    for (const ProfileEntry& entry : entries_) {
      if (SameIgnoringAsciiCase(entry.key, key)) return &entry;
    }
    return nullptr;
  }
  std::vector<ProfileEntry> entries_;
};

// Write results are not examined: a failed write leaves the run with its new values.
void WriteInteger(const char* key, int value) {
  WritePrivateProfileString(kSectionVok, key, std::to_string(value).c_str(), kProfileFile);
}

}  // namespace

void LoadSettings() {
  const VokSection stored;
  Settings.SafeDelete = stored.Integer(kKeySafeDelete, 1);
  Settings.WarnDelete = stored.Integer(kKeyWarnDelete, 1);
  Settings.WarnRecover = stored.Integer(kKeyWarnRecover, 1);
  Settings.WarnEmpty = stored.Integer(kKeyWarnEmpty, 1);
  Settings.X = stored.Integer(kKeyX, 10);
  Settings.Y = stored.Integer(kKeyY, 10);
  Settings.VOKDirectory = stored.Text(kKeyVOKDirectory, kPlaceholderDirectory);
  Settings.KeepDays = stored.Limit(kKeyKeepDays);
  Settings.KeepMegabytes = stored.Limit(kKeyKeepMegabytes);
}

// No drive letters here: the Windows drive and the current drive are both the root.
void WorkOutDriveRoots() {
  WindowsDriveRoot = "/";
  CurrentDriveRoot = "/";
}

void SaveOptions() {
  WriteInteger(kKeySafeDelete, Settings.SafeDelete);
  WriteInteger(kKeyWarnDelete, Settings.WarnDelete);
  WriteInteger(kKeyWarnRecover, Settings.WarnRecover);
  WriteInteger(kKeyWarnEmpty, Settings.WarnEmpty);
  WritePrivateProfileString(kSectionVok, kKeyVOKDirectory, Settings.VOKDirectory.c_str(), kProfileFile);
}

void SavePosition() {
  WriteInteger(kKeyX, Settings.X);
  WriteInteger(kKeyY, Settings.Y);
}
