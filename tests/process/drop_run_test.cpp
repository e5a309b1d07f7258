// SPDX-License-Identifier: GPL-3.0-or-later
// Drop runs as processes: each kind of name gets what it should, every name is attempted, and
// no dropped file is ever lost.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/text.h"
#include "resources/texts.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "tests/support/store_looks.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;

// Each test writes VOK.INI and source files into a scratch Tree, runs vok as a child process, and
// compares its exit status and standard error with what is left in the source folder, the recover
// directory and VOK.INI. The index is read back in the test process itself through Recorded, so
// XDG_CONFIG_HOME here must name the tree whose child has just run. The two table-driven tests
// give each row a Tree of its own, move the variable to it, and set it back to the fixture's tree
// after the loop.
class DropRun : public ::testing::Test {
 protected:
  // The old value is copied into saved_ before setenv, because the pointer getenv returned may no
  // longer be valid after that call.
  void SetUp() override {
    const char* old = getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    if (hadOld_) saved_ = old;
    setenv("XDG_CONFIG_HOME", tree_.config.c_str(), 1);
    WorkOutDriveRoots();
  }
  // A variable that was unset before the test is unset again, since an empty value would be a
  // different state for whatever runs next in this process.
  void TearDown() override {
    if (hadOld_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  // The index entry of key as this process reads VOK.INI now; "/" (the current-drive root)
  // when there is none.
  std::string Recorded(const std::string& key) { return store_looks::OriginalOf(key); }
  // Uses lstat so that a link counts by itself: with stat a dangling link left behind would look
  // gone, and a link loop that is still there would look missing.
  bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
  }
  // Gives the complete line, caption and line break included. Callers compare it with the whole of
  // standard error, so one extra message also fails the test. The name must be spelled as it was
  // given to vok.
  static std::string ReadOnlyLine(const std::string& name) {
    return std::string(kCaptionVok) + ": Read Only file: " + name + " - cannot delete.\n";
  }
  static std::string CannotFindLine(const std::string& name) {
    return std::string(kCaptionVok) + ": " + FormatText(kFmtCannotFind, name.c_str()) + "\n";
  }

  Tree tree_;
  std::string saved_;
  bool hadOld_ = false;
};

// Every refusal says why: the read-only message, "Cannot find: ", or a message of its own.
enum class Expect { Moved, Deleted, ReadOnlyMessage, CannotFind, NotKept, LinkLoop };

// One row of the name table: how to make the item, the SafeDelete setting to drop it under, and
// the outcome, from which the test derives the exit status, the message and the state of the disk.
struct NameCase {
  const char* what;
  int safeDelete;
  // Makes the thing to drop in the tree; returns the argument to give vok.
  std::function<std::string(const Tree&)> make;
  Expect expect;
};

// Leaves the content to Tree::Source's default, which the "link to a file" check later reads back
// as "x".
std::string InSource(const Tree& t, const std::string& name) { return t.Source(name); }

// Rows can use the same names ("d", "ro", "link") because each runs in a fresh tree. Several kinds
// appear with SafeDelete 1 and 0: a directory or link changes from Moved to Deleted, while a
// missing name, a read-only file and a FIFO are refused either way.
const NameCase kNameCases[] = {
    {"plain file", 1, [](const Tree& t) { return InSource(t, "REPORT.TXT"); }, Expect::Moved},
    {"spaces", 1, [](const Tree& t) { return InSource(t, "my report.txt"); }, Expect::Moved},
    {"newline", 1, [](const Tree& t) { return InSource(t, "two\nlines"); }, Expect::Moved},
    {"= and %", 1, [](const Tree& t) { return InSource(t, "a=b%s%d.txt"); }, Expect::Moved},
    {"leading [ and ;", 1, [](const Tree& t) { return InSource(t, "[x];y"); }, Expect::Moved},
    {"not UTF-8", 1, [](const Tree& t) { return InSource(t, "caf\xE9\xFF"); }, Expect::Moved},
    {"bare name, leading dash", 1, [](const Tree& t) { t.Source("-n"); return std::string("./-n"); }, Expect::Moved},
    {"link to a file", 1, [](const Tree& t) {
       std::string target = t.Source("target");
       symlink(target.c_str(), (t.src + "/link").c_str());
       return t.src + "/link"; }, Expect::Moved},
    {"missing", 1, [](const Tree& t) { return t.src + "/nothing"; }, Expect::CannotFind},
    {"missing, SafeDelete 0", 0, [](const Tree& t) { return t.src + "/nothing"; }, Expect::CannotFind},
    {"in a missing directory", 1, [](const Tree& t) { return t.src + "/none/nothing"; }, Expect::CannotFind},
    {"file taken as a directory", 1, [](const Tree& t) { return InSource(t, "f") + "/"; }, Expect::ReadOnlyMessage},
    {"name of 4000 bytes", 1, [](const Tree& t) { return t.src + "/" + std::string(4000, 'n'); }, Expect::ReadOnlyMessage},
    {"read-only", 1, [](const Tree& t) {
       std::string p = InSource(t, "ro");
       chmod(p.c_str(), 0444);
       return p; }, Expect::ReadOnlyMessage},
    {"read-only, SafeDelete 0", 0, [](const Tree& t) {
       std::string p = InSource(t, "ro");
       chmod(p.c_str(), 0444);
       return p; }, Expect::ReadOnlyMessage},
    {"directory", 1, [](const Tree& t) { fs::create_directory(t.src + "/d"); return t.src + "/d"; }, Expect::Moved},
    {"directory, SafeDelete 0", 0, [](const Tree& t) { fs::create_directory(t.src + "/d"); return t.src + "/d"; }, Expect::Deleted},
    {"FIFO", 1, [](const Tree& t) { mkfifo((t.src + "/fifo").c_str(), 0600); return t.src + "/fifo"; }, Expect::NotKept},
    {"FIFO, SafeDelete 0", 0, [](const Tree& t) { mkfifo((t.src + "/fifo").c_str(), 0600); return t.src + "/fifo"; },
     Expect::NotKept},
    {"device", 1, [](const Tree& t) {
       std::string p = t.src + "/null";
       mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3));
       return p; }, Expect::NotKept},
    {"socket", 1, [](const Tree& t) {
       int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un a{};
       a.sun_family = AF_UNIX;
       std::string p = t.src + "/sock";
       // The address is zeroed and one byte is held back, so the path always ends in a NUL. The
       // tree's path has to be short enough to fit in sun_path.
       std::strncpy(a.sun_path, p.c_str(), sizeof(a.sun_path) - 1);
       bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
       // Closing the descriptor does not remove the name bind made, so vok meets a socket file
       // that nobody has open.
       close(fd);
       return p; }, Expect::NotKept},
    {"link to a directory", 1, [](const Tree& t) {
       fs::create_directory(t.src + "/d");
       symlink((t.src + "/d").c_str(), (t.src + "/dlink").c_str());
       return t.src + "/dlink"; }, Expect::Moved},
    {"dangling link", 1, [](const Tree& t) {
       // The target is never created. The link must still be moved like any other, so vok may not
       // demand that a link's target exists.
       symlink((t.src + "/gone").c_str(), (t.src + "/dangling").c_str());
       return t.src + "/dangling"; }, Expect::Moved},
    {"link loop", 1, [](const Tree& t) {
       // The link points to itself, so following it can never end. Unlike the dangling link it is
       // refused, with a message of its own.
       symlink((t.src + "/loop").c_str(), (t.src + "/loop").c_str());
       return t.src + "/loop"; }, Expect::LinkLoop},
    {"writable, SafeDelete 0", 0, [](const Tree& t) { return InSource(t, "doomed"); }, Expect::Deleted},
    {"link, SafeDelete 0", 0, [](const Tree& t) {
       std::string target = t.Source("target");
       symlink(target.c_str(), (t.src + "/link").c_str());
       return t.src + "/link"; }, Expect::Deleted},
};

