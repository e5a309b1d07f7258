// SPDX-License-Identifier: GPL-3.0-or-later
// The paths a user takes with the mouse and keyboard: the real widgets pressed with Qt Test.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QTest>

#include "platform/gui_api.h"
#include "ui_fixture.h"

namespace {

// Sends synthetic clicks and key presses to the main window and its dialogs, then checks recovered
// files, list contents, button states and settings. Each test puts its items and dialog scripts in
// place before the step that needs them, because a script runs while the call that opened its
// dialog is still going on. Window handles become Qt widgets through the GUI module, so the events
// of Qt Test reach the widgets themselves.
QWidget* Widget(HWND window) { return static_cast<QWidget*>(GuiModule()->WidgetOf(window)); }

// The point at the middle of a list item, on the list's viewport.
QPoint ItemCentre(QAbstractItemView* view, int row) {
  return view->visualRect(view->model()->index(row, 0)).center();
}

class UserClicksTest : public UiTest {
 protected:
  // The close box of the dialog's caption, as the window manager reports it.
  void CloseBox(HWND dialog) { Widget(dialog)->close(); }
  std::string docs() { return home + "/docs/"; }
  // Null when the control is no item view, so the tests assert on it before they touch the
  // viewport.
  QAbstractItemView* List() { return qobject_cast<QAbstractItemView*>(Widget(GetDlgItem(window, IDC_LIST))); }
};

TEST_F(UserClicksTest, ClickAnItemThenRecover) {
  AddRecoverable("a.txt", docs(), "back home");
  AddRecoverable("b.txt", docs());
  OpenMainWindow();
  QAbstractItemView* list = List();
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemCentre(list, IndexOf(window, docs() + "a.txt")));
  EXPECT_TRUE(Enabled(window, IDC_RECOVER));
  EXPECT_TRUE(Enabled(window, IDC_SET_DIR));
  QTest::mouseClick(Widget(GetDlgItem(window, IDC_RECOVER)), Qt::LeftButton);
  EXPECT_EQ(ReadFile(docs() + "a.txt"), "back home");
  EXPECT_EQ(Items(window), std::vector<std::string>{docs() + "b.txt"});
  EXPECT_FALSE(Enabled(window, IDC_RECOVER));
}

TEST_F(UserClicksTest, DoubleClickAnItemRecoversIt) {
  AddRecoverable("a.txt", docs(), "twice");
  OpenMainWindow();
  QAbstractItemView* list = List();
  ASSERT_NE(list, nullptr);
  bool doubleClicked = false;
  // The command message is packed as in 16-bit Windows: wParam holds the control's id alone, and
  // the high word of lParam holds the notification.
  AfterMainMessage = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == IDC_LIST && HIWORD(lParam) == LBN_DBLCLK) doubleClicked = true;
  };
  QPoint at = ItemCentre(list, 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  // Asserted before the loop is run, which waits for a recover that only the double click can have
  // started.
  ASSERT_TRUE(doubleClicked);
  RunLoopUntilCommandDone(IDC_RECOVER);
  EXPECT_EQ(ReadFile(docs() + "a.txt"), "twice");
}

TEST_F(UserClicksTest, ThePromptAndTheAboutBoxIgnoreCancelAndEscape) {
  std::vector<std::shared_ptr<bool>> stayed;
  auto ignoresCancel = [&](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
    QTest::keyClick(Widget(dialog), Qt::Key_Escape);
    CloseBox(dialog);
    // OK is what ends the dialog here, after three tries to cancel it. The flag is shared because
    // it is read only at the end of the test, and dialog is copied because the callback may
    // outlast this call.
    stayed.push_back(IfStillOpen(dialog, [dialog] { SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0); }));
  };
  scripts["VOKWARN"] = ignoresCancel;
  scripts["VOKABOUT"] = ignoresCancel;
  scripts["OPTIONS"] = [](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, Command(IDC_ABOUT), 0);
    // The About box has come and gone inside the SendMessage above; closing it must not take
    // Options along.
    EXPECT_TRUE(Widget(dialog)->isVisible());
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
  };
  ::Run.DirMissing = 1;
  OpenMainWindow();
  EXPECT_EQ(::Run.DirMissing, 0);
  RunLoopUntilCommandDone(IDC_OPTIONS);
  EXPECT_EQ(shown, (std::vector<std::string>{"VOKWARN", "OPTIONS", "VOKABOUT"}));
  ASSERT_EQ(stayed.size(), 2u);
  EXPECT_TRUE(*stayed[0]);
  EXPECT_TRUE(*stayed[1]);
}

TEST_F(UserClicksTest, EscapeDoesNotCancelOptionsWhileCancelIsDisabled) {
  OpenMainWindow();
  Settings.VOKDirectory = WindowsDriveRoot;
  std::shared_ptr<bool> wentOn;
  scripts["OPTIONS"] = [&](HWND dialog) {
    QTest::keyClick(Widget(dialog), Qt::Key_Escape);
    CloseBox(dialog);
    wentOn = IfStillOpen(dialog, [&, dialog] {
      BrowseTo(dialog, IDC_OPTIONS_DIRECTORY, home + "/tree");
      QTest::keyClick(Widget(dialog), Qt::Key_Return);  // OK is the default button
    });
  };
  SendMessage(window, WM_COMMAND, Command(IDC_OPTIONS), 0);
  EXPECT_TRUE(*wentOn);
  // The folder was browsed to without a final slash; the setting is stored with one.
  EXPECT_EQ(Settings.VOKDirectory, home + "/tree/");
}

}  // namespace
