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

#include "resources/texts.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;
using vok_test::ReadWholeFile;
using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;

bool Installed(const char* tool) { return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

class DesktopTrash : public ::testing::Test {
 protected:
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

// A drop that replaces a trashed file of its name replaces its info with it: trash-list then
// shows the one file under the new file's place, never the old place with the new content.
TEST_F(DesktopTrash, AReplaceReplacesTheInfoWithTheFile) {
  if (!Installed("trash-put")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  fs::create_directories(tree_.src + "/old");
  fs::create_directories(tree_.src + "/new");
  WriteWholeFile(tree_.src + "/old/r.txt", "old");
  WriteWholeFile(tree_.src + "/new/r.txt", "new");
  ASSERT_EQ(Peer("/usr/bin/trash-put", {tree_.src + "/old/r.txt"}).exitCode, 0);
  ASSERT_EQ(Vok({tree_.src + "/new/r.txt"}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(trash_ + "files/r.txt"), "new");
  EXPECT_NE(Info("r.txt").find("Path=" + tree_.src + "/new/r.txt\n"), std::string::npos) << Info("r.txt");
  Result listed = Peer("/usr/bin/trash-list", {});
  EXPECT_EQ(listed.out.find("/old/r.txt"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(" " + tree_.src + "/new/r.txt\n"), std::string::npos) << listed.out;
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
