// SPDX-License-Identifier: GPL-3.0-or-later
// The Set Recover Directory dialog over the main window's selection.
#include <cstdio>

#include "tests/support/store_looks.h"
#include "ui_fixture.h"

namespace {

// Checks how the Set Dir dialog changes the recorded original directory of the selected files.
// RunSetDir selects items, stores a script and sends the command; the fixture runs the script once
// the modal dialog is shown, and the call returns after the dialog has ended. A script therefore
// has to finish with OK or Cancel, and the index and the list are checked afterwards.
class SetDirTest : public UiTest {
 protected:
  void SetUp() override {
    // The base part creates home and its tree folder, which the mkdir below needs.
    UiTest::SetUp();
    docs = home + "/docs/";
    mixed = home + "/tree/Mixed/";
    ASSERT_EQ(mkdir(mixed.c_str(), 0700), 0);
  }

  // Selects the items and presses Set Dir, running the script inside the dialog.
  void RunSetDir(const std::vector<std::string>& selected, DialogScript script) {
    // An empty list adds nothing and keeps an earlier selection, but still sends the selection
    // notification.
    Select(selected);
    // The key has to match the dialog's template name; without a script the fixture records a
    // failure and ends the dialog.
    scripts["VOKSETDIR"] = std::move(script);
    SendMessage(window, WM_COMMAND, Command(IDC_SET_DIR), 0);
  }

  std::string Names(HWND dialog) { return GetDlgItemText(dialog, IDC_NAMES, 4096); }
  std::string Shown(HWND dialog) { return GetDlgItemText(dialog, IDC_NEW_DIRECTORY, 4096); }

  // Both end in "/", as the index records them, while the dialog shows a directory without it.
  std::string docs, mixed;
};

TEST_F(SetDirTest, OneFileStartsInItsDirectoryAndTakesTheOneBrowsedTo) {
  AddRecoverable("REPORT.TXT", docs);
  OpenMainWindow();
  // Capturing by reference works because the script runs before RunSetDir returns.
  RunSetDir({docs + "REPORT.TXT"}, [&](HWND dialog) {
    EXPECT_EQ(Names(dialog), "REPORT.TXT ");
    EXPECT_EQ(Shown(dialog), home + "/docs");
    SendDlgItemMessage(dialog, IDC_LIST, LB_SETCURSEL, IndexOf(dialog, "[..]"), 0);
    SendMessage(dialog, WM_COMMAND, Command(IDC_LIST), Notification(LBN_SELCHANGE));
    EXPECT_EQ(Shown(dialog), home + "/docs");  // a single click browses nowhere
    // Each double click is looked up in the list as it then stands, so the steps must follow the
    // path: up from docs to home, then down through tree to Mixed.
    DoubleClick(dialog, "[..]");
    DoubleClick(dialog, "[tree]");
    DoubleClick(dialog, "[Mixed]");
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  });
  EXPECT_EQ(store_looks::OriginalOf("REPORT.TXT"), mixed);  // letter case kept
  EXPECT_EQ(Items(window), std::vector<std::string>{mixed + "REPORT.TXT"});
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_EXIT));
}

TEST_F(SetDirTest, OkWithoutBrowsingGivesEveryFileTheLastOnesDirectory) {
  AddRecoverable("x.txt", docs);
  AddRecoverable("y.txt", mixed);
  AddRecoverable("z.txt", docs);  // not selected: keeps its directory
  OpenMainWindow();
  RunSetDir({docs + "x.txt", mixed + "y.txt"}, [&](HWND dialog) {
    EXPECT_EQ(Names(dialog), "x.txt y.txt ");
    EXPECT_EQ(Shown(dialog), home + "/tree/Mixed");  // the last item in list order
    // Nothing was browsed, yet OK records the shown directory for both files, so x.txt changes
    // from docs to Mixed.
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  });
  EXPECT_EQ(store_looks::OriginalOf("x.txt"), mixed);
  EXPECT_EQ(store_looks::OriginalOf("y.txt"), mixed);
  EXPECT_EQ(store_looks::OriginalOf("z.txt"), docs);
}

