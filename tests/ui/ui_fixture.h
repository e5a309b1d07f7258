// SPDX-License-Identifier: GPL-3.0-or-later
// A private home for one window test: config and runtime directories, a recover directory,
// the real main window offscreen, message boxes answered and dialogs scripted.
#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui_api.h"
#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "profile/profile.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "store/recover_index.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "ui/main_window.h"

struct Box {
  HWND owner;
  std::string text;
  std::string caption;
  unsigned flags;
};

// What a test does inside a modal dialog; it must end the dialog.
using DialogScript = std::function<void(HWND dialog)>;

// The main window's class procedure in tests: VOKDLGPROC, then whatever the test wants to do
// once a message has been handled (ending the message loop, for one).
inline std::function<void(HWND, UINT, WPARAM, LPARAM)> AfterMainMessage;
inline LRESULT TestMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = VOKDLGPROC(window, message, wParam, lParam);
  if (AfterMainMessage) AfterMainMessage(window, message, wParam, lParam);
  return result;
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

inline WPARAM Command(int id) { return static_cast<WPARAM>(id); }
inline LPARAM Notification(UINT code) { return MAKELPARAM(0, static_cast<std::uint16_t>(code)); }

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(VOK_BUILD_DIR) + "/vok-ui-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    home = buffer.data();
    for (const char* sub : {"/config", "/run", "/bin", "/docs", "/tree"}) {
      ASSERT_EQ(mkdir((home + sub).c_str(), 0700), 0);
    }
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    recoverDir = home + "/bin/";
    SetGuiModulePath(VOK_GUI_MODULE);
    ASSERT_NE(GuiModule(), nullptr);

    Settings = SettingsRecord{};
    Settings.VOKDirectory = recoverDir;
    WorkOutDriveRoots();
    ::Run = RunState{};
    AfterMainMessage = nullptr;
    SetMessageBoxAnswerer([this](HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
      boxes.push_back({owner, text, caption, flags});
      return answer ? answer(boxes.back()) : ((flags & MB_YESNO) ? IDYES : IDOK);
    });
    SetDialogShownHook([this](HWND dialog, const std::string& templateName) {
      shown.push_back(templateName);
      auto script = scripts.find(templateName);
      if (script != scripts.end()) return script->second(dialog);
      ADD_FAILURE() << "no script for " << templateName;
      EndDialog(dialog, 0);
    });
  }

  void TearDown() override {
    CloseMainWindow();
    ::Run.mainWindow = nullptr;
    AfterMainMessage = nullptr;
    SetDialogShownHook(nullptr);
    SetMessageBoxAnswerer(nullptr);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(home, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(home, error);
  }

  // The window as WinMain makes it: from its template, placed, shown (its first refresh).
  HWND OpenMainWindow() {
    static bool registered = false;
    if (!registered) {
      WNDCLASS windowClass;
      windowClass.lpfnWndProc = TestMainProc;
      windowClass.cbWndExtra = DLGWINDOWEXTRA;
      windowClass.lpszClassName = kMainClass;
      registered = RegisterClass(&windowClass);
    }
    EXPECT_TRUE(registered);
    window = CtlCreateDialog(nullptr, ::Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    ::Run.mainWindow = window;
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
  }

  // Destroys the window outside the message loop, then takes the quit message its end posted,
  // so that it cannot end a later loop.
  void CloseMainWindow() {
    if (window == nullptr) return;
    DestroyWindow(window);
    RunMessageLoop(nullptr);
    window = nullptr;
    ::Run.mainWindow = nullptr;
  }

  // Runs the message loop until the window has handled the given command, then closes it.
  void RunLoopUntilCommandDone(int id) {
    AfterMainMessage = [id](HWND w, UINT message, WPARAM wParam, LPARAM) {
      if (message == WM_COMMAND && static_cast<int>(wParam & 0xFFFF) == id) PostMessage(w, WM_CLOSE, 0, 0);
    };
    RunMessageLoop(window);
    AfterMainMessage = nullptr;
    window = nullptr;  // destroyed by the close
    ::Run.mainWindow = nullptr;
  }

  // A recoverable file in the recover directory, recorded as coming from directory.
  void AddRecoverable(const std::string& name, const std::string& directory, const std::string& content = "x") {
    WriteFile(recoverDir + name, content);
    RecordOriginal(name, directory);
  }

  std::vector<std::string> Items(HWND dialog, int listId = IDC_LIST) {
    HWND list = GetDlgItem(dialog, listId);
    std::vector<std::string> items;
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) items.push_back(ListBoxText(list, i));
    return items;
  }

  int IndexOf(HWND dialog, const std::string& text) {
    std::vector<std::string> items = Items(dialog);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i] == text) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no item " << text;
    return -1;
  }

  // Selects the items as a click with Ctrl would, and tells the window as the list does.
  void Select(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, IndexOf(window, text));
    SendMessage(window, WM_COMMAND, Command(IDC_LIST), Notification(LBN_SELCHANGE));
  }

  // A double click on a directory-list entry ("[name]", "[..]"), as the list reports it.
  void DoubleClick(HWND dialog, const std::string& entry) {
    SendDlgItemMessage(dialog, IDC_LIST, LB_SETCURSEL, IndexOf(dialog, entry), 0);
    SendMessage(dialog, WM_COMMAND, Command(IDC_LIST), Notification(LBN_DBLCLK));
  }

  // Browses a directory dialog up to "/" and then down to the absolute path, by double clicks.
  void BrowseTo(HWND dialog, int labelId, const std::string& path) {
    for (int up = 0; up < 64 && GetDlgItemText(dialog, labelId, 4096) != "/"; ++up) DoubleClick(dialog, "[..]");
    std::size_t start = 1;
    while (start < path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) DoubleClick(dialog, "[" + path.substr(start, end - start) + "]");
      start = end + 1;
    }
  }

  // Goes on with `then` from the dialog's own loop once the script has returned, which happens
  // only while the dialog is still open: a dialog that a command ended has left its loop.
  // Returns the flag that tells whether it went on.
  std::shared_ptr<bool> IfStillOpen(HWND dialog, std::function<void()> then) {
    auto wentOn = std::make_shared<bool>(false);
    QPointer<QWidget> widget = static_cast<QWidget*>(GuiModule()->WidgetOf(dialog));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [widget, wentOn, then = std::move(then)] {
          if (widget.isNull() || !widget->isVisible()) return;
          *wentOn = true;
          then();
        },
        Qt::QueuedConnection);
    return wentOn;
  }

  std::string HelpPage() { return HelpPageShown(); }

  bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }

  std::string IniValue(const char* section, const char* key) {
    char value[4096];
    GetPrivateProfileString(section, key, "<none>", value, sizeof value, kProfileFile);
    return value;
  }

  std::string home;
  std::string recoverDir;
  HWND window = nullptr;
  std::vector<Box> boxes;
  std::function<int(const Box&)> answer;
  std::map<std::string, DialogScript> scripts;
  std::vector<std::string> shown;  // the templates of the modal dialogs, in the order they showed
};
