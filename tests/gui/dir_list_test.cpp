// SPDX-License-Identifier: GPL-3.0-or-later
// Directory browsing over a fixture tree: what DlgDirList lists and shows, what DlgDirSelect gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QListView>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "gui_support.h"
#include "platform/window.h"
#include "resources/ids.h"

namespace {

namespace fs = std::filesystem;

// What List asks for unless a test says otherwise. DDL_EXCLUSIVE keeps plain files out, so a
// default listing holds bracketed entries only: directories first, then drives.
constexpr unsigned kDirectoriesAndDrives = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

// Each test gets its own temporary tree and a fresh OPTIONS dialog whose messages go to
// RecordingProc. List fills the list box and the directory label, and Items, Directories and Shown
// read them back through the control calls, so the tests see what the dialog holds. The dialog
// stays unshown unless a test shows it, which those sending mouse or key events do first.
class DirListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecording();
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vok-dirlist-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // create_directory makes only the last component of a path, so "alpha" has to come before
    // "alpha/inner".
    for (const char* dir : {"alpha", "beta", ".hidden", "alpha/inner"}) fs::create_directory(root_ + "/" + dir);
    std::ofstream(root_ + "/file.txt") << "x";
    dialog_ = CtlCreateDialog(nullptr, "OPTIONS", nullptr, RecordingProc);
    ASSERT_NE(dialog_, nullptr);
    list_ = GetDlgItem(dialog_, IDC_LIST);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    fs::remove_all(root_);
    ResetRecording();
    Pump();
  }
  int List(const std::string& pathSpec, unsigned type = kDirectoriesAndDrives) {
    return DlgDirList(dialog_, pathSpec, IDC_LIST, IDC_OPTIONS_DIRECTORY, type);
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    LRESULT n = SendMessage(list_, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) items.push_back(ListBoxText(list_, i));
    return items;
  }
  // The entries before the drives.
  std::vector<std::string> Directories() {
    std::vector<std::string> items = Items();
    // rfind with position 0 matches a prefix only. With "[..]", "[alpha]", "[-/-]" the search
    // stops at the third entry and the first two are returned; with no drive present the whole
    // list is. Fixture directories must therefore not start with a dash.
    auto drive = std::find_if(items.begin(), items.end(), [](const std::string& s) { return s.rfind("[-", 0) == 0; });
    return {items.begin(), drive};
  }
  std::string Shown() { return GetDlgItemText(dialog_, IDC_OPTIONS_DIRECTORY, 4096); }
  int IndexOf(const std::string& text) {
    std::vector<std::string> items = Items();
    auto it = std::find(items.begin(), items.end(), text);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
  }
  // Selects by the entry's full text, brackets included. An absent entry gives -1, which clears
  // the selection, so DlgDirSelect returns false and the caller's ASSERT_TRUE reports it.
  bool Select(const std::string& text, std::string* selection) {
    SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(IndexOf(text)), 0);
    return DlgDirSelect(dialog_, selection, IDC_LIST);
  }

  std::string root_;
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(DirListTest, ListsSubdirectoriesWithoutHiddenOnesThenTheDrives) {
  ASSERT_NE(List(root_ + "/*.*"), 0);
  EXPECT_EQ(Directories(), (std::vector<std::string>{"[..]", "[alpha]", "[beta]"}));
  EXPECT_EQ(Shown(), root_);
  std::vector<std::string> items = Items();
  // Drives are looked up one at a time because the full set depends on the machine, for instance
  // on its home directory.
  EXPECT_NE(std::find(items.begin(), items.end(), "[-/-]"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "file.txt"), items.end());  // exclusive: no files

  ASSERT_NE(List(root_ + "/*.*", DDL_DIRECTORY), 0);  // not exclusive: the files as well, no drives
  EXPECT_EQ(Items(), (std::vector<std::string>{"[..]", "[alpha]", "[beta]", "file.txt"}));
  ASSERT_NE(List(root_ + "/*.*", DDL_DIRECTORY | DDL_HIDDEN), 0);
  // The order agrees with byte order: '.' comes before 'h' and 'a', and '[' before the 'f' of the
  // file.
  EXPECT_EQ(Items(), (std::vector<std::string>{"[..]", "[.hidden]", "[alpha]", "[beta]", "file.txt"}));
}

TEST_F(DirListTest, TheRootHasNoParentEntry) {
  // This lists the machine's real root, so only entries that can be relied on are checked; /tmp
  // must exist since the fixture lives there.
  ASSERT_NE(List("/*.*"), 0);
  EXPECT_EQ(Shown(), "/");
  std::vector<std::string> dirs = Directories();
  EXPECT_EQ(std::find(dirs.begin(), dirs.end(), "[..]"), dirs.end());
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[tmp]"), dirs.end());
}

