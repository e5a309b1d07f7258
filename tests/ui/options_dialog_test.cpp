// SPDX-License-Identifier: GPL-3.0-or-later
// The Options dialog over a fixture tree: enabling, browsing, the switches and Make Dir.
#include <algorithm>

#include "platform/text.h"
#include "resources/names.h"
#include "ui_fixture.h"

namespace {

// Drives the Options dialog against a small directory tree made for each test and checks what it
// shows, what OK stores and what Cancel leaves alone. A test hands its steps to RunOptions as a
// script, which runs while the dialog is open; results are checked both inside the script and
// after RunOptions returns. Settings and the main window are shared by all of these, so a test
// that needs other starting values sets them before it opens Options.
class OptionsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    tree = home + "/tree";
    // Parents come before children in this list, since mkdir makes one level only: "/a" must exist
    // before "/a/inner".
    for (const char* sub : {"/a", "/b", "/a/inner"}) ASSERT_EQ(mkdir((tree + sub).c_str(), 0700), 0);
    // The setting has to name an existing directory before the window opens. With a vanished one,
    // the main window puts up a message and opens Options by itself.
    Settings.VOKDirectory = tree + "/";
    OpenMainWindow();
  }

  // Opens Options as the Options button does and runs the script inside it.
  void RunOptions(DialogScript script) {
    scripts["OPTIONS"] = std::move(script);
    // SendMessage returns only after the command is handled, so the dialog is over by then and a
    // script may capture the caller's locals by reference.
    SendMessage(window, WM_COMMAND, Command(IDC_OPTIONS), 0);
  }

  std::string Shown(HWND dialog) { return GetDlgItemText(dialog, IDC_OPTIONS_DIRECTORY, 4096); }
  // LB_SETCURSEL moves the selection without notifying the parent, so the LBN_SELCHANGE that a
  // real click would cause is sent by hand.
  void SingleClick(HWND dialog, const std::string& entry) {
    SendDlgItemMessage(dialog, IDC_LIST, LB_SETCURSEL, IndexOf(dialog, entry), 0);
    SendMessage(dialog, WM_COMMAND, Command(IDC_LIST), Notification(LBN_SELCHANGE));
  }
  // The name under "/" that leads to the test's home: for "/tmp/x" the second slash is at 4, so
  // three characters from position 1 give "tmp".
  std::string FirstComponent() { return home.substr(1, home.find('/', 1) - 1); }

  // Kept without a trailing slash, as the dialog shows a directory; the stored setting has the
  // slash added, hence the tree + "/" in the comparisons.
  std::string tree;
};

TEST_F(OptionsTest, FirstUseAcceptsOnlyADirectoryOtherThanTheRoot) {
  Settings.VOKDirectory = WindowsDriveRoot;
  std::shared_ptr<bool> wentOn;
  RunOptions([&](HWND dialog) {
    EXPECT_EQ(Shown(dialog), "/");
    EXPECT_FALSE(Enabled(dialog, IDC_OK));
    EXPECT_FALSE(Enabled(dialog, IDC_CANCEL));
    // Directories are listed in square brackets, so the entry's text has to include them to be
    // found.
    DoubleClick(dialog, "[" + FirstComponent() + "]");
    EXPECT_TRUE(Enabled(dialog, IDC_OK));
    EXPECT_FALSE(Enabled(dialog, IDC_CANCEL));
    DoubleClick(dialog, "[..]");
    EXPECT_EQ(Shown(dialog), "/");
    EXPECT_FALSE(Enabled(dialog, IDC_OK));
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);  // refused while disabled
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
    // The dialog handle is captured by value because it is a parameter of the outer script and
    // would dangle if the continuation ran after that script returned. The flag, checked after the
    // run, proves that neither refused command closed the dialog.
    wentOn = IfStillOpen(dialog, [&, dialog] {
      EXPECT_EQ(Settings.VOKDirectory, WindowsDriveRoot);
      BrowseTo(dialog, IDC_OPTIONS_DIRECTORY, tree + "/a");
      EXPECT_TRUE(Enabled(dialog, IDC_OK));
      EXPECT_FALSE(Enabled(dialog, IDC_CANCEL));
      SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
    });
  });
  EXPECT_TRUE(*wentOn);
  EXPECT_EQ(Settings.VOKDirectory, tree + "/a/");
  EXPECT_EQ(IniValue(kSectionVok, "VOKDirectory"), tree + "/a/");
  // The window's label must follow the new setting too, not just the settings record and the file.
  EXPECT_NE(GetDlgItemText(window, IDC_DIRECTORY_LABEL, 4096).find(tree + "/a"), std::string::npos);
}

