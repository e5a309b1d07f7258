// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's Trash beyond the home trash, against the real peers: a loop-mounted volume's
// trash listed, recovered and emptied, and a drop from it renamed in; the shared .Trash used only
// as the Trash specification allows; a drop racing gio trash of the same name; and a volume's
// trash directory that another user made.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "file_systems.h"
#include "helper_support.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;
using vok_test::ReadWholeFile;
using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;

bool Installed(const char* tool) { return rel::HaveProgram(tool); }

std::uint64_t InodeOf(const std::string& path) {
  struct stat facts {};
  return lstat(path.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

class TrashVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = tree_.root + "/data";
    trash_ = data_ + "/Trash/";
    for (const char* sub : {"", "files", "info"}) {
      fs::create_directories(trash_ + sub);
      chmod((trash_ + sub).c_str(), 0700);
    }
    chmod(tree_.root.c_str(), 0755);
    Choose(trash_ + "files/");
    options_.env["XDG_DATA_HOME"] = data_;
    options_.keepOutput = true;
  }
  void Choose(const std::string& directory) {
    tree_.WriteIni("[VOK]\nWarnDelete=0\nWarnEmpty=0\nVOKDirectory=" + directory + "\n");
  }
  // An ext4 volume of the test's own, or nullptr with why.
  std::string Volume(std::string* why) {
    volume_ = rel::MountedFileSystem::Make(rel::FileSystemKind::Ext4, why);
    if (volume_ == nullptr) return "";
    fs::remove_all(volume_->root() + "lost+found");
    return volume_->root();
  }
  Result Peer(const std::string& program, const std::vector<std::string>& args) {
    vok_test::Running running = vok_test::StartVokProgram(tree_, program, args, options_);
    return vok_test::Finish(running, 60);
  }
  Result Vok(const std::vector<std::string>& args) { return RunVok(tree_, args, options_); }
  std::string Uid() const { return std::to_string(geteuid()); }

  Tree tree_;
  std::string data_, trash_;
  RunOptions options_;
  std::unique_ptr<rel::MountedFileSystem> volume_;
};

