// SPDX-License-Identifier: GPL-3.0-or-later
// The Make-directory dialog: one name typed, created inside the directory Options shows.
#include "ui/make_dir.h"

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"
#include "ui/dialogs.h"

namespace {

struct MakeDirState {
  std::string nameTyped;
};
MakeDirState MakeDir;

}  // namespace

LRESULT MAKEDIRPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      MakeDir = MakeDirState{};
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_OK:
          MakeDir.nameTyped = GetDlgItemText(dialog, IDC_NEW_NAME, kPathRoom);
          EndDialog(dialog, 1);
          return 1;
        case IDC_CANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

bool MakeDirectoryInside(HWND optionsDialog, const std::string& shown, std::string* made) {
  if (RunDialog(kMakeDirTemplate, optionsDialog, MAKEDIRPROC) == 0) return false;
  const std::string& name = MakeDir.nameTyped;
  std::string path = WithTrailingSlash(shown) + name;
  // An absolute name or one that climbs out would make a directory somewhere else than the
  // one the user is looking at; it fails as an invalid name does.
  if (shown.empty() || !NameStaysInside(name) || !MakePrivateDirectory(path)) {
    CtlMessageBox(GetParent(optionsDialog), FormatText(Translate(kFmtCannotCreateDirectory), QuoteForTerminal(name).c_str()),
                  Translate(kCaptionVok), MB_ICONEXCLAMATION | MB_OK);
    return false;
  }
  *made = WithTrailingSlash(path);
  return true;
}

bool NameStaysInside(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  int depth = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}
