// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the recover directory, the sorted list of recoverable files and six buttons.
#include "ui/main_window.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"
#include "store/listing.h"
#include "store/recover_index.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "ui/dialogs.h"
#include "ui/recover_empty.h"

namespace {

struct MainWindowState {
  int Moved = 0;  // set by the first move; only a moved window saves its position
  Listing shown;  // what the list shows, kept from the refresh that listed it
};
MainWindowState Main;

void PromptForDirectory(HWND window);
void PlaceWindow(HWND window);
void NoteMove(LPARAM lParam);
void CloseDown(HWND window);
void RunCommand(HWND window, int id, LPARAM lParam);
void RunDialogCommand(HWND window, int id, TemplateIndex which, DLGPROC proc);
void EnableSelectionButtons(HWND window);

}  // namespace

LRESULT VOKDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      PlaceWindow(window);
      return 1;
    case WM_DESTROY:
      CloseDown(window);
      return 0;
    case WM_MOVE:
      NoteMove(lParam);
      return 0;
    case WM_SIZE:
    case WM_REFRESHLIST:
      if (Run.DirMissing) {
        PromptForDirectory(window);
      } else {
        RefreshList(window);
      }
      return 0;
    case WM_COMMAND:
      RunCommand(window, LOWORD(wParam), lParam);
      return CtlDefWindowProc(window, message, wParam, lParam);
    default:
      return CtlDefWindowProc(window, message, wParam, lParam);
  }
}

void RefreshList(HWND window) {
  if (ListDirectory(window, Settings.VOKDirectory, 0, IDC_DIRECTORY_LABEL, 0) == 0) {
    Settings.VOKDirectory = WindowsDriveRoot;  // in memory only: VOK.INI keeps the old value
    CtlMessageBox(window, kMsgDirectoryVanished, kCaptionVok, MB_ICONINFORMATION | MB_OK);
    SendMessage(window, WM_COMMAND, IDC_OPTIONS, 0);
  }
  SendDlgItemMessage(window, IDC_LIST, LB_RESETCONTENT, 0, 0);
  // The list sorts what it is given; given in its order, each text goes in at the end.
  StoreCommand command;
  const std::vector<std::string> texts = ListRecoverableInOrder(command);
  Main.shown = command.TakeListing();
  for (const std::string& text : texts) {
    SendDlgItemMessage(window, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  EnableSelectionButtons(window);
  SetFocus(GetDlgItem(window, IDC_EXIT));
}

const Listing& ShownListing() { return Main.shown; }

void ResetButtons(HWND window, int id) {
  SendDlgItemMessage(window, id, BM_SETSTYLE, BS_PUSHBUTTON, 1);
  SendDlgItemMessage(window, IDC_EXIT, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  SetFocus(GetDlgItem(window, IDC_EXIT));
}

int WrapIntoScreen(int value, int size) {
  if (size <= 0) return value;
  auto v = static_cast<std::int16_t>(value);
  while (v < 0) v = static_cast<std::int16_t>(v + size);
  while (v >= size) v = static_cast<std::int16_t>(v - size);
  return v;
}

namespace {

// The first refresh of a first run: the prompt, once, and Options once the prompt's loop has
// ended. The label and the list stay as the template made them.
void PromptForDirectory(HWND window) {
  Run.DirMissing = 0;
  RunDialog(kWarnTemplate, window, WARNDLGPROC);
  PostMessage(window, WM_COMMAND, IDC_OPTIONS, 0);
}

void PlaceWindow(HWND window) {
  Main.Moved = 0;
  SetWindowPos(window, nullptr, Settings.X, Settings.Y, 0, 0, SWP_NOSIZE);
}

// This toolkit reports the outer top-left corner itself, so no frame metrics are taken off.
void NoteMove(LPARAM lParam) {
  Main.Moved = 1;
  Settings.X = static_cast<std::int16_t>(LOWORD(lParam));
  Settings.Y = static_cast<std::int16_t>(HIWORD(lParam));
}

void CloseDown(HWND window) {
  if (Main.Moved) {
    Settings.X = WrapIntoScreen(Settings.X, GetSystemMetrics(SM_CXSCREEN));
    Settings.Y = WrapIntoScreen(Settings.Y, GetSystemMetrics(SM_CYSCREEN));
    SavePosition();
  }
  WinHelp(window, kHelpFile, HELP_QUIT, 0);
  PostQuitMessage(0);
}

void RunCommand(HWND window, int id, LPARAM lParam) {
  switch (id) {
    case IDC_EXIT:
      PostMessage(window, WM_CLOSE, 0, 0);
      break;
    case IDC_LIST:
      if (HIWORD(lParam) == LBN_DBLCLK) {
        PostMessage(window, WM_COMMAND, IDC_RECOVER, 0);
      } else {
        EnableSelectionButtons(window);
      }
      break;
    case IDC_OPTIONS:
      RunDialogCommand(window, id, kOptionsTemplate, OPTIONSPROC);
      break;
    case IDC_EMPTY:
      EmptyWastebasket(window);
      break;
    case IDC_RECOVER:
      RecoverSelected(window);
      break;
    case IDC_MAIN_HELP:
      WinHelp(window, kHelpFile, HELP_INDEX, 0);
      ResetButtons(window, id);
      break;
    case IDC_SET_DIR:
      RunDialogCommand(window, id, kSetDirTemplate, SETDIRPROC);
      break;
    default:
      break;
  }
}

void RunDialogCommand(HWND window, int id, TemplateIndex which, DLGPROC proc) {
  if (RunDialog(which, window, proc) != 0) SendMessage(window, WM_REFRESHLIST, 0, 0);
  ResetButtons(window, id);
}

void EnableSelectionButtons(HWND window) {
  bool any = SendDlgItemMessage(window, IDC_LIST, LB_GETSELCOUNT, 0, 0) != 0;
  EnableWindow(GetDlgItem(window, IDC_SET_DIR), any);
  EnableWindow(GetDlgItem(window, IDC_RECOVER), any);
}

}  // namespace
