// SPDX-License-Identifier: GPL-3.0-or-later
// Folders through the whole program: dropped on vok, listed, recovered and emptied by the main
// window, on one file system and across two; the folders a drop never takes; and what an
// ordinary user's drop does with a file inside that it cannot read.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "tests/support/file_trees.h"
#include "ui/main_window.h"
#include "tests/support/vok_process.h"
#include "tests/support/root_powers.h"

namespace {

namespace fs = std::filesystem;
using file_trees::Fingerprint;
using file_trees::HiddenOfVok;
using vok_test::ReadWholeFile;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;

// The text a message box leaves on standard error when vok runs without a window: caption, colon,
// text, newline. The refusal tests compare the whole of standard error with it, so one extra line
// there fails them.
std::string Box(const std::string& text) { return std::string(kCaptionVok) + ": " + text + "\n"; }
std::string Formatted(const char* format, const std::string& name) { return FormatText(format, name.c_str()); }

// A run that could not even make its pipes returns this empty, just as a run with an empty list
// does; a child that fails later is told apart by the expectation near the end of
// RunWindowCommand.
struct WindowResult {
  std::vector<std::string> items;  // the list as the command left it
  std::string boxes;               // "caption: text" a line, each answered Yes
};

// The main window of a window run on the tree, made in a child process off screen: between
// runs here once the window has made its list, then the command ("refresh", "recover" or
// "empty", with every item selected) is sent as its button sends it.
WindowResult RunWindowCommand(const Tree& tree, const std::string& command, const std::function<void()>& between = {}) {
  // The child works on its own copy of memory after fork, so its findings come back through two
  // files. They are removed first because a test runs several commands on one tree and must not
  // read the results of the run before.
  const std::string itemsPath = tree.root + "/window-items", boxesPath = tree.root + "/window-boxes";
  unlink(itemsPath.c_str());
  unlink(boxesPath.c_str());
  // "made" carries one byte from child to parent once the window stands; "go" carries one byte
  // back once "between" has run.
  int made[2], go[2];
  if (pipe(made) != 0 || pipe(go) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    // The 0 lets a platform already chosen in the environment stand; the 1 in the next three lines
    // forces the tree's own directories, so the child works on the tree's settings.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_CONFIG_HOME", tree.config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", tree.runtime.c_str(), 1);
    setenv("HOME", tree.root.c_str(), 1);
    SetGuiModulePath(VOK_GUI_MODULE);
    // Each early way out has its own exit code, 3 to 6, which tells how far the child came. The
    // parent prints the raw wait status, so on Linux code 4 shows as 1024 (4 * 256). _exit also
    // keeps the child from running the test program's exit handlers.
    if (GuiModule() == nullptr) _exit(3);
    LoadSettings();
    WorkOutDriveRoots();
    // Boxes are added to what the file already holds, so several boxes in one run keep their
    // order. A box without Yes and No is answered OK.
    SetMessageBoxAnswerer([&](HWND, const std::string& text, const std::string& caption, unsigned flags) {
      WriteWholeFile(boxesPath, ReadWholeFile(boxesPath) + caption + ": " + text + "\n");
      return (flags & MB_YESNO) ? IDYES : IDOK;
    });
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = VOKDLGPROC;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.lpszClassName = kMainClass;
    if (!RegisterClass(&windowClass)) _exit(4);
    HWND window = CtlCreateDialog(nullptr, Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
    if (window == nullptr) _exit(5);
    Run.mainWindow = window;
    ShowWindow(window, SW_SHOWNORMAL);
    char byte = 'm';
    // The child stops here until the parent answers, so whatever "between" does falls after the
    // window was made and before the refresh below.
    if (write(made[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(6);
    SendMessage(window, WM_REFRESHLIST, 0, 0);
    // An index of -1 applies the selection to the whole list, so the commands below act on every
    // item the refresh found.
    SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
    if (command == "recover") SendMessage(window, WM_COMMAND, IDC_RECOVER, 0);
    if (command == "empty") SendMessage(window, WM_COMMAND, IDC_EMPTY, 0);
    HWND list = GetDlgItem(window, IDC_LIST);
    std::string items;
    // The list is read after the command has been handled. Each item ends in a zero byte, the one
    // separator that cannot occur in a path; a newline can, and one of the test folders has one in
    // its name.
    for (LRESULT i = 0, count = SendMessage(list, LB_GETCOUNT, 0, 0); i < count; ++i) {
      items += ListBoxText(list, static_cast<int>(i)) + '\0';
    }
    WriteWholeFile(itemsPath, items);
    _exit(0);
  }
  // With the parent's copy of the write end closed, the child holds the last one: if it dies
  // before its window is made, the read below ends with 0 bytes instead of waiting for ever.
  close(made[1]);
  close(go[0]);
  // Told to go only once the window is made: a child that died first has no pipe to write to.
  char byte = 0;
  const bool madeIt = read(made[0], &byte, 1) == 1;
  if (madeIt && between) between();
  byte = 'g';
  const bool started = madeIt && write(go[1], &byte, 1) == 1;
  close(made[0]);
  close(go[1]);
  int status = 0;
  // Looks every 10 ms, at most 6000 times, so a stuck window gets about 60 seconds. It is then
  // killed and waited for, and since a killed child has not exited normally, the expectation below
  // fails.
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 6000) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // An EXPECT, because gtest's ASSERT cannot be used in a function that returns a value. The files
  // are still read after a failure, so what the child did write can show in the caller's own
  // checks.
  EXPECT_TRUE(started && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window run failed: " << status;
  WindowResult result;
  const std::string items = ReadWholeFile(itemsPath);
  // Takes the text up to each zero byte: "a\0b\0" gives "a" and "b", and the search from position
  // 4 finds nothing and ends the loop. An empty file gives no items.
  for (std::size_t at = 0, end; (end = items.find('\0', at)) != std::string::npos; at = end + 1) {
    result.items.push_back(items.substr(at, end - at));
  }
  result.boxes = ReadWholeFile(boxesPath);
  return result;
}

// Everything after the "[RECOVER]" line (10 characters with its newline) to the end of VOK.INI. A
// missing section and an empty one both give "", so comparing with "" means that nothing is
// recorded as recoverable.
std::string RecoverSection(const Tree& tree) {
  const std::string text = ReadWholeFile(tree.Ini());
  const std::size_t at = text.find("[RECOVER]\n");
  return at == std::string::npos ? std::string() : text.substr(at + 10);
}

// Gives each test a fresh tree and, where the machine allows it, a second place from which a move
// to the tree's recover directory must cross file systems. Tests that need the crossing look at
// far_ and skip when it is empty.
class FolderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string far = test_files::MakeTempDirectory("/dev/shm");
    struct stat a {}, b {};
    // Differing device numbers prove that the two places are on different file systems. Where
    // /dev/shm and the tree share one, a move would be a plain rename and test nothing new, so the
    // folder is removed and far_ stays empty.
    if (!far.empty() && stat(far.c_str(), &a) == 0 && stat(tree_.root.c_str(), &b) == 0 && a.st_dev != b.st_dev) {
      far_ = far + "/";
    } else if (!far.empty()) {
      test_files::RemoveTree(far);
    }
  }
  void TearDown() override {
    if (!far_.empty()) test_files::RemoveTree(far_);
  }

  Tree tree_;
  std::string far_;  // a folder on another file system than the tree's, or ""
};

// Two folders (one with a hostile name) go in, show in the list with their "/", come back
// whole, go in again and are emptied; a link inside that leads outside is never followed.
TEST_F(FolderRun, FoldersGoInShowComeBackAndAreEmptied) {
  // The second name holds a newline and the bytes E9 FF, which are not valid UTF-8, so it checks
  // that names pass through the arguments, VOK.INI and the list byte for byte.
  const std::string names[] = {"photos", "odd\nfolder \xE9\xFF"};
  for (const bool across : {false, true}) {
    // The skip comes in the second round, when the round on one file system has already been
    // checked.
    if (across && far_.empty()) GTEST_SKIP() << "skipped: /dev/shm is not a second file system";
    SCOPED_TRACE(across ? "across file systems" : "on one file system");
    tree_.Configure();
    // far_ already ends in "/", while tree_.src does not; origin ends in "/" either way.
    const std::string origin = across ? far_ : tree_.src + "/";
    std::vector<std::string> paths, expectedList, trees;
    for (const std::string& name : names) {
      paths.push_back(origin + name);
      file_trees::MakeSampleTree(paths.back());
      trees.push_back(Fingerprint(paths.back()));
      expectedList.push_back(origin + name + "/");
    }
    // The list is expected in byte order, so "odd..." stands before "photos". Only this vector is
    // sorted: paths and trees keep the order of names, because the loops below pair them by index.
    std::sort(expectedList.begin(), expectedList.end());

    vok_test::Result dropped = RunVok(tree_, paths);
    EXPECT_EQ(dropped.exitCode, 0) << dropped.err;
    EXPECT_EQ(dropped.err, "");
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_FALSE(test_files::PathExists(paths[i]));
      EXPECT_EQ(Fingerprint(tree_.bin + names[i]), trees[i]);
    }
    EXPECT_TRUE(HiddenOfVok(tree_.bin).empty());
    EXPECT_EQ(RunWindowCommand(tree_, "refresh").items, expectedList);

    const WindowResult recovered = RunWindowCommand(tree_, "recover");
    EXPECT_EQ(recovered.boxes, "");
    EXPECT_TRUE(recovered.items.empty());
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(Fingerprint(paths[i]), trees[i]);
    EXPECT_EQ(RecoverSection(tree_), "");
    // Recovering across file systems writes at the origin, so that is where a hidden, half-made
    // copy would be left.
    EXPECT_TRUE(HiddenOfVok(origin).empty());

    // Drops the folders just recovered, so that there is something to empty; without it the checks
    // below would pass on an empty directory.
    ASSERT_EQ(RunVok(tree_, paths).exitCode, 0);
    const WindowResult emptied = RunWindowCommand(tree_, "empty");
    EXPECT_EQ(emptied.boxes, std::string(kCaptionEmpty) + ": " + kMsgEmptyQuestion + "\n");
    EXPECT_TRUE(emptied.items.empty());
    EXPECT_TRUE(tree_.BinNames().empty());
    EXPECT_EQ(RecoverSection(tree_), "");
    for (const std::string& path : paths) EXPECT_EQ(ReadWholeFile(file_trees::OutsideFile(path)), "not part of the tree");
  }
}

// The drop runs while the window already exists and waits, so the folder can show only if the
// refresh reads the recoverable items anew instead of keeping the list made at the start.
TEST_F(FolderRun, AFolderDroppedWhileTheWindowIsOpenShowsAtTheNextRefresh) {
  tree_.Configure();
  file_trees::MakeSampleTree(tree_.src + "/late");
  const WindowResult shown =
      RunWindowCommand(tree_, "refresh", [&] { EXPECT_EQ(RunVok(tree_, {tree_.src + "/late"}).exitCode, 0); });
  EXPECT_EQ(shown.items, std::vector<std::string>{tree_.src + "/late/"});
}

// A recoverable folder of the same name is asked about, and replaced only after Yes.
TEST_F(FolderRun, AFolderOfTheSameNameIsReplacedOnlyAfterYes) {
  for (const char* answer : {"n\n", "y\n"}) {
    SCOPED_TRACE(answer);
    // A tree for each answer, so that the "y" round does not start with what the "n" round left.
    Tree tree;
    tree.Configure();
    fs::create_directories(tree.src + "/old");
    file_trees::MakeSampleTree(tree.src + "/old/photos");
    ASSERT_EQ(RunVok(tree, {tree.src + "/old/photos"}).exitCode, 0);
    const std::string before = Fingerprint(tree.bin + "photos");
    // "old" and "new" let two folders share the name "photos". The subfolder "inside" is made only
    // in the new one, so finding it in the recover directory later tells which of the two is
    // there.
    fs::create_directories(tree.src + "/new/photos/inside");
    vok_test::RunOptions options;
    options.input = answer;
    const vok_test::Result r = RunVok(tree, {tree.src + "/new/photos"}, options);
    // Answering No is not a failure: the exit code is 0 for both answers.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "Folder exists: \"" + tree.src + "/old/photos/\" is recoverable.\n\nReplace with \"" + tree.src +
                         "/new/photos\"?\n");
    const bool replaced = answer[0] == 'y';
    EXPECT_EQ(test_files::PathExists(tree.bin + "photos/inside"), replaced);
    if (!replaced) {
      EXPECT_EQ(Fingerprint(tree.bin + "photos"), before);
    }
    EXPECT_EQ(test_files::PathExists(tree.src + "/new/photos"), !replaced);
    // The section must be exactly one line, the name and the directory it came from. After Yes the
    // old line has been replaced, not joined by a second one for the same name.
    EXPECT_EQ(RecoverSection(tree), "photos=" + tree.src + (replaced ? "/new/\n" : "/old/\n"));
    EXPECT_TRUE(HiddenOfVok(tree.bin).empty());
  }
}

// ---- the folders a drop never takes -------------------------------------------------------------

struct Refusal {
  // Names the case in the trace of a failed check.
  const char* what;
  // Lays out the tree (as root, in the child's own mounts); returns the name to drop and the
  // message it gets.
  std::function<std::pair<std::string, std::string>(const Tree&)> make;
};

// The name goes through QuoteForTerminal before it is put into the format, so the expected text is
// written as names are shown on standard error.
std::string Said(const char* format, const std::string& name) { return Box(Formatted(format, QuoteForTerminal(name))); }

const Refusal kRefusals[] = {
    {"the root", [](const Tree&) { return std::pair{std::string("/"), Said(kFmtFolderHoldsHome, "/")}; }},
    {"the home directory", [](const Tree& t) { return std::pair{t.root, Said(kFmtFolderHoldsHome, t.root)}; }},
    {"a folder above home", [](const Tree&) { return std::pair{std::string("/tmp"), Said(kFmtFolderHoldsHome, "/tmp")}; }},
    {"the home directory through a link on the way", [](const Tree& t) {
       // With a root of /tmp/x, the link src/up leads to /tmp and the name dropped is src/up/x,
       // which is the home directory by another way. The message repeats the name as given, not
       // the path it leads to.
       const std::string parent = t.root.substr(0, t.root.rfind('/'));
       symlink(parent.c_str(), (t.src + "/up").c_str());
       const std::string name = t.src + "/up" + t.root.substr(t.root.rfind('/'));
       return std::pair{name, Said(kFmtFolderHoldsHome, name)}; }},
    {"a folder that holds the recover directory", [](const Tree& t) {
       // VOK.INI is rewritten so that the recover directory lies inside the folder to be dropped;
       // moving that folder would mean moving it into itself.
       fs::create_directories(t.src + "/holder/bin");
       chmod((t.src + "/holder/bin").c_str(), 0700);
       t.WriteIni("[VOK]\nVOKDirectory=" + t.src + "/holder/bin/\n");
       return std::pair{t.src + "/holder", Said(kFmtFolderHoldsRecoverDirectory, t.src + "/holder")}; }},
    {"a folder that holds a link on the recover directory's path", [](const Tree& t) {
       // The real recover directory is under "stick", outside the dropped folder. Only the link
       // "usb" is inside, but without it the configured path would lead nowhere, so looking at
       // resolved paths alone would miss this case.
       fs::create_directories(t.root + "/stick/r");
       chmod((t.root + "/stick/r").c_str(), 0700);
       fs::create_directories(t.src + "/Shortcuts");
       symlink((t.root + "/stick").c_str(), (t.src + "/Shortcuts/usb").c_str());
       t.WriteIni("[VOK]\nVOKDirectory=" + t.src + "/Shortcuts/usb/r/\n");
       return std::pair{t.src + "/Shortcuts", Said(kFmtFolderHoldsRecoverDirectory, t.src + "/Shortcuts")}; }},
    {"the recover directory itself", [](const Tree& t) {
       // t.bin ends in "/", and the message is expected without it.
       return std::pair{t.bin, Said(kFmtFolderHoldsRecoverDirectory, t.root + "/bin")}; }},
    {"VOK's configuration directory", [](const Tree& t) {
       return std::pair{t.config, Said(kFmtFolderHoldsVoksOwn, t.config)}; }},
    {"VOK's runtime directory", [](const Tree& t) {
       return std::pair{t.runtime, Said(kFmtFolderHoldsVoksOwn, t.runtime)}; }},
    {"the folder VOK.INI leads to", [](const Tree& t) {
       // The path of VOK.INI stays where it was, as a link; the file itself now lies in "kept".
       // The refusal must therefore follow the link to find out what the folder holds.
       fs::create_directories(t.src + "/kept");
       fs::rename(t.Ini(), t.src + "/kept/VOK.INI");
       symlink((t.src + "/kept/VOK.INI").c_str(), t.Ini().c_str());
       return std::pair{t.src + "/kept", Said(kFmtFolderHoldsVoksOwn, t.src + "/kept")}; }},
    {"a folder that holds a mount point", [](const Tree& t) {
       fs::create_directories(t.src + "/disks/usb");
       // Here the mount lies below the dropped folder; in the next case the folder is itself the
       // mount point. Both get the same message.
       mount("tmpfs", (t.src + "/disks/usb").c_str(), "tmpfs", 0, "size=1m");
       return std::pair{t.src + "/disks", Said(kFmtFolderHoldsMount, t.src + "/disks")}; }},
    {"a mount point", [](const Tree& t) {
       fs::create_directories(t.src + "/usb");
       mount("tmpfs", (t.src + "/usb").c_str(), "tmpfs", 0, "size=1m");
       return std::pair{t.src + "/usb", Said(kFmtFolderHoldsMount, t.src + "/usb")}; }},
    {"\".\"", [](const Tree&) { return std::pair{std::string("."), Said(kFmtDotName, ".")}; }},
    {"a name ending in \"..\"", [](const Tree& t) {
       // A relative name, taken from tree.src. The directory it leads to exists, so the refusal is
       // about how the name ends and not about a missing file.
       fs::create_directories(t.src + "/a/b");
       return std::pair{std::string("a/b/.."), Said(kFmtDotName, "a/b/..")}; }},
    {"a name ending in \"./\"", [](const Tree& t) {
       fs::create_directories(t.src + "/a");
       return std::pair{t.src + "/a/./", Said(kFmtDotName, t.src + "/a/./")}; }},
};

// Each drop runs as an ordinary user (the tree handed to "nobody"), so that VOK could not move
// "/" or "/tmp" here even if it tried; the refusal comes before any test of permissions.
TEST(FolderRefusals, EachGetsItsMessageAndNothingMoves) {
  if (!test_powers::CanActAsOtherUsers()) GTEST_SKIP() << "the drops run as another user: " << test_powers::kNoPowersOverOthers;
  for (const Refusal& c : kRefusals) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    // Lies inside the tree, which is handed to "nobody", so the unprivileged child can write it.
    const std::string result = tree.root + "/result";
    std::string name, message;
    const bool ran = file_trees::InChild(
        {true, true},
        [&] {
          // Read after the case was laid out, because several cases rewrite VOK.INI or turn it
          // into a link; a comparison with an earlier text would blame the drop for that.
          const std::string iniBefore = ReadWholeFile(tree.Ini());
          const vok_test::Result r = RunVok(tree, {name});
          const std::string path = name[0] == '/' ? name : tree.src + "/" + name;
          // In order: exit code, message as expected, number of names in the recover directory,
          // VOK.INI unchanged, folder still there. The error text comes last, for the failure
          // report.
          WriteWholeFile(result, std::to_string(r.exitCode) + "|" + std::to_string(r.err == message) + "|" +
                                     std::to_string(tree.BinNames().size()) + "|" +
                                     std::to_string(ReadWholeFile(tree.Ini()) == iniBefore) + "|" +
                                     std::to_string(test_files::PathExists(path)) + "|" + r.err);
          return true;
        },
        [&] {
          // This second function has to run before the first, which uses the name and message set
          // here. Ownership is handed over after the layout, so that what the case created as root
          // belongs to "nobody" too.
          std::tie(name, message) = c.make(tree);
          file_trees::GiveToNobody(tree.root);
          return true;
        });
    ASSERT_TRUE(ran);
    const std::string got = ReadWholeFile(result);
    // The first ten characters are the five fields with their bars: exit code 1, the right
    // message, nothing in the recover directory, VOK.INI unchanged and the folder still in place.
    EXPECT_EQ(got.substr(0, 10), "1|1|0|1|1|") << got;
  }
}