TEST_F(DropRun, EachKindOfNameGetsItsTreatment) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    setenv("XDG_CONFIG_HOME", tree.config.c_str(), 1);
    tree.Configure(c.safeDelete);
    std::string name = c.make(tree);
    // Works out the absolute path of a bare name: "./-n" becomes the tree's src plus "/-n". An
    // absolute name is left untouched, so "f/" keeps its trailing slash.
    std::string where = name[0] == '/' ? name : fs::path(tree.src + "/" + name).lexically_normal().string();
    std::string iniBefore = vok_test::ReadWholeFile(tree.Ini());
    // Zeroed first, because lstat fails for some rows (a missing name, "f/" on a plain file, the
    // 4000-byte name) and an inode number of 0 then means there was nothing to look at.
    struct stat before {};
    lstat(where.c_str(), &before);

    vok_test::Result r = RunVok(tree, {name});
    // A file left as it was is a failure the exit status tells; a move or a delete is not.
    const bool done = c.expect == Expect::Moved || c.expect == Expect::Deleted;
    EXPECT_EQ(r.exitCode, done ? 0 : 1) << r.err;

    // Splits at the last slash and leaves the slash with the directory, as index entries have it:
    // ".../src/my report.txt" gives the key "my report.txt" and the directory ".../src/".
    std::size_t slash = where.rfind('/');
    std::string key = where.substr(slash + 1);
    // A bare name is recorded where it really was: the working directory (the tree's src).
    std::string directory = where.substr(0, slash + 1);
    switch (c.expect) {
      case Expect::Moved: {
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(Exists(tree.src + "/" + key));
        struct stat after {};
        ASSERT_EQ(lstat((tree.bin + key).c_str(), &after), 0);
        // Source and recover directory share a file system, where a rename keeps the inode number,
        // so an equal number rules out a copy followed by a delete.
        EXPECT_EQ(after.st_ino, before.st_ino);  // the file itself (a link as a link)
        EXPECT_EQ(tree.BinNames().size(), 1u);
        EXPECT_EQ(Recorded(key), directory);
        break;
      }
      case Expect::Deleted:
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(Exists(where));
        EXPECT_TRUE(tree.BinNames().empty());
        // A real delete must leave VOK.INI the same byte for byte, because there is nothing to
        // recover.
        EXPECT_EQ(vok_test::ReadWholeFile(tree.Ini()), iniBefore);
        break;
      case Expect::ReadOnlyMessage:
      case Expect::CannotFind:
      case Expect::NotKept:
      case Expect::LinkLoop:
        // The expected message holds the argument as typed, not the absolute path worked out
        // above.
        EXPECT_EQ(r.err, c.expect == Expect::ReadOnlyMessage ? ReadOnlyLine(name)
                         : c.expect == Expect::CannotFind    ? CannotFindLine(name)
                         : std::string(kCaptionVok) + ": " +
                               FormatText(c.expect == Expect::NotKept ? kFmtNotKept : kFmtLinkLoop, name.c_str()) +
                               "\n");
        // Only an item that lstat found before the run can be required to be there still.
        if (before.st_ino != 0) {
          EXPECT_TRUE(Exists(where));
        }
        EXPECT_TRUE(tree.BinNames().empty());
        EXPECT_EQ(vok_test::ReadWholeFile(tree.Ini()), iniBefore);
        break;
    }
    if (c.expect == Expect::Moved && std::string(c.what) == "link to a file") {
      EXPECT_EQ(vok_test::ReadWholeFile(tree.src + "/target"), "x");
    }
  }
  // The last row's tree is out of scope here. A failed ASSERT in the loop returns before this
  // line, but TearDown restores the variable in either case.
  setenv("XDG_CONFIG_HOME", tree_.config.c_str(), 1);
}

TEST_F(DropRun, EveryNameIsAttemptedAndEachFinishedBeforeTheNext) {
  tree_.Configure();
  std::string first = tree_.Source("one.txt"), second = tree_.Source("two.txt");
  std::string missing = tree_.src + "/missing";
  fs::create_directory(tree_.src + "/dir");
  // Failures stand first and last with good names between them, so stopping at the first error
  // would leave files undropped. The repeated first name succeeds once and fails once.
  vok_test::Result r = RunVok(tree_, {missing, first, tree_.src + "/dir", second, first});
  EXPECT_EQ(r.exitCode, 1);
  // The second "one.txt" is gone from where it was named by then: it cannot be found.
  EXPECT_EQ(r.err, CannotFindLine(missing) + CannotFindLine(first));
  // The expected names are in alphabetical order, not in the order of the drop.
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"dir", "one.txt", "two.txt"}));
  EXPECT_EQ(Recorded("one.txt"), tree_.src + "/");
  EXPECT_EQ(Recorded("two.txt"), tree_.src + "/");
  EXPECT_FALSE(Exists(tree_.src + "/dir"));
}

TEST_F(DropRun, EntryIsWrittenAsTheIndexShowsIt) {
  tree_.Configure();
  std::string name = tree_.Source("REPORT.TXT");
  RunVok(tree_, {name});
  std::string ini = vok_test::ReadWholeFile(tree_.Ini());
  // Looks at the raw text, not through Recorded, to pin the form on disk: the key in its own
  // spelling, the directory with its trailing slash, directly below the section header.
  EXPECT_NE(ini.find("[RECOVER]\nREPORT.TXT=" + tree_.src + "/\n"), std::string::npos) << ini;
}

TEST_F(DropRun, SafeDeleteZeroLeavesIndexAndRecoverDirectoryAlone) {
  tree_.WriteIni("[VOK]\nSafeDelete=0\nVOKDirectory=" + tree_.bin + "\n[RECOVER]\nold.txt=/somewhere/\n");
  vok_test::WriteWholeFile(tree_.bin + "old.txt", "kept");
  vok_test::WriteWholeFile(tree_.bin + "gone.txt", "kept");
  std::string iniBefore = vok_test::ReadWholeFile(tree_.Ini());
  // The first file shares its name with one already in the recover directory. With SafeDelete 0
  // that is no conflict: no question is asked and the kept file's name stays there.
  std::string a = tree_.Source("gone.txt"), b = tree_.Source("b");
  vok_test::Result r = RunVok(tree_, {a, b});
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"gone.txt", "old.txt"}));
  EXPECT_EQ(vok_test::ReadWholeFile(tree_.Ini()), iniBefore);
}

// A recoverable REPORT.TXT from /old/place/ and a new one dropped on top of it.
struct ReplaceCase {
  const char* what;
  int warnDelete;
  // Text fed to standard input; an empty string means the input ends at once.
  const char* answer;
  bool terminal;
  bool replaced;
  bool asked;
};

// Only a clear yes replaces: "y" and "YES" do, while a bare Enter or the end of input counts as
// No. The last row supplies "n" to show that with WarnDelete 0 the answer has no effect.
const ReplaceCase kReplaceCases[] = {
    {"No keeps both", 1, "n\n", false, false, true},
    {"end of input is No", 1, "", false, false, true},
    {"Yes replaces", 1, "y\n", false, true, true},
    {"yes typed on a terminal", 1, "YES\n", true, true, true},
    {"No typed on a terminal", 1, "\n", true, false, true},
    {"WarnDelete 0 replaces unasked", 0, "n\n", false, true, false},
};

TEST_F(DropRun, ReplaceQuestion) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    setenv("XDG_CONFIG_HOME", tree.config.c_str(), 1);
    tree.WriteIni("[VOK]\nWarnDelete=" + std::to_string(c.warnDelete) + "\nVOKDirectory=" + tree.bin +
                  "\n[RECOVER]\nREPORT.TXT=/old/place/\n");
    // The file has to exist as well as its entry: the entry supplies the old path in the question,
    // the file is what would be replaced.
    vok_test::WriteWholeFile(tree.bin + "REPORT.TXT", "old");
    std::string name = tree.Source("REPORT.TXT", "new");

    RunOptions options;
    options.input = c.answer;
    options.terminal = c.terminal;
    vok_test::Result r = RunVok(tree, {name}, options);
    // Declining is not a failure, so the status is 0 for No as well.
    EXPECT_EQ(r.exitCode, 0);

    std::string question = "File exists: \"/old/place/REPORT.TXT\" is recoverable.\n\nReplace with \"" + name + "\"?";
    if (c.asked) {
      // On a terminal the prompt ends in " [y/N] " and stays on its line; otherwise a line break
      // ends the question.
      EXPECT_EQ(r.err, question + (c.terminal ? " [y/N] " : "\n"));
    } else {
      EXPECT_EQ(r.err, "");
    }
    // Content, source and entry must change together. After No these are "old", still present and
    // /old/place/; after Yes they are "new", gone and the tree's src.
    EXPECT_EQ(vok_test::ReadWholeFile(tree.bin + "REPORT.TXT"), c.replaced ? "new" : "old");
    EXPECT_EQ(Exists(name), !c.replaced);
    EXPECT_EQ(Recorded("REPORT.TXT"), c.replaced ? tree.src + "/" : "/old/place/");
  }
  setenv("XDG_CONFIG_HOME", tree_.config.c_str(), 1);
}

// A recoverable file with no entry is named under the current-drive root.
TEST_F(DropRun, QuestionAboutFileWithoutEntryNamesTheRoot) {
  tree_.Configure();
  vok_test::WriteWholeFile(tree_.bin + "a.txt", "old");
  std::string name = tree_.Source("a.txt", "new");
  RunOptions options;
  options.input = "n\n";
  vok_test::Result r = RunVok(tree_, {name}, options);
  // With no entry the directory falls back to "/", so the key a.txt is shown as "/a.txt".
  EXPECT_EQ(r.err, "File exists: \"/a.txt\" is recoverable.\n\nReplace with \"" + name + "\"?\n");
  EXPECT_EQ(vok_test::ReadWholeFile(tree_.bin + "a.txt"), "old");
}

// The index cannot tell Report.txt from REPORT.TXT: the drop asks about the recoverable one
// and, on Yes, leaves only the new spelling, recorded under its own directory.
TEST_F(DropRun, OtherSpellingOfARecoverableNameIsReplaced) {
  tree_.WriteIni("[VOK]\nVOKDirectory=" + tree_.bin + "\n[RECOVER]\nREPORT.TXT=/old/\n");
  vok_test::WriteWholeFile(tree_.bin + "REPORT.TXT", "old");
  std::string name = tree_.Source("Report.txt", "new");
  RunOptions options;
  options.input = "y\n";
  vok_test::Result r = RunVok(tree_, {name}, options);
  EXPECT_EQ(r.err, "File exists: \"/old/REPORT.TXT\" is recoverable.\n\nReplace with \"" + name + "\"?\n");
  // Exactly one name may remain. If the old spelling stayed beside the new one, two files would
  // share a single index entry.
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"Report.txt"});
  EXPECT_EQ(vok_test::ReadWholeFile(tree_.bin + "Report.txt"), "new");
  EXPECT_EQ(Recorded("Report.txt"), tree_.src + "/");
}

TEST_F(DropRun, SecondOfTwoSameNamesAsksAboutTheFirst) {
  tree_.Configure();
  fs::create_directories(tree_.src + "/a");
  fs::create_directories(tree_.src + "/b");
  std::string first = tree_.src + "/a/R.TXT", second = tree_.src + "/b/R.TXT";
  vok_test::WriteWholeFile(first, "first");
  vok_test::WriteWholeFile(second, "second");
  RunOptions options;
  // One answer is enough, because the first file meets an empty recover directory and raises no
  // question.
  options.input = "y\n";
  vok_test::Result r = RunVok(tree_, {first, second}, options);
  // The question can name a/R.TXT only if the first drop's entry was already recorded when the
  // second file's turn came.
  EXPECT_EQ(r.err, "File exists: \"" + tree_.src + "/a/R.TXT\" is recoverable.\n\nReplace with \"" + second + "\"?\n");
  EXPECT_EQ(vok_test::ReadWholeFile(tree_.bin + "R.TXT"), "second");
  EXPECT_EQ(Recorded("R.TXT"), tree_.src + "/b/");
}

TEST_F(DropRun, VanishedRecoverDirectoryLeavesEveryFileWhereItWas) {
  tree_.Configure();
  // Removed after Configure, so VOK.INI still names a directory that is no longer there.
  fs::remove_all(tree_.bin);
  std::string a = tree_.Source("a.txt"), b = tree_.Source("b.txt");
  vok_test::Result r = RunVok(tree_, {a, b});
  EXPECT_EQ(r.err, std::string(kCaptionVok) + ": " + FormatText(kFmtCannotCreate, (tree_.bin + "a.txt").c_str()) + "\n" +
                       kCaptionVok + ": " + FormatText(kFmtCannotCreate, (tree_.bin + "b.txt").c_str()) + "\n");
  EXPECT_TRUE(Exists(a));
  EXPECT_TRUE(Exists(b));
  // "/" is what Recorded gives when there is no entry: a drop that failed must not leave one
  // behind.
  EXPECT_EQ(Recorded("a.txt"), "/");
}

// Dropping a recoverable file onto itself: it stays, and so does the entry naming where it came from.
TEST_F(DropRun, FileFromTheRecoverDirectoryItselfIsKept) {
  // WarnDelete=0 takes away the question, so nothing but the check for a file dropped onto itself
  // stands between the only copy and its replacement.
  tree_.WriteIni("[VOK]\nWarnDelete=0\nVOKDirectory=" + tree_.bin + "\n[RECOVER]\nkeep.txt=/origin/\n");
  vok_test::WriteWholeFile(tree_.bin + "keep.txt", "precious");
  vok_test::Result r = RunVok(tree_, {tree_.bin + "keep.txt"});
  EXPECT_EQ(r.err, std::string(kCaptionVok) + ": " + FormatText(kFmtOntoItself, (tree_.bin + "keep.txt").c_str()) + "\n");
  EXPECT_EQ(vok_test::ReadWholeFile(tree_.bin + "keep.txt"), "precious");
  EXPECT_EQ(Recorded("keep.txt"), "/origin/");
}

TEST_F(DropRun, FileFromAnotherFileSystemIsCopiedInAndRecorded) {
  struct stat tmp {}, shm {};
  // Equal device numbers would mean a plain rename is enough, and the copying this test is about
  // would not take place.
  if (stat("/dev/shm", &shm) != 0 || stat(tree_.root.c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev) {
    GTEST_SKIP() << "no second file system writable here";
  }
  // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and not a
  // string literal.
  char pattern[] = "/dev/shm/vok-app-test-XXXXXX";
  std::string other = mkdtemp(pattern);
  std::string name = other + "/far.txt";
  vok_test::WriteWholeFile(name, std::string(300000, 'f'));
  chmod(name.c_str(), 0640);
  tree_.Configure();
  vok_test::Result r = RunVok(tree_, {name});
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(Exists(name));
  EXPECT_EQ(vok_test::ReadWholeFile(tree_.bin + "far.txt"), std::string(300000, 'f'));
  // A single name also shows that no partial or temporary copy was left beside the finished one.
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"far.txt"});
  EXPECT_EQ(Recorded("far.txt"), other + "/");
  // This directory lies outside the fixture's tree, so the test removes it itself.
  fs::remove_all(other);
}

}  // namespace