// A folder is named with its "/", as the main list shows it.
TEST_F(SetDirTest, AFolderIsNamedAsTheMainListShowsIt) {
  mkdir((recoverDir + "Photos").c_str(), 0700);
  // AddRecoverable would write a file, so the folder's entry is recorded directly.
  RecordOriginal("Photos", docs);
  AddRecoverable("x.txt", docs);
  OpenMainWindow();
  RunSetDir({docs + "Photos/"}, [&](HWND dialog) {
    EXPECT_EQ(Names(dialog), "Photos/ ");
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
  });
}

TEST_F(SetDirTest, TheNamesTextStopsGrowingWithDots) {
  char name[32];
  std::vector<std::string> selected;
  for (int i = 0; i < 40; ++i) {
    std::snprintf(name, sizeof name, "file-%02d.txt", i);
    AddRecoverable(name, docs);
    selected.push_back(docs + name);
  }
  OpenMainWindow();
  RunSetDir(selected, [&](HWND dialog) {
    std::string names = Names(dialog);
    // Each name takes 12 characters with its space, so six take 72 and the dots make 75. A seventh
    // name would make 84, over the limit of 76 checked below.
    EXPECT_EQ(names, "file-00.txt file-01.txt file-02.txt file-03.txt file-04.txt file-05.txt ...");
    EXPECT_LE(names.size(), 76u);
    DoubleClick(dialog, "[..]");
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  });
  // All 40 files get the new directory, including the 34 whose names were not shown. Cutting off
  // the docs prefix leaves the file name.
  for (const std::string& text : selected) {
    EXPECT_EQ(store_looks::OriginalOf(text.substr(docs.size())), home + "/");
  }
}

TEST_F(SetDirTest, CancelRecordsNothing) {
  AddRecoverable("a.txt", docs);
  OpenMainWindow();
  RunSetDir({docs + "a.txt"}, [&](HWND dialog) {
    // Browsing first makes the shown directory differ from the recorded one, so Cancel has
    // something to discard.
    DoubleClick(dialog, "[..]");
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
  });
  EXPECT_EQ(store_looks::OriginalOf("a.txt"), docs);
  EXPECT_EQ(SendDlgItemMessage(window, IDC_LIST, LB_GETSELCOUNT, 0, 0), 1);  // no refresh
}

TEST_F(SetDirTest, ADirectoryThatCannotBeListedStartsAtTheRoot) {
  struct Case {
    std::string original;  // as recorded: gone, or empty (the display text is the bare name)
  };
  const Case kCases[] = {{home + "/vanished/"}, {""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE("original \"" + c.original + "\"");
    // The first pass leaves docs recorded for this name, so the entry is recorded anew for each
    // case.
    AddRecoverable("old.txt", c.original);
    OpenMainWindow();
    RunSetDir({c.original + "old.txt"}, [&](HWND dialog) {
      EXPECT_EQ(Shown(dialog), "/");
      // The dialog is already at the root, so this only walks down, one double click for each
      // folder in the path.
      BrowseTo(dialog, IDC_NEW_DIRECTORY, home + "/docs");
      SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
    });
    EXPECT_EQ(store_looks::OriginalOf("old.txt"), docs);
    CloseMainWindow();
  }
}

// The selection has no fixed size: the 513th file gets the new directory as the first does.
TEST_F(SetDirTest, EverySelectedFileIsGivenTheNewDirectory) {
  char name[32];
  for (int i = 0; i < 600; ++i) {
    std::snprintf(name, sizeof name, "f%03d", i);
    AddRecoverable(name, docs);
  }
  OpenMainWindow();
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
  // Everything is already selected, so no items are named here.
  RunSetDir({}, [&](HWND dialog) {
    DoubleClick(dialog, "[..]");
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  });
  EXPECT_EQ(store_looks::OriginalOf("f000"), home + "/");
  // Counting from f000, this is the 513th file.
  EXPECT_EQ(store_looks::OriginalOf("f512"), home + "/");
  EXPECT_EQ(store_looks::OriginalOf("f599"), home + "/");
}

}  // namespace
