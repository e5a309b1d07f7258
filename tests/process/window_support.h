// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window in this process, offscreen, over one Home: what a window run shows
// and does while other runs work beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "rel_support.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "ui/main_window.h"

namespace rel {

struct Box {
  std::string caption, text;
};

// The window is made as WinMain makes it, after the settings are read from the home's VOK.INI.
// Every box is answered Yes (or OK) and kept; a dialog runs the script given for its template.
class InProcessWindow {
 public:
  explicit InProcessWindow(const Home& home) {
    setenv("XDG_CONFIG_HOME", home.config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.runtime.c_str(), 1);
    SetGuiModulePath(VOK_GUI_MODULE);
    if (GuiModule() == nullptr) return;
    Settings = SettingsRecord{};
    LoadSettings();
    WorkOutDriveRoots();
    ::Run = RunState{};
    SetMessageBoxAnswerer([this](HWND, const std::string& text, const std::string& caption, unsigned flags) {
      boxes.push_back({caption, text});
      return (flags & MB_YESNO) ? IDYES : IDOK;
    });
    SetDialogShownHook([this](HWND dialog, const std::string& templateName) {
      auto script = scripts.find(templateName);
      if (script != scripts.end()) return script->second(dialog);
      ADD_FAILURE() << "no script for the dialog " << templateName;
      EndDialog(dialog, 0);
    });
    static bool registered = false;
    if (!registered) {
      WNDCLASS windowClass;
      windowClass.lpfnWndProc = VOKDLGPROC;
      windowClass.cbWndExtra = DLGWINDOWEXTRA;
      windowClass.lpszClassName = kMainClass;
      registered = RegisterClass(&windowClass);
    }
    if (!registered) return;
    window = CtlCreateDialog(nullptr, ::Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
    ::Run.mainWindow = window;
    if (window != nullptr) ShowWindow(window, SW_SHOWNORMAL);
  }

  ~InProcessWindow() {
    if (window != nullptr) {
      DestroyWindow(window);
      RunMessageLoop(nullptr);  // takes the quit message the window's end posted
    }
    ::Run.mainWindow = nullptr;
    SetDialogShownHook(nullptr);
    SetMessageBoxAnswerer(nullptr);
  }
  InProcessWindow(const InProcessWindow&) = delete;
  InProcessWindow& operator=(const InProcessWindow&) = delete;

  std::vector<std::string> Items() const {
    HWND list = GetDlgItem(window, IDC_LIST);
    std::vector<std::string> items;
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) items.push_back(ListBoxText(list, i));
    return items;
  }
  void Refresh() const { SendMessage(window, WM_REFRESHLIST, 0, 0); }
  void Press(int id) const { SendMessage(window, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  void SelectAll() const { SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1); }
  // Selects exactly the items for which pick is true.
  void SelectWhere(const std::function<bool(const std::string&)>& pick) const {
    std::vector<std::string> items = Items();
    SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 0, -1);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (pick(items[i])) SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, static_cast<LPARAM>(i));
    }
    SendMessage(window, WM_COMMAND, static_cast<WPARAM>(IDC_LIST), MAKELPARAM(0, LBN_SELCHANGE));
  }

  HWND window = nullptr;
  std::vector<Box> boxes;
  std::map<std::string, std::function<void(HWND)>> scripts;
};

}  // namespace rel
