// SPDX-License-Identifier: GPL-3.0-or-later
// The module boundary: loaded only by the calls that make windows, refused when its table does
// not fit, and never crossed by an exception. Each case runs in a fresh process.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "gui_support.h"
#include "platform/gui_loader.h"
#include "platform/host_link.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"

namespace {

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exits 0 when every call answered without loading the module.
void CallsThatDoNotLoad() {
  bool ok = !GuiModuleLoaded();
  ok = ok && GetSystemMetrics(SM_CXSCREEN) == 0;
  ok = ok && SetCursor(LoadCursor(nullptr, IDC_WAIT)) == nullptr;
  ok = ok && SendMessage(nullptr, WM_USER, 0, 0) == 0;
  ok = ok && !PostMessage(nullptr, WM_USER, 0, 0);
  ok = ok && !WinHelp(nullptr, kHelpFile, HELP_QUIT, 0);
  ok = ok && !GuiModuleLoaded();
  std::exit(ok ? 0 : 1);
}

TEST_F(LoaderTest, WindowCallsAnswerWithoutLoadingTheModule) {
  EXPECT_EXIT(CallsThatDoNotLoad(), ::testing::ExitedWithCode(0), "");
}

void CreateWithoutRegistering() {
  HWND window = CtlCreateDialog(nullptr, "VOKMAIN", nullptr, nullptr);
  std::exit(GuiModuleLoaded() && window == nullptr ? 0 : 1);
}

TEST_F(LoaderTest, CreatingAWindowLoadsTheModuleAndNeedsTheClassRegistered) {
  EXPECT_EXIT(CreateWithoutRegistering(), ::testing::ExitedWithCode(0), "BorDlg_VOK of VOKMAIN is not registered");
}

void LoadFrom(const char* path) {
  SetGuiModulePath(path);
  std::exit(GuiModule() == nullptr && CtlCreateDialog(nullptr, "VOKMAIN", nullptr, nullptr) == nullptr ? 0 : 1);
}

TEST_F(LoaderTest, AModuleThatIsMissingOrNoModuleOrOfAnotherVersionSaysSoOnOneLine) {
  EXPECT_EXIT(LoadFrom("/nonexistent/vok-gui.so"), ::testing::ExitedWithCode(0),
              "^vok: cannot find the window module vok-gui.so \\(looked for /nonexistent/vok-gui.so\\)\n$");
  EXPECT_EXIT(LoadFrom(VOK_BINARY), ::testing::ExitedWithCode(0), "^vok: cannot load the window module");
  EXPECT_EXIT(LoadFrom(VOK_OLD_GUI_MODULE), ::testing::ExitedWithCode(0),
              "^vok: the window module .*vok-gui-old.so does not fit this vok \\(version [0-9]+\\)\n$");
}

LRESULT ThrowingProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) throw std::runtime_error("thrown in a dialog procedure");
  return 0;
}

// Exits with 3 if the exception came back through the module's frames.
void OpenThrowingDialog() {
  SetGuiModulePath(VOK_GUI_MODULE);
  try {
    CtlDialogBox(nullptr, "VOKWARN", nullptr, ThrowingProc);
  } catch (...) {
    std::exit(3);
  }
  std::exit(0);
}

TEST_F(LoaderTest, AnExceptionInAProcedureEndsTheRunBeforeItReachesTheModule) {
  EXPECT_EXIT(OpenThrowingDialog(), ::testing::KilledBySignal(SIGABRT), "thrown in a dialog procedure");
}

}  // namespace

namespace {

// A bar bound at its socket; the bar's window is found through it.
int BindBar(const std::string& className) {
  std::string dir = RuntimeDirectory();
  if (dir.empty()) return -1;
  ::mkdir((dir + "bar").c_str(), 0700);
  std::string path = dir + "bar/" + className;
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

// Exits 0 when the datagram came, without the module having been loaded.
void PostToTheBar() {
  int fd = BindBar(kHostClassDropper);
  HWND bar = FindWindow(kHostClassDropper, nullptr);
  bool posted = bar != nullptr && PostMessage(bar, WM_COMMAND, kFillStateCommand, 3);
  char received[64] = {};
  ssize_t n = fd >= 0 ? ::recv(fd, received, sizeof received - 1, MSG_DONTWAIT) : -1;
  std::exit(posted && n > 0 && std::string(received, static_cast<std::size_t>(n)) == "WM_COMMAND 2124 3" &&
                    !GuiModuleLoaded()
                ? 0
                : 1);
}

TEST_F(LoaderTest, WhatIsPostedToTheBarGoesOverTheHostLinkWithoutTheModule) {
  EXPECT_EXIT(PostToTheBar(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