TEST_F(DirListTest, RelativePathsGoFromTheDirectoryShownAndTheWorkingDirectoryStays) {
  const fs::path before = fs::current_path();
  ASSERT_NE(List(root_ + "/*.*"), 0);
  ASSERT_NE(List("alpha/*.*"), 0);
  EXPECT_EQ(Shown(), root_ + "/alpha");
  EXPECT_EQ(Directories(), (std::vector<std::string>{"[..]", "[inner]"}));
  // Resolved from root_/alpha, the directory shown by now, so ".." leads to root_ and then into
  // beta.
  ASSERT_NE(List("../beta/*.*"), 0);
  EXPECT_EQ(Shown(), root_ + "/beta");
  ASSERT_NE(List("../*.*"), 0);
  EXPECT_EQ(Shown(), root_);
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(DirListTest, AMissingDirectoryFailsAndLeavesListAndLabelAlone) {
  ASSERT_NE(List(root_ + "/*.*"), 0);
  std::vector<std::string> before = Items();
  EXPECT_EQ(List(root_ + "/nothing/*.*"), 0);
  // The second way to fail: the path exists but is a file, not a directory.
  EXPECT_EQ(List(root_ + "/file.txt/*.*"), 0);
  EXPECT_EQ(Items(), before);
  EXPECT_EQ(Shown(), root_);
  ASSERT_NE(List("alpha/*.*"), 0);  // and the directory shown is still the one relative paths start from
  EXPECT_EQ(Shown(), root_ + "/alpha");
}

TEST_F(DirListTest, WithoutAListItOnlyShowsTheDirectoryAndTellsWhetherItExists) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  HWND list = GetDlgItem(window, IDC_LIST);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/kept"));
  // A list id of 0 means no list is to be filled. The "/kept" entry shows that the window's own
  // list box is left alone even though it has the usual id.
  EXPECT_NE(DlgDirList(window, root_ + "/*.*", 0, IDC_DIRECTORY_LABEL, 0), 0);
  EXPECT_EQ(GetDlgItemText(window, IDC_DIRECTORY_LABEL, 4096), root_);
  EXPECT_EQ(DlgDirList(window, root_ + "/gone/*.*", 0, IDC_DIRECTORY_LABEL, 0), 0);
  EXPECT_EQ(GetDlgItemText(window, IDC_DIRECTORY_LABEL, 4096), root_);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
  DestroyWindow(window);
}