// An ordinary user's folder holding a file that user cannot read: across file systems it
// cannot be copied, so nothing moves and nothing is left behind; the message names the file.
TEST_F(FolderRun, AFileThatCannotBeReadKeepsTheFolderWhereItIs) {
  if (!test_powers::CanActAsOtherUsers()) GTEST_SKIP() << "a file another user cannot read: " << test_powers::kNoPowersOverOthers;
  if (far_.empty()) GTEST_SKIP() << "skipped: /dev/shm is not a second file system";
  tree_.Configure();
  const std::string folder = far_ + "papers";
  file_trees::MakeSampleTree(folder);
  // One level down, so the unreadable file is met inside the folder and not at its top.
  WriteWholeFile(folder + "/sub/secret", "s");
  file_trees::GiveToNobody(tree_.root);
  file_trees::GiveToNobody(far_);
  chmod(far_.c_str(), 0755);
  // Gives mode 0701: the owner may do everything, others may pass through but not list.
  fs::permissions(tree_.root, fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  // Has to follow GiveToNobody, which would otherwise hand this file over as well. Owned by root
  // with mode 0600, it cannot be opened by the user the drop runs as.
  chown((folder + "/sub/secret").c_str(), 0, 0);
  chmod((folder + "/sub/secret").c_str(), 0600);
  // Taken once owners and modes are final, so that a difference afterwards can come only from the
  // drop.
  const std::string before = Fingerprint(folder);
  const std::string result = tree_.root + "/result";
  ASSERT_TRUE(file_trees::InChild({false, true}, [&] {
    const vok_test::Result r = RunVok(tree_, {folder});
    WriteWholeFile(result, std::to_string(r.exitCode) + "|" + r.err);
    return true;
  }));
  // The whole output is compared: exit code 1 and a single message, which names the file inside
  // and not the folder that was dropped.
  EXPECT_EQ(ReadWholeFile(result), "1|" + Box(FormatText(kFmtCannotOpen, (folder + "/sub/secret").c_str())));
  EXPECT_EQ(Fingerprint(folder), before);
  EXPECT_TRUE(tree_.BinNames().empty());
  // A copy that was begun before the unreadable file was met would show here under its hidden
  // name.
  EXPECT_TRUE(HiddenOfVok(tree_.bin).empty());
  EXPECT_EQ(RecoverSection(tree_), "");
}

}  // namespace
