// SPDX-License-Identifier: GPL-3.0-or-later
// The About box and the Missing-directory prompt: they inform, and end only through OK.
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "ui/dialogs.h"

// Cancel and Escape are not handled, so neither dialog ends without its OK.
LRESULT GENERICDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDC_OK) return 0;
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

LRESULT WARNDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_OK:
          EndDialog(dialog, 0);
          return 1;
        case IDC_HELP:
          // Asked for the main window, which ends help when it goes; the prompt stays open.
          WinHelp(GetParent(dialog), kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpKeyDirSetup));
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}