TEST_F(OptionsTest, ASingleClickChangesNeitherTheDirectoryNorTheEnabling) {
  RunOptions([&](HWND dialog) {
    EXPECT_EQ(Shown(dialog), tree);
    EXPECT_TRUE(Enabled(dialog, IDC_OK));
    EXPECT_TRUE(Enabled(dialog, IDC_CANCEL));
    // Both directions are tried: at "/" a click on an acceptable directory must not enable OK, and
    // in the tree a click on "[a]" must not change what OK will store.
    BrowseTo(dialog, IDC_OPTIONS_DIRECTORY, "/");
    SingleClick(dialog, "[" + FirstComponent() + "]");
    EXPECT_EQ(Shown(dialog), "/");
    EXPECT_FALSE(Enabled(dialog, IDC_OK));
    BrowseTo(dialog, IDC_OPTIONS_DIRECTORY, tree);
    SingleClick(dialog, "[a]");
    EXPECT_EQ(Shown(dialog), tree);
    EXPECT_TRUE(Enabled(dialog, IDC_OK));
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  });
  EXPECT_EQ(Settings.VOKDirectory, tree + "/");  // the directory shown, not the one clicked
}

TEST_F(OptionsTest, TheSwitchesAreShownAndStored) {
  Settings.SafeDelete = 0;
  Settings.WarnDelete = 1;
  Settings.WarnRecover = 5;  // hand-edited: neither button
  Settings.WarnEmpty = 0;
  RunOptions([&](HWND dialog) {
    struct Check {
      int id;
      unsigned checked;
    };
    const Check kChecks[] = {{IDC_DELETE, 1},          {IDC_RECOVERABLE, 0},     {IDC_WARN_DELETE_OFF, 0},
                             {IDC_WARN_DELETE_ON, 1},  {IDC_WARN_RECOVER_OFF, 0}, {IDC_WARN_RECOVER_ON, 0},
                             {IDC_WARN_EMPTY_OFF, 1},  {IDC_WARN_EMPTY_ON, 0}};
    for (const Check& c : kChecks) EXPECT_EQ(IsDlgButtonChecked(dialog, c.id), c.checked) << c.id;
    SendDlgItemMessage(dialog, IDC_WARN_EMPTY_ON, BM_CLICK, 0, 0);
    // The two buttons form a radio group, so checking On has to clear Off.
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_WARN_EMPTY_OFF), 0u);
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  });
  EXPECT_EQ(Settings.SafeDelete, 0);
  EXPECT_EQ(Settings.WarnDelete, 1);
  // With neither button of the pair checked, OK stores 0: the 5 is not carried through.
  EXPECT_EQ(Settings.WarnRecover, 0);
  EXPECT_EQ(Settings.WarnEmpty, 1);
  EXPECT_EQ(IniValue(kSectionVok, "SafeDelete"), "0");
  EXPECT_EQ(IniValue(kSectionVok, "WarnDelete"), "1");
  EXPECT_EQ(IniValue(kSectionVok, "WarnRecover"), "0");
  EXPECT_EQ(IniValue(kSectionVok, "WarnEmpty"), "1");
  EXPECT_EQ(IniValue(kSectionVok, "VOKDirectory"), tree + "/");
}