// An item gio put in the volume's .Trash-$uid shows in VOK's list and goes back; a drop of a
// file on the volume is renamed into that trash (the same inode, a Path relative to the volume's
// top, as the Trash specification asks); --empty empties the home trash and the volume's.
TEST_F(TrashVolumes, AVolumesTrashIsListedRecoveredEmptiedAndDroppedInto) {
  if (!Installed("trash-list")) GTEST_SKIP() << "skipped: trash-cli is not installed";
  std::string why;
  const std::string vol = Volume(&why);
  if (vol.empty()) GTEST_SKIP() << "skipped: " << why;
  const std::string volumeTrash = vol + ".Trash-" + Uid() + "/";
  const std::string theirs = vol + "g.txt";
  WriteWholeFile(theirs, "g");
  const char* peer = Installed("gio") ? "/usr/bin/gio" : "/usr/bin/trash-put";
  const std::vector<std::string> trashIt = Installed("gio") ? std::vector<std::string>{"trash", theirs}
                                                             : std::vector<std::string>{theirs};
  ASSERT_EQ(Peer(peer, trashIt).exitCode, 0);
  ASSERT_TRUE(fs::exists(volumeTrash + "files/g.txt")) << peer << " did not use the volume's trash";
  EXPECT_EQ(Vok({"--list"}).out, theirs + "\n");
  ASSERT_EQ(Vok({"--recover", theirs}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(theirs), "g");
  EXPECT_TRUE(fs::is_empty(volumeTrash + "info"));

  const std::string ours = vol + "v.txt";
  WriteWholeFile(ours, "v");
  const std::uint64_t inode = InodeOf(ours);
  const std::string home = tree_.Source("h.txt", "h");
  Result drop = Vok({ours, home});
  ASSERT_EQ(drop.exitCode, 0) << drop.err;
  EXPECT_EQ(InodeOf(volumeTrash + "files/v.txt"), inode) << "not renamed into the volume's trash";
  EXPECT_NE(ReadWholeFile(volumeTrash + "info/v.txt.trashinfo").find("\nPath=v.txt\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(trash_ + "files/h.txt"));
  Result listed = Peer("/usr/bin/trash-list", {});
  EXPECT_NE(listed.out.find(" " + ours + "\n"), std::string::npos) << listed.out;
  // The listing is sorted by whole path, and where the build tree lies decides which comes first.
  const auto [first, second] = std::minmax(home, ours);
  EXPECT_EQ(Vok({"--list"}).out, first + "\n" + second + "\n");
  EXPECT_NE(Vok({"--status"}).out.find("trash: " + volumeTrash + "\n"), std::string::npos);
  ASSERT_EQ(Vok({"--empty"}).exitCode, 0);
  EXPECT_TRUE(fs::is_empty(volumeTrash + "files"));
  EXPECT_TRUE(fs::is_empty(volumeTrash + "info"));
  EXPECT_TRUE(fs::is_empty(trash_ + "files"));
}

// A shared $topdir/.Trash is used only as a directory with the sticky bit, no link: without the
// bit (or as a link) its items are not listed, --status says why, and a drop goes to
// .Trash-$uid instead.
TEST_F(TrashVolumes, ASharedTrashWithoutTheStickyBitOrALinkIsNotUsed) {
  std::string why;
  const std::string vol = Volume(&why);
  if (vol.empty()) GTEST_SKIP() << "skipped: " << why;
  const std::string elsewhere = vol + "elsewhere/";
  for (const std::string& shared : {vol + ".Trash", elsewhere}) {
    for (const char* sub : {"files", "info"}) fs::create_directories(shared + "/" + Uid() + "/" + sub);
    WriteWholeFile(shared + "/" + Uid() + "/files/s.txt", "s");
    WriteWholeFile(shared + "/" + Uid() + "/info/s.txt.trashinfo", "[Trash Info]\nPath=s.txt\n");
    fs::permissions(shared + "/" + Uid(), fs::perms::owner_all, fs::perm_options::replace);
  }
  chmod((vol + ".Trash").c_str(), 0777);
  chmod(elsewhere.c_str(), 01777);
  struct Case {
    const char* name;
    const char* reason;
  };
  for (const Case& c : {Case{"no sticky bit", "is shared without the sticky bit"}, Case{"a link", "is a link"}}) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "a link") {
      fs::rename(vol + ".Trash", vol + "old-trash");
      fs::create_directory_symlink(elsewhere, vol + ".Trash");
    }
    EXPECT_EQ(Vok({"--list"}).out, "");
    const std::string status = Vok({"--status"}).out;
    EXPECT_NE(status.find("not used as a trash: " + vol + ".Trash " + c.reason + "\n"), std::string::npos) << status;
    const std::string file = vol + "n.txt";
    WriteWholeFile(file, "n");
    ASSERT_EQ(Vok({file}).exitCode, 0);
    EXPECT_TRUE(fs::exists(vol + ".Trash-" + Uid() + "/files/n.txt"));
    // The refused trash's own item is left as it was.
    const std::string refused = std::string(c.name) == "a link" ? elsewhere : vol + ".Trash/";
    EXPECT_EQ(ReadWholeFile(refused + Uid() + "/files/s.txt"), "s");
    fs::remove_all(vol + ".Trash-" + Uid());
  }
}

// A drop never destroys an item of another client's on its way in: gio trash of the same name,
// held between its steps (its info is there, its file not yet), and VOK held in its rename while
// gio trashes the name.
TEST_F(TrashVolumes, ADropRacingGioTrashOfTheSameNameReplacesNothing) {
  if (!Installed("gio") || !Installed("strace")) GTEST_SKIP() << "skipped: needs gio and strace";
  for (const bool gioFirst : {true, false}) {
    SCOPED_TRACE(gioFirst ? "gio held" : "VOK held");
    for (const char* sub : {"files", "info"}) {
      fs::remove_all(trash_ + sub);
      fs::create_directory(trash_ + sub);
      chmod((trash_ + sub).c_str(), 0700);
    }
    fs::create_directories(tree_.src + "/gio");
    fs::create_directories(tree_.src + "/vok");
    const std::string gios = tree_.src + "/gio/report.txt";
    const std::string ours = tree_.src + "/vok/report.txt";
    WriteWholeFile(gios, "gio's");
    WriteWholeFile(ours, "ours");
    const std::string first = gioFirst ? gios : ours;
    const std::string second = gioFirst ? ours : gios;
    // The first client's renames each wait three seconds.
    // (gio renames its file in with rename, VOK with renameat2, which replaces nothing.)
    std::vector<std::string> held = {"-f", "-o", "/dev/null", "-e",
                                     gioFirst ? "inject=rename:delay_enter=3000000" : "inject=renameat2:delay_enter=3000000"};
    if (gioFirst) {
      held.insert(held.end(), {"/usr/bin/gio", "trash", gios});
    } else {
      held.insert(held.end(), {VOK_BINARY, ours});
    }
    vok_test::Running holding = vok_test::StartVokProgram(tree_, "/usr/bin/strace", held, options_);
    const std::string firstInfo = trash_ + "info/report.txt.trashinfo";
    for (int i = 0; i < 1500 && !fs::exists(firstInfo); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(firstInfo));
    Result other = gioFirst ? Vok({ours}) : Peer("/usr/bin/gio", {"trash", gios});
    EXPECT_EQ(other.exitCode, 0) << other.err;
    EXPECT_TRUE(fs::exists(first)) << "the first client was not held";
    Result done = vok_test::Finish(holding, 60);
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(ReadWholeFile(trash_ + "files/report.txt"), gioFirst ? "gio's" : "ours");
    EXPECT_EQ(ReadWholeFile(trash_ + "files/report.2.txt"), gioFirst ? "ours" : "gio's");
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(Vok({"--list"}).out, tree_.src + "/gio/report.txt\n" + tree_.src + "/vok/report.txt\n");
  }
}

// A volume's trash directory that another user made (and its info/, open to all) is never
// used: it cannot be chosen, a recover directory inside it is refused, and a drop from that
// volume goes to the home trash, so that the other user sees no name and places nothing.
TEST_F(TrashVolumes, AnotherUsersTrashDirectoryIsNotUsed) {
  if (const std::string why = rel::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
  if (!rel::PrivateMounts) GTEST_SKIP() << "skipped: no private mount namespace";
  // A volume every user may reach and write in, as a shared stick or a shared disk is.
  const std::string vol = tree_.root + "/shared/";
  fs::create_directories(vol);
  ASSERT_EQ(rel::Shell("mount -t tmpfs -o mode=1777 tmpfs " + rel::Quoted(vol)), 0);
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{vol};
  const std::string theirs = vol + ".Trash-" + Uid();
  const std::string asOther = rel::SetprivPath() + " --reuid=" + std::to_string(rel::kOtherUser) +
                              " --regid=" + std::to_string(rel::kOtherUser) + " --clear-groups sh -c ";
  const std::string secret = vol + "secret.txt";
  // The other user made the trash directory; or the user's own is shared by mistake and the
  // other user made its info/. Either way the other user would see and place every item.
  for (const bool theirTrash : {true, false}) {
    SCOPED_TRACE(theirTrash ? "their trash directory" : "their info/ in a shared trash directory");
    fs::remove_all(theirs);
    if (!theirTrash) fs::create_directory(theirs);
    chmod(theirs.c_str(), 01777);
    const std::string make = (theirTrash ? "mkdir -m 1777 " + rel::Quoted(theirs) + " && " : std::string()) +
                             "mkdir -m 777 " + rel::Quoted(theirs + "/info") +
                             " && printf '[Trash Info]\\nPath=mal/notes.txt\\n' > " +
                             rel::Quoted(theirs + "/info/notes.txt.trashinfo");
    ASSERT_EQ(rel::Shell(asOther + rel::Quoted(make)), 0);
    fs::create_directory(theirs + "/files");
    chmod((theirs + "/files").c_str(), 0700);
    WriteWholeFile(theirs + "/files/notes.txt", "victim's notes");
    const auto before = rel::Snapshot(theirs + "/info");
    Result chosen = Vok({"--recover-dir", theirs + "/files/"});
    EXPECT_EQ(chosen.exitCode, 1);
    EXPECT_NE(chosen.err.find(theirTrash ? "which others may change" : "may be written by others"), std::string::npos)
        << chosen.err;
    Choose(theirs + "/files/");
    WriteWholeFile(secret, "secret");
    EXPECT_EQ(Vok({secret}).exitCode, 1);
    EXPECT_EQ(ReadWholeFile(secret), "secret");
    EXPECT_EQ(Vok({"--recover", vol + "mal/notes.txt"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(vol + "mal"));
    EXPECT_EQ(rel::Snapshot(theirs + "/info"), before);
  }
  // The user's own trash directory with an info/ that is someone else's: refused for it alone.
  fs::remove_all(theirs);
  for (const char* sub : {"", "/files", "/info"}) {
    fs::create_directory(theirs + sub);
    chmod((theirs + sub).c_str(), 0700);
  }
  ASSERT_EQ(chown((theirs + "/info").c_str(), rel::kOtherUser, rel::kOtherUser), 0);
  Result chosen = Vok({"--recover-dir", theirs + "/files/"});
  EXPECT_EQ(chosen.exitCode, 1);
  EXPECT_NE(chosen.err.find(theirs + "/info belongs to another user"), std::string::npos) << chosen.err;
  const auto before = rel::Snapshot(theirs + "/info");
  Choose(trash_ + "files/");
  Result drop = Vok({secret});
  EXPECT_EQ(drop.exitCode, 0) << drop.err;
  EXPECT_EQ(ReadWholeFile(trash_ + "files/secret.txt"), "secret");
  EXPECT_EQ(rel::Snapshot(theirs + "/info"), before);
  EXPECT_EQ(Vok({"--list"}).out, secret + "\n");
}

}  // namespace
