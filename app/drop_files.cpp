// A drop run's work: each name tested, then deleted or moved into the recover directory and
// recorded under its key with the directory it came from.
#include "app/drop_files.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/message_box.h"
#include "resources/texts.h"
#include "store/file_transfer.h"
#include "store/recover_index.h"
#include "store/run_state.h"
#include "store/settings.h"

namespace {

// A name is kept whole: its original directory is all up to the last "/" (empty for a bare
// name), its key the rest.
struct NameParts {
  std::string directory;
  std::string key;
};

NameParts SplitName(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

std::string Format(const char* format, const std::string& first, const std::string& second = "") {
  int size = std::snprintf(nullptr, 0, format, first.c_str(), second.c_str());
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, first.c_str(), second.c_str());
  return text;
}

void ShowReadOnly(const std::string& name) {
  CtlMessageBox(Run.mainWindow, Format(kFmtReadOnly, name), kCaptionVok, MB_ICONEXCLAMATION | MB_OK);
}

// Yes unless the user said No; asked only when a recoverable file of that name is there.
bool MayReplace(const std::string& name, const std::string& recoverable) {
  if (Settings.WarnDelete == 0 || !OpenFileExist(Settings.VOKDirectory + recoverable)) return true;
  std::string question = Format(kFmtReplaceRecoverable, LookupOriginal(recoverable) + recoverable, name);
  return CtlMessageBox(Run.mainWindow, question, kCaptionFileExists, MB_ICONQUESTION | MB_YESNO) != IDNO;
}

void DropOne(const std::string& name) {
  bool readOnly = false;
  if (!ReadFileAttributes(name, &readOnly) || readOnly) {
    ShowReadOnly(name);
    return;
  }
  if (!OpenFileExist(name)) return;
  if (Settings.SafeDelete == 0) {
    OpenFileDelete(name);
    return;
  }
  NameParts parts = SplitName(name);
  if (parts.key.empty()) return;
  // The index cannot tell names apart by case, so another spelling of this key that is
  // recoverable is the file this drop replaces.
  std::string existing = RecoverableNameFor(parts.key);
  if (!MayReplace(name, existing.empty() ? parts.key : existing)) return;
  if (MoveFileTo(name, Settings.VOKDirectory + parts.key) != 0) return;
  RecordOriginal(parts.key, parts.directory);
  if (!existing.empty() && existing != parts.key) DropReplacedVariant(parts.key, existing);
}

}  // namespace

void DropFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) DropOne(name);
}