TEST_F(OptionsTest, CancelKeepsSettingsAndTheFile) {
  Settings.WarnEmpty = 0;
  RunOptions([&](HWND dialog) {
    SendDlgItemMessage(dialog, IDC_WARN_EMPTY_ON, BM_CLICK, 0, 0);
    DoubleClick(dialog, "[a]");
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
  });
  EXPECT_EQ(Settings.WarnEmpty, 0);
  EXPECT_EQ(Settings.VOKDirectory, tree + "/");
  // Nothing before this point writes VOK.INI, so its absence shows that Cancel saved nothing.
  EXPECT_FALSE(Exists(home + "/config/vok/VOK.INI"));
}

TEST_F(OptionsTest, MakeDirCreatesInsideTheDirectoryShownOrRefuses) {
  struct Case {
    const char* name;
    bool cancel;
    const char* clickFirst;  // an entry single-clicked before Make Dir, or nullptr
    const char* entered;     // the directory entered, relative to tree; nullptr: refused
  };
  // Refused are an existing name, an empty one, a missing parent and paths that leave the
  // directory shown: "a/../../escape" goes into a, back to the tree, then up to home. "new2" is
  // made beside the clicked "[b]", not inside it.
  const Case kCases[] = {
      {"never", true, nullptr, nullptr},  {"new", false, nullptr, "/new"},
      {"new2", false, "[b]", "/new2"},    {"a/deep", false, nullptr, "/a/deep"},
      {"a", false, nullptr, nullptr},     {"", false, nullptr, nullptr},
      {"../escape", false, nullptr, nullptr}, {"a/../../escape", false, nullptr, nullptr},
      {"missing/sub", false, nullptr, nullptr},
  };
  const std::string absolute = home + "/absolute";
  // Copied into a vector so that the absolute path, known only at run time, can join the table.
  // The case keeps a bare pointer into the string, which must therefore outlive the loop
  // unchanged.
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  cases.push_back({absolute.c_str(), false, nullptr, nullptr});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\"");
    boxes.clear();
    scripts["MAKEDIR"] = [&](HWND dialog) {
      EXPECT_EQ(GetDlgItemText(dialog, IDC_NEW_NAME, 4096), "");
      SetDlgItemText(dialog, IDC_NEW_NAME, c.name);
      SendMessage(dialog, WM_COMMAND, Command(c.cancel ? IDC_CANCEL : IDC_OK), 0);
    };
    RunOptions([&](HWND dialog) {
      if (c.clickFirst) SingleClick(dialog, c.clickFirst);
      SendMessage(dialog, WM_COMMAND, Command(IDC_MAKE_DIR), 0);
      EXPECT_EQ(Shown(dialog), c.entered ? tree + c.entered : tree);
      if (c.entered) {
        EXPECT_TRUE(Exists(tree + c.entered));
        struct stat made {};
        ASSERT_EQ(stat((tree + c.entered).c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 0777, 0700u) << "a new directory is private, as trash folders are";
        EXPECT_TRUE(Enabled(dialog, IDC_OK));
        std::vector<std::string> items = Items(dialog);
        // The list must now be that of the new directory: it has a way up, and the tree's own
        // "[a]" is gone from it.
        EXPECT_EQ(std::count(items.begin(), items.end(), "[..]"), 1);
        EXPECT_EQ(std::count(items.begin(), items.end(), "[a]"), 0);
      }
      // Cancel keeps the setting at the tree, so the next case starts there again, although
      // directories already made stay on disk.
      SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
    });
    if (c.entered || c.cancel) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, FormatText(kFmtCannotCreateDirectory, c.name));
      EXPECT_EQ(boxes[0].caption, kCaptionVok);
      EXPECT_EQ(boxes[0].flags, MB_ICONEXCLAMATION);
      EXPECT_EQ(boxes[0].owner, window);
    }
  }
  EXPECT_FALSE(Exists(tree + "/never"));
  EXPECT_FALSE(Exists(home + "/escape"));
  EXPECT_FALSE(Exists(absolute));
}

