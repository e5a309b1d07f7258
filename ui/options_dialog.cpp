// SPDX-License-Identifier: GPL-3.0-or-later
// The Options dialog: the recover directory, browsed and made here, and the four switches.
#include <string>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "store/own_places.h"
#include "store/settings.h"
#include "ui/dialogs.h"
#include "ui/make_dir.h"

namespace {

struct OptionsState {
  std::string workingPath;  // VOKDirectory at first, then the list's choice or the directory shown
};
OptionsState Options;

// Each switch of Settings and the radio pair that shows it: the button for 0, then for 1.
struct Switch {
  int SettingsRecord::*field;
  int offId;
  int onId;
};
constexpr Switch kSwitches[] = {
    {&SettingsRecord::SafeDelete, IDC_DELETE, IDC_RECOVERABLE},
    {&SettingsRecord::WarnDelete, IDC_WARN_DELETE_OFF, IDC_WARN_DELETE_ON},
    {&SettingsRecord::WarnRecover, IDC_WARN_RECOVER_OFF, IDC_WARN_RECOVER_ON},
    {&SettingsRecord::WarnEmpty, IDC_WARN_EMPTY_OFF, IDC_WARN_EMPTY_ON},
};

void OpenOptions(HWND dialog);
void FollowDirectoryList(HWND dialog, LPARAM lParam);
void MakeDirectoryHere(HWND dialog);
void AcceptOptions(HWND dialog);
void CancelOptions(HWND dialog);
void ApplyEnablingRule(HWND dialog);
std::string DirectoryShown(HWND dialog);

}  // namespace

LRESULT OPTIONSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenOptions(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_OK:
          AcceptOptions(dialog);
          return 1;
        case IDC_CANCEL:
          CancelOptions(dialog);
          return 1;
        case IDC_LIST:
          FollowDirectoryList(dialog, lParam);
          return 1;
        case IDC_MAKE_DIR:
          MakeDirectoryHere(dialog);
          return 1;
        case IDC_ABOUT:
          RunDialog(kAboutTemplate, dialog, GENERICDLGPROC);
          return 0;
        case IDC_HELP:
          WinHelp(GetParent(dialog), kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpKeyOptions));
          return 0;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

namespace {

void OpenOptions(HWND dialog) {
  Options = OptionsState{Settings.VOKDirectory};
  // A value other than 0 or 1 names no button, so neither of its pair is checked.
  for (const Switch& s : kSwitches) CheckRadioButton(dialog, s.offId, s.onId, s.offId + Settings.*s.field);
  ListDirectory(dialog, Options.workingPath, IDC_LIST, IDC_OPTIONS_DIRECTORY, kDirectoriesAndDrives);
  ApplyEnablingRule(dialog);
}

void FollowDirectoryList(HWND dialog, LPARAM lParam) {
  DlgDirSelect(dialog, &Options.workingPath, IDC_LIST);
  if (HIWORD(lParam) != LBN_DBLCLK) return;
  ListDirectory(dialog, Options.workingPath, IDC_LIST, IDC_OPTIONS_DIRECTORY, kDirectoriesAndDrives);
  Options.workingPath = DirectoryShown(dialog);
  ApplyEnablingRule(dialog);
}

void MakeDirectoryHere(HWND dialog) {
  std::string made;
  if (!MakeDirectoryInside(dialog, DirectoryShown(dialog), &made)) return;
  Options.workingPath = made;
  ListDirectory(dialog, Options.workingPath, IDC_LIST, IDC_OPTIONS_DIRECTORY, kDirectoriesAndDrives);
  ApplyEnablingRule(dialog);
}

// A command from a disabled OK or Cancel (Enter, Escape, the close box) is not taken: either
// would leave the Windows-drive root, which is never a recover directory, in Settings.
void AcceptOptions(HWND dialog) {
  if (!IsWindowEnabled(GetDlgItem(dialog, IDC_OK))) return;
  // A directory that can never hold recoverable files (the home directory, VOK's own, one that
  // others may write) is refused with the reason; the dialog stays open for another choice.
  const std::string why = WhyNotRecoverDirectory(DirectoryShown(dialog));
  if (!why.empty()) {
    CtlMessageBox(dialog, why, Translate(kCaptionVok), MB_ICONEXCLAMATION | MB_OK);
    return;
  }
  for (const Switch& s : kSwitches) Settings.*s.field = IsDlgButtonChecked(dialog, s.onId) ? 1 : 0;
  Settings.VOKDirectory = WithTrailingSlash(DirectoryShown(dialog));
  SaveOptions();
  EndDialog(dialog, 1);
}

void CancelOptions(HWND dialog) {
  if (!IsWindowEnabled(GetDlgItem(dialog, IDC_CANCEL))) return;
  EndDialog(dialog, 0);
}

// OK also waits for a directory to be shown: when even the opening listing failed there is
// none, and OK would store a lone "/".
void ApplyEnablingRule(HWND dialog) {
  bool okAllowed = !SameIgnoringAsciiCase(Options.workingPath, WindowsDriveRoot) && !DirectoryShown(dialog).empty();
  EnableWindow(GetDlgItem(dialog, IDC_OK), okAllowed);
  EnableWindow(GetDlgItem(dialog, IDC_CANCEL), !SameIgnoringAsciiCase(Settings.VOKDirectory, WindowsDriveRoot));
}

std::string DirectoryShown(HWND dialog) { return GetDlgItemText(dialog, IDC_OPTIONS_DIRECTORY, kPathRoom); }

}  // namespace
