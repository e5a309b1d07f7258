// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the recover directory, the sorted list of recoverable files and six buttons.
#include "ui/main_window.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "profile/profile.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "store/listing.h"
#include "store/recover_index.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "store/recover_directory.h"
#include "ui/dialogs.h"
#include "ui/limits_view.h"
#include "ui/recover_empty.h"

namespace {

struct MainWindowState {
  int Moved = 0;  // set by the first move; only a moved window saves its position
  Listing shown;  // what the list shows, kept from the refresh that listed it
  bool followingChange = false;  // the refresh follows a change on disk: the focus stays put
  std::vector<std::string> trashes;  // in trash mode, every trash directory the list covers
};
MainWindowState Main;

// What a refresh that follows a change on disk keeps: the items selected, the item the keyboard
// is on, the first item in view, and the control that has the focus.
struct ListView {
  std::vector<std::string> selected;
  std::string caret;
  std::string top;
  HWND focus = nullptr;
};

void PromptForDirectory(HWND window);
void PlaceWindow(HWND window);
void NoteMove(LPARAM lParam);
void CloseDown(HWND window);
void RunCommand(HWND window, int id, LPARAM lParam);
void RunDialogCommand(HWND window, int id, TemplateIndex which, DLGPROC proc);
void EnableSelectionButtons(HWND window);
void FollowChangesOnDisk(HWND window);
ListView KeepListView(HWND window);
void RestoreListView(HWND window, const ListView& view);
void WatchRecoverStore(HWND window);
void ShowWhetherTrash(HWND window, const RecoverDirectory& recover);

}  // namespace

LRESULT VOKDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      PlaceWindow(window);
      ComeForwardWhenAsked(window);
      return 1;
    case WM_DESTROY:
      CloseDown(window);
      return 0;
    case WM_MOVE:
      NoteMove(lParam);
      return 0;
    case WM_SIZE:
    case WM_REFRESHLIST:
      if (message == WM_REFRESHLIST && wParam == kRefreshAfterChange) {
        FollowChangesOnDisk(window);
      } else if (Run.DirMissing) {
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
    CtlMessageBox(window, Translate(kMsgDirectoryVanished), Translate(kCaptionVok), MB_ICONINFORMATION | MB_OK);
    SendMessage(window, WM_COMMAND, IDC_OPTIONS, 0);
  }
  SendDlgItemMessage(window, IDC_LIST, LB_RESETCONTENT, 0, 0);
  // The list sorts what it is given; given in its order, each text goes in at the end.
  StoreCommand command;
  const std::vector<std::string> texts = ListRecoverableInOrder(command);
  Main.shown = command.TakeListing();
  ShowWhetherTrash(window, command.Directory());
  for (const std::string& text : texts) {
    SendDlgItemMessage(window, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  EnableSelectionButtons(window);
  if (!Main.followingChange) SetFocus(GetDlgItem(window, IDC_EXIT));
  WatchRecoverStore(window);
  ShowWhatLimitsSee(window);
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
  WatchForChanges(window, WM_REFRESHLIST, kRefreshAfterChange, {});
  StopComingForward();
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

// Another run dropped, recovered or emptied: the list shows it, and the user's place in it
// stays for the items still there.
void FollowChangesOnDisk(HWND window) {
  if (Run.DirMissing) return;  // the first run's prompt comes first
  const ListView view = KeepListView(window);
  Main.followingChange = true;
  RefreshList(window);
  Main.followingChange = false;
  RestoreListView(window, view);
}

ListView KeepListView(HWND window) {
  HWND list = GetDlgItem(window, IDC_LIST);
  ListView view;
  for (int index : SelectedItems(window)) view.selected.push_back(ListBoxText(list, index));
  const LRESULT caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
  if (caret != LB_ERR) view.caret = ListBoxText(list, static_cast<int>(caret));
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) view.top = ListBoxText(list, static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0)));
  view.focus = GetFocus();
  return view;
}

void RestoreListView(HWND window, const ListView& view) {
  HWND list = GetDlgItem(window, IDC_LIST);
  if (!view.selected.empty() || !view.caret.empty() || !view.top.empty()) {
    const std::unordered_set<std::string> selected(view.selected.begin(), view.selected.end());
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      const std::string text = ListBoxText(list, i);
      if (selected.count(text) != 0) SendMessage(list, LB_SETSEL, 1, i);
      if (text == view.caret) SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(i), 0);
      if (text == view.top) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
    }
  }
  EnableSelectionButtons(window);
  if (view.focus != nullptr && IsWindowEnabled(view.focus)) SetFocus(view.focus);
}

// In trash mode the directory label says so, and every trash the list covers is watched.
void ShowWhetherTrash(HWND window, const RecoverDirectory& recover) {
  Main.trashes.clear();
  if (!recover.IsTrash()) return;
  for (const TrashDirectory& trash : recover.Trashes().All()) Main.trashes.push_back(trash.Path());
  const std::string label = GetDlgItemText(window, IDC_DIRECTORY_LABEL, kPathRoom);
  SetDlgItemText(window, IDC_DIRECTORY_LABEL, FormatText(Translate(kFmtWindowTrashLabel), label.c_str()));
}

// VOK.INI (its directory too, where it is replaced by a rename) and the recover directory (with
// its trash's info/ folder when it is the desktop's Trash): what other runs change.
void WatchRecoverStore(HWND window) {
  const std::string config = GetWindowsDirectory();
  std::vector<std::string> paths = {WithoutTrailingSlashes(config), config + kProfileFile};
  if (Settings.VOKDirectory != WindowsDriveRoot) paths.push_back(WithoutTrailingSlashes(Settings.VOKDirectory));
  for (const std::string& trash : Main.trashes) {
    paths.push_back(trash + "files");
    paths.push_back(trash + "info");
  }
  WatchForChanges(window, WM_REFRESHLIST, kRefreshAfterChange, paths);
}

}  // namespace