// OK on a directory that can never be the recover directory says why and keeps the dialog
// open: a click on a folder and Enter must not make the home directory the wastebasket.
TEST_F(OptionsTest, OkRefusesADirectoryThatCanNeverHoldRecoverableFiles) {
  const char* oldHome = getenv("HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  ASSERT_EQ(mkdir((home + "/config/vok").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((tree + "/shared").c_str(), 0700), 0);
  // mkdir's mode is cut by the umask (0770 under 022 becomes 0750), so chmod sets the exact bits
  // the case depends on.
  ASSERT_EQ(chmod((tree + "/shared").c_str(), 0770), 0);
  ASSERT_EQ(mkdir((tree + "/readable").c_str(), 0755), 0);
  ASSERT_EQ(chmod((tree + "/readable").c_str(), 0755), 0);
  struct Case {
    std::string directory;
    const char* format;
  };
  const Case kCases[] = {
      {home, kFmtHoldsHome},
      {"/", kFmtHoldsHome},
      {home + "/config/vok", kFmtVoksOwnDirectory},
      {tree + "/shared", kFmtOthersMayWrite},
      {tree + "/readable", kFmtOthersMayLook},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directory);
    boxes.clear();
    std::shared_ptr<bool> stillOpen;
    // Each refusal must leave the dialog open, so Cancel is sent from the continuation, and the
    // setting must still be the tree.
    RunOptions([&](HWND dialog) {
      BrowseTo(dialog, IDC_OPTIONS_DIRECTORY, c.directory);
      ASSERT_EQ(Shown(dialog), c.directory);
      SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);  // at "/" OK is disabled: not taken
      stillOpen = IfStillOpen(dialog, [dialog] { SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0); });
    });
    EXPECT_TRUE(*stillOpen);
    EXPECT_EQ(Settings.VOKDirectory, tree + "/");
    if (c.directory != "/") {
      ASSERT_EQ(boxes.size(), 1u);
      std::string shown = c.directory;
      // Every %s of the reason is the directory.
      std::string expected(std::snprintf(nullptr, 0, c.format, shown.c_str(), shown.c_str()), '\0');
      std::snprintf(expected.data(), expected.size() + 1, c.format, shown.c_str(), shown.c_str());
      EXPECT_EQ(boxes[0].text, expected);
    }
  }
  EXPECT_EQ(IniValue(kSectionVok, "VOKDirectory"), "<none>");  // nothing was saved
  // A HOME that was not set is removed again, since an empty value is not the same as none.
  if (oldHome != nullptr) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

TEST_F(OptionsTest, AboutAndHelpLeaveTheDialogAsItWas) {
  scripts["VOKABOUT"] = [](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  };
  RunOptions([&](HWND dialog) {
    DoubleClick(dialog, "[a]");
    // About comes both before and after Help, so each is seen to keep the browsed directory and
    // the buttons, and the last OK still stores "/a".
    for (int id : {IDC_ABOUT, IDC_HELP, IDC_ABOUT}) {
      SendMessage(dialog, WM_COMMAND, Command(id), 0);
      if (id == IDC_HELP) {
        EXPECT_EQ(HelpPage(), "options.html");
      }
      EXPECT_EQ(Shown(dialog), tree + "/a");
      EXPECT_TRUE(Enabled(dialog, IDC_OK));
      EXPECT_TRUE(Enabled(dialog, IDC_CANCEL));
    }
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"OPTIONS", "VOKABOUT", "VOKABOUT"}));
  EXPECT_EQ(Settings.VOKDirectory, tree + "/a/");
}

// With its directory gone the dialog shows an empty path and OK does nothing, while Cancel still
// closes it and keeps the old setting.
TEST_F(OptionsTest, NothingShownRefusesOk) {
  // The recover directory went away after the window's last refresh.
  ASSERT_EQ(rename(tree.c_str(), (home + "/moved").c_str()), 0);
  std::shared_ptr<bool> wentOn;
  RunOptions([&](HWND dialog) {
    EXPECT_EQ(Shown(dialog), "");
    EXPECT_FALSE(Enabled(dialog, IDC_OK));
    SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
    wentOn = IfStillOpen(dialog, [dialog] { SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0); });
  });
  EXPECT_TRUE(*wentOn);
  EXPECT_EQ(Settings.VOKDirectory, tree + "/");
  EXPECT_FALSE(Exists(home + "/config/vok/VOK.INI"));
}

}  // namespace
