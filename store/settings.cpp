// The [VOK] settings of a run: read once at start-up, written back by Options and on close.
#include "store/settings.h"

#include <string>

#include "platform/profile.h"
#include "resources/texts.h"

SettingsRecord Settings;
std::string CurrentDriveRoot = "/";
std::string WindowsDriveRoot = "/";

namespace {

// Paths here run to 4095 bytes, so the directory is cut only past that.
constexpr int kDirectoryBufferSize = 4096;

constexpr const char* kKeySafeDelete = "SafeDelete";
constexpr const char* kKeyWarnDelete = "WarnDelete";
constexpr const char* kKeyWarnRecover = "WarnRecover";
constexpr const char* kKeyWarnEmpty = "WarnEmpty";
constexpr const char* kKeyX = "X";
constexpr const char* kKeyY = "Y";
constexpr const char* kKeyVOKDirectory = "VOKDirectory";

int ReadInteger(const char* key, int defaultValue) {
  return GetPrivateProfileInt(kSectionVok, key, defaultValue, kProfileFile);
}

// Write results are not examined: a failed write leaves the run with its new values.
void WriteInteger(const char* key, int value) {
  WritePrivateProfileString(kSectionVok, key, std::to_string(value).c_str(), kProfileFile);
}

}  // namespace

void LoadSettings() {
  Settings.SafeDelete = ReadInteger(kKeySafeDelete, 1);
  Settings.WarnDelete = ReadInteger(kKeyWarnDelete, 1);
  Settings.WarnRecover = ReadInteger(kKeyWarnRecover, 1);
  Settings.WarnEmpty = ReadInteger(kKeyWarnEmpty, 1);
  Settings.X = ReadInteger(kKeyX, 10);
  Settings.Y = ReadInteger(kKeyY, 10);
  char directory[kDirectoryBufferSize];
  GetPrivateProfileString(kSectionVok, kKeyVOKDirectory, kPlaceholderDirectory, directory, kDirectoryBufferSize,
                          kProfileFile);
  Settings.VOKDirectory = directory;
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
