// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: opened at a topic, left usable by modal dialogs, closed by HELP_QUIT.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui_support.h"
#include "platform/window.h"
#include "resources/texts.h"

namespace {

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gui();  // WinHelp itself never loads the module
    ResetRecording();
  }
  void TearDown() override {
    WinHelp(nullptr, kHelpFile, HELP_QUIT, 0);
    ResetRecording();
    Pump();
  }
};

TEST_F(HelpTest, OpensAtTheTopicAskedForAndClosesOnQuit) {
  struct Case {
    unsigned command;
    const char* key;
    const char* page;
  };
  const Case cases[] = {
      {HELP_INDEX, nullptr, "index.html"},
      {HELP_KEY, kHelpKeyOptions, "options.html"},
      {HELP_KEY, kHelpKeyDirSetup, "dirsetup.html"},
      {HELP_KEY, "dirsetup", "dirsetup.html"},
      {HELP_KEY, "NoSuchTopic", "index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(WinHelp(nullptr, kHelpFile, c.command, reinterpret_cast<std::uintptr_t>(c.key)));
    EXPECT_EQ(HelpPageShown(), c.page);
  }
  EXPECT_TRUE(WinHelp(nullptr, kHelpFile, HELP_QUIT, 0));
  Pump();
  EXPECT_EQ(HelpPageShown(), "");
  EXPECT_FALSE(WinHelp(nullptr, "OTHER.HLP", HELP_INDEX, 0));
  EXPECT_EQ(HelpPageShown(), "");
}

TEST_F(HelpTest, AModalDialogDoesNotBlockTheHelpWindow) {
  HWND owner = CreateMainWindow();
  ASSERT_NE(owner, nullptr);
  ShowWindow(owner, SW_SHOWNORMAL);
  bool helpUsable = false;
  SetDialogShownHook([&](HWND dialog, const std::string&) {
    WinHelp(GetParent(dialog), kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpKeyDirSetup));
    QWidget* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("VOK Help")) help = w;
    helpUsable = help != nullptr && help->isEnabled() && QApplication::activeModalWidget() == nullptr;
    EndDialog(dialog, 0);
  });
  CtlDialogBox(nullptr, "VOKWARN", owner, RecordingProc);
  EXPECT_TRUE(helpUsable);
  EXPECT_EQ(HelpPageShown(), "dirsetup.html");  // still open after the dialog
  DestroyWindow(owner);
}

}  // namespace