TEST_F(DirListTest, SelectGivesASubdirectoryTheParentOrADrivePath) {
  const std::string longest(255, 'n');  // the longest name there is: its selection is 256 bytes
  fs::create_directory(root_ + "/" + longest);
  ASSERT_NE(List(root_ + "/*.*"), 0);
  std::string selection = "unchanged";
  // Index -1 clears the selection. With nothing selected, DlgDirSelect returns false and must not
  // touch the string.
  SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_FALSE(DlgDirSelect(dialog_, &selection, IDC_LIST));
  EXPECT_EQ(selection, "unchanged");

  struct Case {
    std::string entry;
    std::string selection;
  };
  const Case cases[] = {{"[alpha]", "alpha/"}, {"[..]", "../"}, {"[-/-]", "/"}, {"[" + longest + "]", longest + "/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(Select(c.entry, &selection));
    EXPECT_EQ(selection, c.selection);
  }
  // What Select gives lists the place it names.
  ASSERT_TRUE(Select("[alpha]", &selection));
  ASSERT_NE(List(selection + "*.*"), 0);
  EXPECT_EQ(Shown(), root_ + "/alpha");
  ASSERT_TRUE(Select("[-/-]", &selection));
  ASSERT_NE(List(selection + "*.*"), 0);
  EXPECT_EQ(Shown(), "/");
}

// A double click that refills the very list it came from, as the directory dialogs do.
TEST_F(DirListTest, ADoubleClickCanRelistTheListItCameFrom) {
  ASSERT_NE(List(root_ + "/*.*"), 0);
  ShowWindow(dialog_, SW_SHOWNORMAL);
  // The handler relists from within the notification. Nothing pumps events before the checks
  // below, so the new listing has to be in place by the time mouseDClick returns.
  Answer = [this](HWND, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    std::string entry;
    if (m == WM_COMMAND && (wp & 0xFFFF) == IDC_LIST && HIWORD(lp) == LBN_DBLCLK && DlgDirSelect(dialog_, &entry, IDC_LIST)) {
      List(entry + "*.*");
    }
    return 0;
  };
  auto* view = static_cast<QListView*>(Widget(list_));
  QPoint at = view->visualRect(view->model()->index(IndexOf("[alpha]"), 0)).center();
  // The single click comes first, as in a real double click, and selects the entry that
  // DlgDirSelect then reads.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Shown(), root_ + "/alpha");
  EXPECT_EQ(Directories(), (std::vector<std::string>{"[..]", "[inner]"}));
}

// Enter on a highlighted entry opens it, as a double click does; anywhere else it presses the
// default button. Otherwise a click on a folder and Enter would choose the folder shown.
TEST_F(DirListTest, EnterOnAHighlightedEntryOpensItAndElsewherePressesTheDefaultButton) {
  ASSERT_NE(List(root_ + "/*.*"), 0);
  ShowWindow(dialog_, SW_SHOWNORMAL);
  using Command = std::pair<WPARAM, UINT>;  // id and notification
  struct Case {
    const char* highlighted;  // nullptr: nothing
    int keyTo;
    Command command;
  };
  // No Answer is installed here, so a notification does not relist, and the one listing above
  // serves all the cases.
  const Case cases[] = {
      {"[alpha]", IDC_LIST, {IDC_LIST, LBN_DBLCLK}},
      {"[..]", IDC_LIST, {IDC_LIST, LBN_DBLCLK}},
      {"[-/-]", IDC_LIST, {IDC_LIST, LBN_DBLCLK}},
      {nullptr, IDC_LIST, {IDC_OK, 0}},
      {"[alpha]", IDC_RECOVERABLE, {IDC_OK, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.highlighted ? c.highlighted : "nothing") + " " + std::to_string(c.keyTo));
    SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(c.highlighted ? IndexOf(c.highlighted) : -1), 0);
    // Cleared after the selection is set, so that only what the key press causes is compared.
    Recorded().clear();
    QTest::keyClick(Widget(GetDlgItem(dialog_, c.keyTo)), Qt::Key_Return);
    std::vector<Command> commands;
    for (const Message& m : RecordedOf(WM_COMMAND)) commands.push_back({m.wParam & 0xFFFF, HIWORD(m.lParam)});
    // Comparing whole vectors also demands exactly one command: opening an entry must not press
    // the default button too.
    EXPECT_EQ(commands, std::vector<Command>{c.command});
  }
}

TEST_F(DirListTest, TheHomeDirectoryIsADrive) {
  const char* home = std::getenv("HOME");
  // A home of "/" is skipped as well, since it is the same place as the root drive.
  if (home == nullptr || !fs::is_directory(home) || std::string(home) == "/") GTEST_SKIP() << "no home directory";
  ASSERT_NE(List(root_ + "/*.*"), 0);
  std::string selection;
  ASSERT_TRUE(Select("[-~-]", &selection));
  // lexically_normal keeps a trailing slash, so one is added only where HOME has none:
  // "/home/user" and "/home/user/" both give "/home/user/".
  EXPECT_EQ(selection, fs::path(home).lexically_normal().string() + (std::string(home).back() == '/' ? "" : "/"));
}

// The desktop's Trash is a drive, offered before it exists; opening it makes the home trash as
// the Trash specification has it: Trash/ with files/ and info/, each private.
TEST_F(DirListTest, TheDesktopsTrashIsADriveMadeWhenFirstOpened) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because a later setenv may invalidate the pointer getenv returned; old itself is
  // afterwards only compared with null.
  const std::string saved = old ? old : "";
  const std::string data = root_ + "/data";
  // Points the home trash into the fixture tree, so the user's own Trash is not touched and
  // TearDown removes what is made.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  ASSERT_NE(List(root_ + "/*.*"), 0);
  std::string selection;
  ASSERT_TRUE(Select("[-Trash-]", &selection));
  EXPECT_EQ(selection, data + "/Trash/files/");
  EXPECT_FALSE(fs::exists(data + "/Trash"));  // listing it made nothing
  ASSERT_NE(List(selection + "*.*"), 0);
  EXPECT_EQ(Shown(), data + "/Trash/files");
  for (const char* sub : {"/Trash", "/Trash/files", "/Trash/info"}) {
    EXPECT_TRUE(fs::is_directory(data + sub)) << sub;
    // owner_all is mode 0700, and the exact comparison fails if group or others have any access.
    EXPECT_EQ(fs::status(data + sub).permissions(), fs::perms::owner_all) << sub;
  }
  // The environment is shared by the whole process, so it is put back for later tests; a variable
  // that was unset is unset again, not left empty.
  if (old != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace
