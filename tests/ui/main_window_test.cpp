// SPDX-License-Identifier: GPL-3.0-or-later
// The main window offscreen: its list, its buttons, the vanished directory and its position.
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "resources/names.h"
#include "tests/support/store_looks.h"
#include "ui/dialogs.h"
#include "ui_fixture.h"

namespace {

class MainWindowTest : public UiTest {
 protected:
  std::string docs() { return home + "/docs/"; }
  std::vector<std::string> SelectedItems() {
    std::vector<std::string> texts;
    for (int index : ::SelectedItems(window)) texts.push_back(ListBoxText(GetDlgItem(window, IDC_LIST), index));
    return texts;
  }
};

TEST_F(MainWindowTest, RefreshListsTheFilesSortedUnderTheirOriginalPaths) {
  AddRecoverable("b.txt", docs());
  AddRecoverable("a.txt", docs());
  WriteFile(recoverDir + "stray", "no entry");  // listed under the current-drive root
  mkdir((recoverDir + "subdir").c_str(), 0700);
  OpenMainWindow();
  // Where "/stray" falls depends on where the test's home lies, so the expected order is the
  // byte order of the three texts rather than a fixed one.
  std::vector<std::string> expected{docs() + "b.txt", "/stray", docs() + "a.txt"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Items(window), expected);
  EXPECT_NE(GetDlgItemText(window, IDC_DIRECTORY_LABEL, 4096).find(home + "/bin"), std::string::npos);
  EXPECT_FALSE(Enabled(window, IDC_RECOVER));
  EXPECT_FALSE(Enabled(window, IDC_SET_DIR));
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_EXIT));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(MainWindowTest, SelectionEnablesRecoverAndSetDir) {
  AddRecoverable("a.txt", docs());
  AddRecoverable("b.txt", docs());
  OpenMainWindow();
  Select({docs() + "a.txt"});
  EXPECT_TRUE(Enabled(window, IDC_RECOVER));
  EXPECT_TRUE(Enabled(window, IDC_SET_DIR));
  Select({docs() + "b.txt"});
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 0, IndexOf(window, docs() + "a.txt"));
  SendMessage(window, WM_COMMAND, Command(IDC_LIST), Notification(LBN_SELCHANGE));
  EXPECT_TRUE(Enabled(window, IDC_RECOVER));  // b is still selected
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 0, -1);
  SendMessage(window, WM_COMMAND, Command(IDC_LIST), Notification(LBN_SELCHANGE));
  EXPECT_FALSE(Enabled(window, IDC_RECOVER));
  EXPECT_FALSE(Enabled(window, IDC_SET_DIR));

  // A refresh clears the selection again.
  Select({docs() + "a.txt"});
  SendMessage(window, WM_REFRESHLIST, 0, 0);
  EXPECT_EQ(SendDlgItemMessage(window, IDC_LIST, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_FALSE(Enabled(window, IDC_RECOVER));
}

TEST_F(MainWindowTest, AVanishedRecoverDirectoryAsksForANewOne) {
  Settings.VOKDirectory = home + "/vanished/";
  std::string fresh = home + "/tree/fresh";
  ASSERT_EQ(mkdir(fresh.c_str(), 0700), 0);
  WriteFile(fresh + "/kept.txt", "x");
  RecordOriginal("kept.txt", docs());
  std::shared_ptr<bool> wentOn = std::make_shared<bool>(false);
  scripts["OPTIONS"] = [&](HWND dialog) {
    EXPECT_EQ(Settings.VOKDirectory, WindowsDriveRoot);
    EXPECT_FALSE(Enabled(dialog, IDC_CANCEL));
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);  // refused: Cancel is disabled
    wentOn = IfStillOpen(dialog, [&, dialog] {
      BrowseTo(dialog, IDC_OPTIONS_DIRECTORY, fresh);
      SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
    });
  };
  OpenMainWindow();
  EXPECT_TRUE(*wentOn);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kMsgDirectoryVanished);
  EXPECT_EQ(boxes[0].caption, kCaptionVok);
  EXPECT_EQ(boxes[0].flags, MB_ICONINFORMATION);
  EXPECT_EQ(shown, std::vector<std::string>{"OPTIONS"});
  EXPECT_EQ(Settings.VOKDirectory, fresh + "/");
  EXPECT_EQ(IniValue(kSectionVok, "VOKDirectory"), fresh + "/");
  EXPECT_EQ(Items(window), std::vector<std::string>{docs() + "kept.txt"});
}

TEST_F(MainWindowTest, CancelledDialogsStillResetTheButtons) {
  AddRecoverable("a.txt", docs());
  OpenMainWindow();
  Select({docs() + "a.txt"});
  AddRecoverable("late.txt", docs());  // a refresh would list it
  scripts["OPTIONS"] = [](HWND dialog) { SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0); };
  scripts["VOKSETDIR"] = [](HWND dialog) { SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0); };
  for (int id : {IDC_OPTIONS, IDC_SET_DIR}) {
    SCOPED_TRACE(id);
    SetFocus(GetDlgItem(window, IDC_EMPTY));
    SendMessage(window, WM_COMMAND, Command(id), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_EXIT));
    EXPECT_EQ(Items(window).size(), 1u);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"OPTIONS", "VOKSETDIR"}));
  EXPECT_EQ(store_looks::OriginalOf("a.txt"), docs());
  EXPECT_EQ(IniValue(kSectionVok, "VOKDirectory"), "<none>");
}

// Another run drops, recovers or empties while the window is open: within a second the list
// shows it, and the selection, the current item and the focus stay for the items still there.
TEST_F(MainWindowTest, TheListFollowsChangesOnDiskKeepingTheUsersPlace) {
  AddRecoverable("a.txt", docs());
  AddRecoverable("b.txt", docs());
  AddRecoverable("c.txt", docs());
  OpenMainWindow();
  // Its own refreshes change nothing on disk: an idle window is not woken again and again.
  int followed = 0;
  AfterMainMessage = [&](HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_REFRESHLIST && wParam == kRefreshAfterChange) ++followed;
  };
  QTest::qWait(600);
  EXPECT_EQ(followed, 0);
  HWND list = GetDlgItem(window, IDC_LIST);
  SetFocus(list);
  Select({docs() + "b.txt", docs() + "c.txt"});
  SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(IndexOf(window, docs() + "c.txt")), 0);

  AddRecoverable("new.txt", docs());  // as a drop run writes it
  ASSERT_TRUE(QTest::qWaitFor([&] { return Items(window).size() == 4; }, 1000)) << "the drop was not shown";
  EXPECT_EQ(SelectedItems(), (std::vector<std::string>{docs() + "b.txt", docs() + "c.txt"}));
  EXPECT_EQ(ListBoxText(list, static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0))), docs() + "c.txt");
  EXPECT_EQ(GetFocus(), list);

  // c goes (recovered by another run): b stays selected, and Recover with it.
  ASSERT_EQ(unlink((recoverDir + "c.txt").c_str()), 0);
  ForgetOriginal("c.txt");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Items(window).size() == 3; }, 1000)) << "the recover was not shown";
  EXPECT_EQ(SelectedItems(), std::vector<std::string>{docs() + "b.txt"});
  EXPECT_TRUE(Enabled(window, IDC_RECOVER));
  EXPECT_EQ(GetFocus(), list);
  EXPECT_TRUE(boxes.empty());
  EXPECT_LE(followed, 4);  // one or two for each change, as it settles
}

// While a dialog is open the list stays as it was, since the dialog works on what it shows
// (Set Dir keeps the positions of the selected items): the change shows once it has ended.
TEST_F(MainWindowTest, AChangeOnDiskWaitsForTheDialogToEnd) {
  AddRecoverable("a.txt", docs());
  AddRecoverable("b.txt", docs());
  OpenMainWindow();
  Select({docs() + "b.txt"});
  std::vector<std::string> duringDialog;
  scripts["VOKSETDIR"] = [&](HWND dialog) {
    AddRecoverable("0first.txt", docs());  // sorts before the selected b.txt
    QTest::qWait(500);
    duringDialog = Items(window);
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
  };
  SendMessage(window, WM_COMMAND, Command(IDC_SET_DIR), 0);
  EXPECT_EQ(duringDialog, (std::vector<std::string>{docs() + "a.txt", docs() + "b.txt"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Items(window).size() == 3; }, 1000)) << "the drop was never shown";
}

TEST_F(MainWindowTest, HelpAndExit) {
  OpenMainWindow();
  SetFocus(GetDlgItem(window, IDC_OPTIONS));
  SendMessage(window, WM_COMMAND, Command(IDC_MAIN_HELP), 0);
  EXPECT_EQ(HelpPage(), "index.html");
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_EXIT));
  // Exit posts the close: the loop ends once the window is gone.
  SendMessage(window, WM_COMMAND, Command(IDC_EXIT), 0);
  EXPECT_EQ(RunMessageLoop(window), 0);
  window = nullptr;
  EXPECT_EQ(HelpPage(), "");
}

TEST_F(MainWindowTest, TheWindowOpensAtItsSavedPlace) {
  Settings.X = 123;
  Settings.Y = 77;
  OpenMainWindow();
  QWidget* widget = static_cast<QWidget*>(GuiModule()->WidgetOf(window));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->pos(), QPoint(123, 77));
  CloseMainWindow();
  EXPECT_EQ(IniValue(kSectionVok, "X"), "123");
  EXPECT_EQ(IniValue(kSectionVok, "Y"), "77");
}

TEST(WrapIntoScreen, MovesByWholeScreenSizes) {
  struct Case {
    int value, size, wrapped;
  };
  const Case kCases[] = {
      {700, 640, 60}, {1300, 640, 20}, {-20, 640, 620}, {640, 640, 0}, {-1, 480, 479},
      {0, 640, 0},    {639, 640, 639}, {100, 480, 100}, {-32768, 640, 512}, {32767, 640, 127},
      {55, 0, 55},  // no screen to measure: left alone rather than looping for ever
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WrapIntoScreen(c.value, c.size), c.wrapped) << c.value << " on " << c.size;
  }
}

TEST_F(MainWindowTest, AMovedWindowSavesItsPositionWrappedIntoTheScreen) {
  OpenMainWindow();
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(width, 100);
  ASSERT_GT(height, 100);
  SendMessage(window, WM_MOVE, 0, MAKELPARAM(static_cast<std::uint16_t>(width + 60), static_cast<std::uint16_t>(-1)));
  EXPECT_EQ(Settings.X, width + 60);
  EXPECT_EQ(Settings.Y, -1);
  CloseMainWindow();
  EXPECT_EQ(IniValue(kSectionVok, "X"), "60");
  EXPECT_EQ(IniValue(kSectionVok, "Y"), std::to_string(height - 1));
}

}  // namespace
