// SPDX-License-Identifier: GPL-3.0-or-later
// A whole window run in a child process on an off-screen display of a given width: the main
// window from the template the width calls for, its loop ended by closing it, then the bar told.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/win_main.h"
#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/run_state.h"
#include "tests/support/vok_process.h"

namespace {

using vok_test::Bar;
using vok_test::Tree;

// In the child: every dialog that opens is cancelled and the main window asked to close, so
// the first-run prompts end the run; what the run chose is written to result.
void WindowRunInChild(const Tree& tree, int screenWidth, const std::string& result) {
  std::string config = tree.root + "/screen.json";
  vok_test::WriteWholeFile(config, "{ \"screens\": [ { \"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": " +
                                       std::to_string(screenWidth) + ", \"height\": 768 } ] }");
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("XDG_CONFIG_HOME", tree.config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", tree.runtime.c_str(), 1);
  SetGuiModulePath(VOK_GUI_MODULE);
  static bool closing = false;
  auto close = [] {
    if (!closing && Run.mainWindow != nullptr) PostMessage(Run.mainWindow, WM_CLOSE, 0, 0);
    closing = true;
  };
  SetDialogShownHook([close](HWND dialog, const std::string&) {
    close();
    EndDialog(dialog, 0);
  });
  SetMessageBoxAnswerer([close](HWND, const std::string&, const std::string&, unsigned) {
    close();
    return IDNO;
  });
  const char* argv[] = {"vok"};
  int code = WinMain(nullptr, nullptr, MakeCommandLine(1, argv), SW_SHOWNORMAL);
  vok_test::WriteWholeFile(result, Run.templateNames[kMainTemplate] + " " + Run.templateNames[kWarnTemplate] +
                                       (Run.mainWindow != nullptr ? " made" : " none") + " " + std::to_string(code));
}

struct WidthCase {
  int width;
  const char* expected;
};

const WidthCase kWidthCases[] = {
    {1023, "VOKMAIN VOKWARN made 0"},
    {1024, "VOKMAIN_S VOKWARN_S made 0"},
};

TEST(WindowRun, TemplateFollowsTheScreenAndTheBarIsToldAfterTheLoop) {
  for (const WidthCase& c : kWidthCases) {
    SCOPED_TRACE(c.width);
    Tree tree;  // no VOK.INI: a first run, which prompts for a directory
    Bar bar(tree, {"Dropper"});
    std::string result = tree.root + "/result";
    pid_t child = fork();
    if (child == 0) {
      WindowRunInChild(tree, c.width, result);
      _exit(0);
    }
    int status = 0;
    for (int i = 0; i < 3000 && waitpid(child, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the window run did not end";
    }
    EXPECT_EQ(vok_test::ReadWholeFile(result), c.expected);
    // A window run that began without a recover directory never reports the question mark.
    std::vector<std::string> got = bar.Received("Dropper");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("WM_COMMAND 2124 ", 0), 0u);
    EXPECT_NE(got[0], "WM_COMMAND 2124 6");
  }
}

}  // namespace
