// SPDX-License-Identifier: GPL-3.0-or-later
// VOK with the desktop's Trash as its recover directory, against the real peers: what VOK keeps
// shows in trash-list and gio trash --list and can be restored by them, and what trash-put puts
// there shows in VOK's list and is recovered by VOK.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "resources/texts.h"
#include "tests/support/vok_process.h"
#include "tests/trash/peer_tools.h"
#include "helper_support.h"

namespace {

namespace fs = std::filesystem;
using vok_test::ReadWholeFile;
using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;
using trash_test::GioListPaths;
using trash_test::Lines;
using trash_test::TrashListPaths;

bool Installed(const char* tool) { return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

class DesktopTrash : public ::testing::Test {
 public:
  void SetUp() override {
    data_ = tree_.root + "/data";
    trash_ = data_ + "/Trash/";
    for (const char* sub : {"", "files", "info"}) {
      fs::create_directories(trash_ + sub);
      chmod((trash_ + sub).c_str(), 0700);
    }
    tree_.WriteIni("[VOK]\nWarnDelete=0\nWarnEmpty=0\nVOKDirectory=" + trash_ + "files/\n");
    options_.env["XDG_DATA_HOME"] = data_;
    options_.keepOutput = true;
  }
  // A peer run on the tree's environment (its trash), with its standard output.
  Result Peer(const std::string& program, const std::vector<std::string>& args, const std::string& input = "") {
    RunOptions options = options_;
    options.input = input;
    vok_test::Running running = vok_test::StartVokProgram(tree_, program, args, options);
    return vok_test::Finish(running, 60);
  }
  // gio's trash:// needs its daemon on a session bus of its own.
  Result Gio(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--", "gio"};
    all.insert(all.end(), args.begin(), args.end());
    return Peer("/usr/bin/dbus-run-session", all);
  }
  bool HaveGio() {
    return Installed("dbus-run-session") && Installed("gio") && fs::exists("/usr/libexec/gvfsd-trash");
  }
  std::string Info(const std::string& name) { return ReadWholeFile(trash_ + "info/" + name + ".trashinfo"); }
  Result Vok(const std::vector<std::string>& args) { return RunVok(tree_, args, options_); }

  Tree tree_;
  std::string data_, trash_;
  RunOptions options_;
};

// A drop writes its info file in the Trash specification's form; trash-list and gio show the
// file under its original path, a name with a blank and one with "%" included.
TEST_F(DesktopTrash, WhatVokKeepsShowsInTheDesktopsTrash) {
  const std::string spaced = tree_.Source("my report.txt", "a");
  const std::string percent = tree_.Source("100%.txt", "b");
  Result drop = Vok({spaced, percent});
  ASSERT_EQ(drop.exitCode, 0) << drop.err;
  EXPECT_EQ(Info("my report.txt").rfind("[Trash Info]\nPath=" + tree_.src + "/my%20report.txt\nDeletionDate=", 0), 0u)
      << Info("my report.txt");
  EXPECT_NE(Info("100%.txt").find("Path=" + tree_.src + "/100%25.txt\n"), std::string::npos);
  EXPECT_EQ(fs::status(trash_ + "info/100%.txt.trashinfo").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  if (!Installed("trash-list")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  Result listed = Peer("/usr/bin/trash-list", {});
  EXPECT_NE(listed.out.find(" " + spaced + "\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(" " + percent + "\n"), std::string::npos) << listed.out;
  if (!HaveGio()) GTEST_SKIP() << "skipped: gio's trash backend (gvfs) or dbus-run-session is missing";
  Result gio = Gio({"trash", "--list"});
  EXPECT_NE(gio.out.find("\t" + spaced + "\n"), std::string::npos) << gio.out << gio.err;
  EXPECT_NE(gio.out.find("\t" + percent + "\n"), std::string::npos) << gio.out;
}

// The peers can put back what VOK keeps; VOK's list then no longer shows it, and the entry
// left in VOK.INI does no harm.
TEST_F(DesktopTrash, ThePeersRestoreWhatVokKeeps) {
  if (!Installed("trash-restore")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  const std::string one = tree_.Source("one.txt", "1");
  const std::string two = tree_.Source("two.txt", "2");
  ASSERT_EQ(Vok({one, two}).exitCode, 0);
  Result restored = Peer("/usr/bin/trash-restore", {one}, "0\n");
  EXPECT_EQ(ReadWholeFile(one), "1") << restored.out << restored.err;
  if (HaveGio()) {
    Result gio = Gio({"trash", "--restore", "trash:///two.txt"});
    EXPECT_EQ(ReadWholeFile(two), "2") << gio.err;
  }
  Result list = Vok({"--list"});
  EXPECT_EQ(list.out, HaveGio() ? "" : two + "\n");
  EXPECT_FALSE(fs::exists(trash_ + "info/one.txt.trashinfo"));
  // A later drop of the same name is recorded afresh; Empty then removes its info too.
  const std::string again = tree_.Source("one.txt", "again");
  ASSERT_EQ(Vok({again}).exitCode, 0);
  EXPECT_EQ(Vok({"--list"}).out.find(tree_.src + "/one.txt\n") != std::string::npos, true);
  ASSERT_EQ(Vok({"--empty"}).exitCode, 0);
  EXPECT_TRUE(fs::is_empty(trash_ + "files"));
  EXPECT_TRUE(fs::is_empty(trash_ + "info"));
}

// What trash-put put in the Trash lists under the directory its info gives, never under "/",
// and VOK's Recover puts it back there and takes its info away.
TEST_F(DesktopTrash, VokListsAndRecoversWhatTrashPutPutThere) {
  if (!Installed("trash-put")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  fs::create_directories(tree_.src + "/sub dir");
  const std::string file = tree_.src + "/sub dir/from trash-put.txt";
  WriteWholeFile(file, "theirs");
  fs::create_directories(tree_.src + "/folder");
  WriteWholeFile(tree_.src + "/folder/inside", "in");
  ASSERT_EQ(Peer("/usr/bin/trash-put", {file, tree_.src + "/folder"}).exitCode, 0);
  ASSERT_FALSE(fs::exists(file));
  Result list = Vok({"--list"});
  EXPECT_EQ(list.out, tree_.src + "/folder/\n" + file + "\n");
  Result recovered = Vok({"--recover", file, tree_.src + "/folder/"});
  EXPECT_EQ(recovered.exitCode, 0) << recovered.err;
  EXPECT_EQ(ReadWholeFile(file), "theirs");
  EXPECT_EQ(ReadWholeFile(tree_.src + "/folder/inside"), "in");
  EXPECT_TRUE(fs::is_empty(trash_ + "files"));
  EXPECT_TRUE(fs::is_empty(trash_ + "info"));
}

// Nothing in the trash is ever replaced: a drop of a name another program trashed takes the
// next free name as gio numbers them, and a stale [RECOVER] entry of that name (gio and trash-cli
// leave VOK's behind) gives neither item its place.
TEST_F(DesktopTrash, ADropReplacesNothingInTheTrash) {
  if (!Installed("trash-put")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  fs::create_directories(tree_.src + "/old");
  fs::create_directories(tree_.src + "/new");
  WriteWholeFile(tree_.src + "/old/r.txt", "old");
  WriteWholeFile(tree_.src + "/new/r.txt", "new");
  tree_.WriteIni(ReadWholeFile(tree_.Ini()) + "[RECOVER]\nr.txt=/stale/\n");
  ASSERT_EQ(Peer("/usr/bin/trash-put", {tree_.src + "/old/r.txt"}).exitCode, 0);
  Result drop = Vok({"--yes", tree_.src + "/new/r.txt"});
  ASSERT_EQ(drop.exitCode, 0) << drop.err;
  EXPECT_EQ(ReadWholeFile(trash_ + "files/r.txt"), "old");
  EXPECT_EQ(ReadWholeFile(trash_ + "files/r.2.txt"), "new");
  EXPECT_NE(Info("r.txt").find("Path=" + tree_.src + "/old/r.txt\n"), std::string::npos) << Info("r.txt");
  EXPECT_NE(Info("r.2.txt").find("Path=" + tree_.src + "/new/r.txt\n"), std::string::npos) << Info("r.2.txt");
  EXPECT_EQ(Vok({"--list"}).out, tree_.src + "/new/r.txt\n" + tree_.src + "/old/r.txt\n");
  Result listed = Peer("/usr/bin/trash-list", {});
  EXPECT_NE(listed.out.find(" " + tree_.src + "/old/r.txt\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(" " + tree_.src + "/new/r.txt\n"), std::string::npos) << listed.out;
  // VOK writes no [RECOVER] entry in a trash.
  EXPECT_EQ(ReadWholeFile(tree_.Ini()).find("new/"), std::string::npos) << ReadWholeFile(tree_.Ini());
}

// The names the peers give a second item of a name (trash-cli's a.txt_1, gio's a.2.txt, KIO's
// "x.txt (1)") come back as the original name: each item lists under its info's Path, with its
// date where several share one, and --recover PATH takes the one deleted last.
TEST_F(DesktopTrash, CollisionNamesComeBackUnderTheOriginalPath) {
  if (!Installed("trash-put")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  const std::string a = tree_.src + "/a.txt";
  for (const char* content : {"first", "second"}) {
    WriteWholeFile(a, content);
    ASSERT_EQ(Peer("/usr/bin/trash-put", {a}).exitCode, 0);
  }
  ASSERT_TRUE(fs::exists(trash_ + "files/a.txt_1"));
  bool gio = Installed("gio");
  if (gio) {
    WriteWholeFile(a, "third");
    gio = Peer("/usr/bin/gio", {"trash", a}).exitCode == 0;
  }
  // KIO numbers as "x.txt (1)"; its item is made as KIO makes it.
  const std::string x = tree_.src + "/x.txt";
  WriteWholeFile(x, "x0");
  ASSERT_EQ(Peer("/usr/bin/trash-put", {x}).exitCode, 0);
  WriteWholeFile(trash_ + "files/x.txt (1)", "x1");
  WriteWholeFile(trash_ + "info/x.txt (1).trashinfo", "[Trash Info]\nPath=" + x + "\nDeletionDate=2020-02-02T02:02:02\n");
  Result list = Vok({"--list"});
  const std::vector<std::string> lines = Lines(list.out);
  ASSERT_EQ(lines.size(), gio ? 5u : 4u) << list.out;
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.rfind(a + " (deleted ", 0) == 0 || line.rfind(x + " (deleted ", 0) == 0) << line;
  }
  EXPECT_NE(list.out.find(x + " (deleted 2020-02-02 02:02:02)\n"), std::string::npos) << list.out;
  Result recovered = Vok({"--recover", x});
  EXPECT_EQ(recovered.exitCode, 0) << recovered.err;
  EXPECT_EQ(ReadWholeFile(x), "x0");
  EXPECT_NE(recovered.err.find("1 older item of that path stays in the Trash"), std::string::npos) << recovered.err;
  EXPECT_EQ(Vok({"--list"}).out.find(x + "\n") != std::string::npos, true);
  fs::remove(a);
  recovered = Vok({"--recover", a});
  EXPECT_EQ(recovered.exitCode, 0) << recovered.err;
  EXPECT_TRUE(fs::exists(a));
  EXPECT_NE(recovered.err.find(gio ? "2 older items" : "1 older item"), std::string::npos) << recovered.err;
  EXPECT_EQ(TrashListPaths(Peer("/usr/bin/trash-list", {}).out).size(), gio ? 3u : 2u);
}

// --to (as Set Dir) rewrites the info's Path, so that trash-list and gio show the new place even
// when the item cannot go back yet; an orphan gets an info of its own.
TEST_F(DesktopTrash, ToRewritesThePathForEveryTrashClient) {
  if (!Installed("trash-put")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  const std::string file = tree_.Source("f.txt", "f");
  ASSERT_EQ(Peer("/usr/bin/trash-put", {file}).exitCode, 0);
  const std::string other = tree_.root + "/other";
  fs::create_directories(other);
  WriteWholeFile(other + "/f.txt", "in the way");
  Result blocked = Vok({"--recover", file, "--to", other});
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_NE(blocked.err.find("already exists, so the item was not recovered"), std::string::npos) << blocked.err;
  EXPECT_EQ(ReadWholeFile(other + "/f.txt"), "in the way");
  EXPECT_EQ(TrashListPaths(Peer("/usr/bin/trash-list", {}).out), std::vector<std::string>{other + "/f.txt"});
  if (HaveGio()) {
    EXPECT_EQ(GioListPaths(Gio({"trash", "--list"}).out), std::vector<std::string>{other + "/f.txt"});
  }
  fs::remove(other + "/f.txt");
  EXPECT_EQ(Vok({"--recover", other + "/f.txt"}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(other + "/f.txt"), "f");
  WriteWholeFile(trash_ + "files/orphan", "o");
  Result placed = Vok({"--recover", "orphan (origin unknown)", "--to", other});
  EXPECT_EQ(placed.exitCode, 0) << placed.err;
  EXPECT_EQ(ReadWholeFile(other + "/orphan"), "o");
  EXPECT_TRUE(fs::is_empty(trash_ + "info"));
}

// What the other clients do to the trash (restore, empty) never leaves VOK with a wrong
// picture: afterwards VOK lists what trash-list lists, and recovers each item to its own place.
TEST_F(DesktopTrash, WhatOtherClientsDoLeavesVokAsRightAsThem) {
  if (!Installed("trash-put") || !Installed("trash-restore")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  struct Case {
    const char* name;
    bool needsGio;
    std::function<void(DesktopTrash&, const std::string& kept)> act;
  };
  const std::vector<Case> cases = {
      {"trash-restore", false, [](DesktopTrash& t, const std::string& kept) { t.Peer("/usr/bin/trash-restore", {kept}, "0\n"); }},
      {"trash-empty", false, [](DesktopTrash& t, const std::string&) { t.Peer("/usr/bin/trash-empty", {}); }},
      {"gio trash --restore", true, [](DesktopTrash& t, const std::string&) { t.Gio({"trash", "--restore", "trash:///t.txt"}); }},
      {"gio trash --empty", true, [](DesktopTrash& t, const std::string&) { t.Gio({"trash", "--empty"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsGio && !HaveGio()) continue;
    fs::remove_all(tree_.src);
    fs::create_directories(tree_.src + "/first");
    fs::create_directories(tree_.src + "/second");
    const std::string kept = tree_.src + "/first/t.txt";
    WriteWholeFile(kept, "first");
    ASSERT_EQ(Vok({kept}).exitCode, 0);
    c.act(*this, kept);
    ASSERT_FALSE(fs::exists(trash_ + "files/t.txt")) << c.name << " did nothing";
    const std::string later = tree_.src + "/second/t.txt";
    WriteWholeFile(later, "second");
    ASSERT_EQ(Peer("/usr/bin/trash-put", {later}).exitCode, 0);
    EXPECT_EQ(Lines(Vok({"--list"}).out), TrashListPaths(Peer("/usr/bin/trash-list", {}).out));
    fs::remove(kept);
    EXPECT_EQ(Vok({"--recover", later}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(later), "second");
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(Vok({"--list"}).out, "");
  }
}

// Items without a usable info (none, one too long, a FIFO, a link, a NUL inside, a Path with
// "..") are orphans: listed by name with "(origin unknown)", never under "/", and Recover refuses
// them with the Set Dir message; Empty removes them. An info whose item is not there is not
// listed, and a young one (another program's trash under way) outlives Empty.
TEST_F(DesktopTrash, OrphansShowAsSuchAndNeverGoToTheRoot) {
  const std::string info = trash_ + "info/";
  for (const char* name : {"none", "big", "fifo", "link", "nul", "dots"}) WriteWholeFile(trash_ + "files/" + name, name);
  WriteWholeFile(info + "big.trashinfo", "[Trash Info]\nPath=/big\n" + std::string(70 * 1024, '#') + "\n");
  ASSERT_EQ(mkfifo((info + "fifo.trashinfo").c_str(), 0600), 0);
  WriteWholeFile(tree_.root + "/elsewhere.trashinfo", "[Trash Info]\nPath=/link\nDeletionDate=2020-01-01T00:00:00\n");
  fs::create_symlink(tree_.root + "/elsewhere.trashinfo", info + "link.trashinfo");
  WriteWholeFile(info + "nul.trashinfo", std::string("[Trash Info]\nPath=/nul\0x\n", 25));
  WriteWholeFile(info + "dots.trashinfo", "[Trash Info]\nPath=/tmp/../dots\n");
  WriteWholeFile(info + "gone.trashinfo", "[Trash Info]\nPath=" + tree_.src + "/gone\n");
  Result list = Vok({"--list"});
  EXPECT_EQ(list.out, "big (origin unknown)\ndots (origin unknown)\nfifo (origin unknown)\nlink (origin unknown)\n"
                      "none (origin unknown)\nnul (origin unknown)\n");
  for (const std::string named : {"big (origin unknown)", "fifo (origin unknown)", "link", "nul"}) {
    const std::string name = named.substr(0, named.find(' '));
    Result r = Vok({"--recover", named});
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.err.find("Give it one with Set Dir"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("/" + name)) << name;
  }
  EXPECT_NE(Vok({"--status"}).out.find("items: 6\n"), std::string::npos);
  ASSERT_EQ(Vok({"--empty"}).exitCode, 0);
  EXPECT_TRUE(fs::is_empty(trash_ + "files"));
  EXPECT_TRUE(fs::exists(info + "gone.trashinfo"));
  EXPECT_TRUE(fs::exists(tree_.root + "/elsewhere.trashinfo"));
}

// directorysizes has a line for each folder VOK puts in the trash, and loses it when the folder
// leaves by Recover or Empty.
TEST_F(DesktopTrash, DirectorySizesKeepInStep) {
  const std::string folder = tree_.src + "/folder";
  fs::create_directories(folder);
  WriteWholeFile(folder + "/inside", std::string(10000, 'i'));
  ASSERT_EQ(Vok({folder}).exitCode, 0);
  const std::string sizes = ReadWholeFile(trash_ + "directorysizes");
  struct stat infoFacts {};
  ASSERT_EQ(stat((trash_ + "info/folder.trashinfo").c_str(), &infoFacts), 0);
  EXPECT_NE(sizes.find(" " + std::to_string(infoFacts.st_mtime) + " folder\n"), std::string::npos) << sizes;
  EXPECT_GE(std::stoll(sizes), 10000) << sizes;
  ASSERT_EQ(Vok({"--recover", folder + "/"}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(trash_ + "directorysizes").find("folder"), std::string::npos);
  ASSERT_EQ(Vok({folder}).exitCode, 0);
  EXPECT_NE(ReadWholeFile(trash_ + "directorysizes").find(" folder\n"), std::string::npos);
  ASSERT_EQ(Vok({"--empty"}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(trash_ + "directorysizes").find("folder"), std::string::npos);
}

// The trash's own files are dropped no more than VOK.INI is: its info/ folder, an info file, the
// trash directory, and an item already in files/.
TEST_F(DesktopTrash, TheTrashsOwnFilesAreNeverDropped) {
  const std::string file = tree_.Source("kept.txt", "k");
  ASSERT_EQ(Vok({file}).exitCode, 0);
  const auto before = rel::Snapshot(data_);
  for (const std::string& own : {trash_ + "info", trash_ + "info/kept.txt.trashinfo", trash_ + "files/kept.txt",
                                 trash_ + "directorysizes"}) {
    if (!fs::exists(own) && !fs::is_symlink(own)) continue;
    Result r = Vok({own});
    EXPECT_EQ(r.exitCode, 1) << own;
    EXPECT_FALSE(r.err.empty()) << own;
  }
  EXPECT_EQ(rel::Snapshot(data_), before);
}

// The terminal says when the recover directory is the desktop's Trash, and which trashes it
// covers.
TEST_F(DesktopTrash, StatusSaysItIsTheDesktopsTrash) {
  Result status = Vok({"--status"});
  EXPECT_EQ(status.exitCode, 0) << status.err;
  EXPECT_NE(status.out.find("recover directory: " + trash_ + "files/ (the desktop's Trash)\n"), std::string::npos)
      << status.out;
  EXPECT_NE(status.out.find("trash: " + trash_ + "\n"), std::string::npos) << status.out;
}

// A drop that fails takes away the info it wrote; a replace that fails gives the old file its
// own info back. The files/ folder is made immutable (root) or read-only (anyone else).
TEST_F(DesktopTrash, ADropThatFailsLeavesTheInfoAsItWas) {
  WriteWholeFile(trash_ + "files/kept.txt", "kept");
  const std::string keptInfo = "[Trash Info]\nPath=/somewhere/kept.txt\nDeletionDate=2026-01-01T00:00:00\n";
  WriteWholeFile(trash_ + "info/kept.txt.trashinfo", keptInfo);
  const std::string files = trash_ + "files";
  int fd = -1;
  if (geteuid() == 0) {
    fd = open(files.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = FS_IMMUTABLE_FL;
    if (fd < 0 || ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
      if (fd >= 0) close(fd);
      GTEST_SKIP() << "skipped: this file system cannot make a folder immutable";
    }
  } else {
    chmod(files.c_str(), 0500);
  }
  const std::string fresh = tree_.Source("fresh.txt", "f");
  const std::string replacing = tree_.Source("kept.txt", "new");
  Result r = Vok({fresh, replacing});
  if (fd >= 0) {
    int flags = 0;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
  }
  chmod(files.c_str(), 0700);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadWholeFile(fresh), "f");
  EXPECT_EQ(ReadWholeFile(replacing), "new");
  EXPECT_FALSE(fs::exists(trash_ + "info/fresh.txt.trashinfo"));
  EXPECT_EQ(ReadWholeFile(trash_ + "files/kept.txt"), "kept");
  EXPECT_EQ(Info("kept.txt"), keptInfo);
}

// A trash directory that is a link is refused, as the Trash specification asks.
TEST_F(DesktopTrash, ATrashDirectoryThatIsALinkIsRefused) {
  fs::rename(data_ + "/Trash", tree_.root + "/real-trash");
  fs::create_directory_symlink(tree_.root + "/real-trash", data_ + "/Trash");
  const std::string file = tree_.Source("f.txt");
  Result r = Vok({file});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("lies in a trash directory that is a link"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::is_empty(tree_.root + "/real-trash/files"));
}

}  // namespace
