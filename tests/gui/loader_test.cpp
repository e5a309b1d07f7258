// The module is loaded only by the calls that make windows; each case runs in a fresh process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "gui_support.h"
#include "platform/gui_loader.h"
#include "platform/window.h"
#include "resources/texts.h"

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

TEST_F(LoaderTest, AModuleThatIsMissingOrNoModuleSaysSoOnOneLine) {
  EXPECT_EXIT(LoadFrom("/nonexistent/vok-gui.so"), ::testing::ExitedWithCode(0),
              "^vok: cannot find the window module vok-gui.so \\(looked for /nonexistent/vok-gui.so\\)\n$");
  EXPECT_EXIT(LoadFrom(VOK_BINARY), ::testing::ExitedWithCode(0), "^vok: cannot load the window module");
}

}  // namespace
