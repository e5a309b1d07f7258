// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: opened at a topic, left usable by modal dialogs, closed by HELP_QUIT.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>

#include "gui_support.h"
#include "platform/window.h"
#include "resources/names.h"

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

QWidget* HelpWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("VOK Help")) return w;
  return nullptr;
}

// A key as the window system delivers it, which a window under a modal one never gets.
void WindowSystemKey(QWidget* window, Qt::Key key) {
  QTest::keyClick(window->windowHandle(), key);
  Pump();
}

// Modal to the window system, the dialog blocks its owner only: Escape in the help window
// reaches it (and closes it) while the dialog runs, and the help opened then stays after it.
TEST_F(HelpTest, AModalDialogBlocksItsOwnerButNotTheHelpWindow) {
  HWND owner = CreateMainWindow();
  ASSERT_NE(owner, nullptr);
  ShowWindow(owner, SW_SHOWNORMAL);
  bool helpTookEscape = false;
  bool dialogIsModal = false;
  SetDialogShownHook([&](HWND dialog, const std::string&) {
    dialogIsModal = QGuiApplication::modalWindow() == Widget(dialog)->windowHandle();
    WinHelp(GetParent(dialog), kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpKeyOptions));
    QWidget* help = HelpWindow();
    if (help != nullptr && help->isEnabled()) {
      WindowSystemKey(help, Qt::Key_Escape);
      helpTookEscape = HelpPageShown().empty();
    }
    WinHelp(GetParent(dialog), kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpKeyDirSetup));
    EndDialog(dialog, 0);
  });
  CtlDialogBox(nullptr, "VOKWARN", owner, RecordingProc);
  EXPECT_TRUE(dialogIsModal);
  EXPECT_TRUE(helpTookEscape);
  EXPECT_EQ(HelpPageShown(), "dirsetup.html");  // still open after the dialog
  DestroyWindow(owner);
}

// Under a dark palette every block of every page (headings, the first-run note, body text and
// links) reads at 4.5 to 1 or better, measured in the help window's own pixels.
TEST_F(HelpTest, UnderADarkPaletteEveryTextOfThePagesStandsOutFromItsBackground) {
  const QPalette kept = QApplication::palette();
  QPalette dark(QColor(220, 220, 220), QColor(53, 53, 53), QColor(90, 90, 90), QColor(20, 20, 20),
                QColor(60, 60, 60), QColor(240, 240, 240), Qt::white, QColor(30, 30, 30), QColor(45, 45, 45));
  dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
  dark.setColor(QPalette::Link, QColor(120, 170, 255));
  QApplication::setPalette(dark);
  for (const char* key : {kHelpKeyDirSetup, kHelpKeyOptions, "index"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(WinHelp(nullptr, kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(key)));
    auto* help = qobject_cast<QTextBrowser*>(HelpWindow());
    ASSERT_NE(help, nullptr);
    help->resize(560, 2000);  // the whole page in view
    Pump();
    const QImage shot = help->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QAbstractTextDocumentLayout* layout = help->document()->documentLayout();
    int blocks = 0;
    for (QTextBlock block = help->document()->begin(); block.isValid(); block = block.next()) {
      if (block.text().trimmed().isEmpty()) continue;
      const QRect place = layout->blockBoundingRect(block).toRect().translated(0, -help->verticalScrollBar()->value());
      if (!shot.rect().contains(place)) continue;
      ++blocks;
      // A little inside the block's edges, where a note's own background may meet the page's.
      EXPECT_GE(TextContrast(shot, place.adjusted(2, 2, -2, -2), 3), 4.5) << block.text().left(60).toStdString();
    }
    EXPECT_GT(blocks, 5);
  }
  WinHelp(nullptr, kHelpFile, HELP_QUIT, 0);
  Pump();
  QApplication::setPalette(kept);
}

// Escape closes the help window, as it closes VOK's dialogs.
TEST_F(HelpTest, EscapeClosesTheHelpWindow) {
  ASSERT_TRUE(WinHelp(nullptr, kHelpFile, HELP_INDEX, 0));
  QWidget* help = HelpWindow();
  ASSERT_NE(help, nullptr);
  WindowSystemKey(help, Qt::Key_Escape);
  EXPECT_EQ(HelpPageShown(), "");
}

}  // namespace
