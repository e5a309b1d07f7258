// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the user's trashes as the file manager does: the home trash made private, each
// volume's trash (a loop-mounted ext4 volume of the test's own), the shared .Trash only with
// its sticky bit and never a link, and no trash that another user made or can reach into.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>

#include "tests/trash/peer_tools.h"
#include "trash/trash_claim.h"
#include "trash/trash_info.h"
#include "trash/trash_listing.h"

namespace trash_test {
namespace {

const std::string kUid = std::to_string(geteuid());

std::string OriginalOf(const TrashDirectory& trash, const std::string& name) {
  TrashItem item;
  return ReadTrashItem(trash, name, &item) ? item.originalPath : "(none)";
}

// The trash UserTrashes finds at path (with its "/"), or nullptr.
const TrashDirectory* Found(const UserTrashes& trashes, const std::string& path) {
  for (const TrashDirectory& trash : trashes.All()) {
    if (trash.Path() == path) return &trash;
  }
  return nullptr;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class TrashDirectories : public PeerTest {
 protected:
  // The trash a file in directory goes into, as UserTrashes chooses it.
  TrashTarget TargetFor(UserTrashes* trashes, const std::string& directory) {
    const DirHandle from = OpenDirectory(directory);
    TrashTarget target = trashes->TargetFor(from);
    CloseDirectory(from);
    return target;
  }
};

TEST_F(TrashDirectories, TheHomeTrashIsMadePrivateWhereMissing) {
  TrashCheck check;
  EXPECT_FALSE(OpenHomeTrash(MakeMissing::No, &check).IsOpen());
  EXPECT_EQ(check, TrashCheck::Missing);
  const TrashDirectory home = OpenHomeTrash(MakeMissing::Yes, &check);
  ASSERT_TRUE(home.IsOpen());
  EXPECT_TRUE(home.IsHome());
  EXPECT_EQ(home.Path(), HomeTrash());
  EXPECT_EQ(home.Top(), data_ + "/");
  for (const char* sub : {"", "files", "info"}) EXPECT_EQ(ModeOf(HomeTrash() + sub), 0700u) << sub;
}

// Each folder of a trash is checked: the user's, closed to group and others, no link; a trash
// that fails is not used, and says which folder failed and why.
TEST_F(TrashDirectories, ATrashThatFailsItsChecksIsNotUsed) {
  struct Case {
    const char* what;
    std::function<void(const std::string& trash)> spoil;
    TrashCheck check;
    const char* where;
  };
  const Case kCases[] = {
      {"Trash a link", [&](const std::string& t) { fs::rename(t, root_ + "/elsewhere"); fs::create_directory_symlink(root_ + "/elsewhere", t); },
       TrashCheck::Link, ""},
      {"Trash 0775", [](const std::string& t) { chmod(t.c_str(), 0775); }, TrashCheck::OpenToOthers, ""},
      {"files 0703", [](const std::string& t) { chmod((t + "/files").c_str(), 0703); }, TrashCheck::OpenToOthers, "/files"},
      {"info 0770", [](const std::string& t) { chmod((t + "/info").c_str(), 0770); }, TrashCheck::OpenToOthers, "/info"},
      {"info a link", [&](const std::string& t) { fs::rename(t + "/info", root_ + "/info"); fs::create_directory_symlink(root_ + "/info", t + "/info"); },
       TrashCheck::Link, "/info"},
      {"files another's", [](const std::string& t) { chown((t + "/files").c_str(), 65534, 65534); }, TrashCheck::NotUsers,
       "/files"},
      {"info a file", [](const std::string& t) { fs::remove(t + "/info"); WriteWholeFile(t + "/info", ""); },
       TrashCheck::NotDirectory, "/info"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.check == TrashCheck::NotUsers && geteuid() != 0) continue;
    fs::remove_all(data_);
    fs::remove_all(root_ + "/elsewhere");
    fs::remove_all(root_ + "/info");
    TrashCheck check;
    ASSERT_TRUE(OpenHomeTrash(MakeMissing::Yes, &check).IsOpen());
    c.spoil(data_ + "/Trash");
    std::string where;
    EXPECT_FALSE(OpenHomeTrash(MakeMissing::Yes, &check, &where).IsOpen());
    EXPECT_EQ(check, c.check);
    EXPECT_EQ(where, data_ + "/Trash" + c.where);
    const UserTrashes trashes = UserTrashes::Open(MakeMissing::Yes);
    EXPECT_EQ(Found(trashes, HomeTrash()), nullptr);
    ASSERT_FALSE(trashes.Refused().empty());
    EXPECT_EQ(trashes.Refused()[0].check, c.check);
  }
}

// trash-put makes the home trash's directory 0755 (its files/ and info/ 0700): others may only
// look in, so it is closed to them when opened, and used; so is a files/ others may only read.
TEST_F(TrashDirectories, ATrashOthersMayOnlyReadIsClosedAndUsed) {
  if (HaveTrashCli()) {
    ASSERT_EQ(Peer({"trash-put", Source("a.txt")}).exitCode, 0);
  } else {
    TrashCheck made;
    ASSERT_TRUE(OpenHomeTrash(MakeMissing::Yes, &made).IsOpen());
    chmod(HomeTrash().c_str(), 0755);
  }
  chmod((HomeTrash() + "files").c_str(), 0750);
  TrashCheck check;
  const TrashDirectory home = OpenHomeTrash(MakeMissing::No, &check);
  ASSERT_TRUE(home.IsOpen()) << static_cast<int>(check);
  for (const char* sub : {"", "files", "info"}) EXPECT_EQ(ModeOf(HomeTrash() + sub), 0700u) << sub;
  if (HaveTrashCli()) {
    EXPECT_EQ(OriginalOf(home, "a.txt"), src_ + "/a.txt");
  }
}

// gio trashes a file of the volume into $top/.Trash-$uid, which VOK then finds and lists under
// the place gio's relative Path gives; VOK's own drop from the volume goes there by a rename
// (the inode stays), and trash-list sees it there.
TEST_F(TrashDirectories, AVolumesTrashIsFoundListedAndDroppedIntoByRename) {
  std::string why;
  const std::string top = MountVolume(&why);
  if (top.empty()) GTEST_SKIP() << "skipped: " << why;
  fs::create_directories(top + "docs");
  WriteWholeFile(top + "docs/gio.txt", "gio's");
  WriteWholeFile(top + "docs/ours.txt", "ours");
  if (Installed("gio")) {
    ASSERT_EQ(Peer({"gio", "trash", top + "docs/gio.txt"}).exitCode, 0);
  }
  UserTrashes trashes = UserTrashes::Open(MakeMissing::Yes);
  const std::string volumeTrash = top + ".Trash-" + kUid + "/";
  if (Installed("gio")) {
    const TrashDirectory* found = Found(trashes, volumeTrash);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Top(), top);
    EXPECT_EQ(OriginalOf(*found, "gio.txt"), top + "docs/gio.txt");
    EXPECT_EQ(ReadWholeFile(volumeTrash + "info/gio.txt.trashinfo").find("Path=docs/gio.txt\n") != std::string::npos, true);
  }
  struct stat before {};
  ASSERT_EQ(stat((top + "docs/ours.txt").c_str(), &before), 0);
  const TrashTarget target = TargetFor(&trashes, top + "docs");
  ASSERT_NE(target.trash, nullptr);
  EXPECT_EQ(target.trash->Path(), volumeTrash);
  EXPECT_TRUE(target.byRename);
  TrashClaim claim(*target.trash);
  ASSERT_TRUE(claim.Claim(top + "docs/ours.txt", std::time(nullptr)));
  ASSERT_EQ(renameat2(AT_FDCWD, (top + "docs/ours.txt").c_str(), target.trash->Files(), claim.Name().c_str(),
                      RENAME_NOREPLACE), 0);
  claim.Keep();
  struct stat after {};
  ASSERT_EQ(stat((volumeTrash + "files/ours.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Relative to the volume, as the Trash specification asks of a volume's trash.
  EXPECT_NE(ReadWholeFile(volumeTrash + "info/ours.txt.trashinfo").find("Path=docs/ours.txt\n"), std::string::npos);
  if (HaveTrashCli()) {
    const std::vector<std::string> listed = TrashListPaths(Peer({"trash-list"}).out);
    EXPECT_NE(std::find(listed.begin(), listed.end(), top + "docs/ours.txt"), listed.end());
  }
  // A file of the home trash's own file system goes to the home trash, by a rename.
  const TrashTarget homeTarget = TargetFor(&trashes, src_);
  ASSERT_NE(homeTarget.trash, nullptr);
  EXPECT_TRUE(homeTarget.trash->IsHome());
  EXPECT_TRUE(homeTarget.byRename);
}

// The shared $top/.Trash holds the user's trash ($top/.Trash/$uid, made 0700) only when it is a
// directory with the sticky bit and no link; otherwise $top/.Trash-$uid is used, as trash-put
// does, and the failed .Trash is reported.
TEST_F(TrashDirectories, TheSharedTrashNeedsItsStickyBitAndNoLink) {
  std::string why;
  const std::string top = MountVolume(&why);
  if (top.empty()) GTEST_SKIP() << "skipped: " << why;
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string used;
    TrashCheck refusal;
  };
  const Case kCases[] = {
      {"sticky", [&] { fs::create_directory(top + ".Trash"); chmod((top + ".Trash").c_str(), 01777); },
       top + ".Trash/" + kUid + "/", TrashCheck::Usable},
      {"not sticky", [&] { fs::create_directory(top + ".Trash"); chmod((top + ".Trash").c_str(), 0777); },
       top + ".Trash-" + kUid + "/", TrashCheck::NotSticky},
      {"a link", [&] { fs::create_directory(top + "real"); chmod((top + "real").c_str(), 01777); fs::create_directory_symlink("real", top + ".Trash"); },
       top + ".Trash-" + kUid + "/", TrashCheck::Link},
      {"absent", [] {}, top + ".Trash-" + kUid + "/", TrashCheck::Usable},
  };
  fs::create_directories(top + "docs");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const char* old : {".Trash", "real", ".Trash-0"}) fs::remove_all(top + old);
    fs::remove_all(top + ".Trash-" + kUid);
    c.make();
    UserTrashes trashes = UserTrashes::Open(MakeMissing::Yes);
    const TrashTarget target = TargetFor(&trashes, top + "docs");
    ASSERT_NE(target.trash, nullptr);
    EXPECT_EQ(target.trash->Path(), c.used);
    EXPECT_EQ(ModeOf(c.used), 0700u);
    if (c.refusal != TrashCheck::Usable) {
      ASSERT_FALSE(trashes.Refused().empty());
      EXPECT_EQ(trashes.Refused()[0].path, top + ".Trash");
      EXPECT_EQ(trashes.Refused()[0].check, c.refusal);
    }
    if (HaveTrashCli()) {
      // trash-put picks the same trash.
      WriteWholeFile(top + "docs/peer.txt", "p");
      ASSERT_EQ(Peer({"trash-put", top + "docs/peer.txt"}).exitCode, 0);
      EXPECT_TRUE(fs::exists(c.used + "files/peer.txt"));
    }
  }
}

// A trash on the volume made by another user (issue of a shared top directory): the trash
// directory and its info/ are theirs and open to all, only files/ the user's. VOK never uses
// it: its infos are never read as places, and a drop from that volume goes to the home trash.
// The same when only info/ is another's, inside a trash directory of the user's.
TEST_F(TrashDirectories, ATrashAnotherUserMadeIsNeverUsed) {
  if (geteuid() != 0 || !Installed("setpriv")) GTEST_SKIP() << "skipped: a second user needs root and setpriv";
  std::string why;
  const std::string top = MountVolume(&why);
  if (top.empty()) GTEST_SKIP() << "skipped: " << why;
  chmod(top.c_str(), 01777);
  const std::string trash = top + ".Trash-" + kUid;
  for (const bool wholeTrash : {true, false}) {
    SCOPED_TRACE(wholeTrash ? "their trash directory" : "their info/");
    fs::remove_all(trash);
    if (wholeTrash) {
      ASSERT_EQ(AsOtherUser({"mkdir", "-m", "0777", trash, trash + "/info"}).exitCode, 0);
    } else {
      fs::create_directory(trash);
      chmod(trash.c_str(), 0700);
      ASSERT_EQ(AsOtherUser({"mkdir", "-m", "0777", top + "theirs"}).exitCode, 0);
      fs::rename(top + "theirs", trash + "/info");
    }
    fs::create_directory(trash + "/files");
    chmod((trash + "/files").c_str(), 0700);
    WriteWholeFile(trash + "/files/notes.txt", "victim's");
    // Their info for the user's item (written before the trash directory was closed to them).
    const std::string planted = "[Trash Info]\nPath=mal/notes.txt\n";
    if (wholeTrash) {
      ASSERT_EQ(AsOtherUser({"sh", "-c", "printf '" + planted + "' > '" + trash + "/info/notes.txt.trashinfo'"}).exitCode, 0);
    } else {
      WriteWholeFile(trash + "/info/notes.txt.trashinfo", planted);
    }
    fs::create_directories(top + "docs");
    UserTrashes trashes = UserTrashes::Open(MakeMissing::Yes);
    EXPECT_EQ(Found(trashes, trash + "/"), nullptr);
    const auto refused = std::find_if(trashes.Refused().begin(), trashes.Refused().end(),
                                      [&](const RefusedTrash& r) { return r.path.rfind(trash, 0) == 0; });
    ASSERT_NE(refused, trashes.Refused().end());
    EXPECT_EQ(refused->check, TrashCheck::NotUsers);
    EXPECT_EQ(refused->path, wholeTrash ? trash : trash + "/info");
    const TrashTarget target = TargetFor(&trashes, top + "docs");
    ASSERT_NE(target.trash, nullptr);
    EXPECT_TRUE(target.trash->IsHome());
    EXPECT_FALSE(target.byRename);
  }
}

// The trash's own folders and files are never items to drop: the trash directory, files/,
// info/, an info file, directorysizes; an item in files/ is.
TEST_F(TrashDirectories, TheTrashsOwnEntriesAreKnown) {
  UserTrashes trashes = UserTrashes::Open(MakeMissing::Yes);
  WriteWholeFile(HomeTrash() + "info/a.trashinfo", "");
  WriteWholeFile(HomeTrash() + "directorysizes", "");
  WriteWholeFile(HomeTrash() + "files/a", "");
  struct Case {
    std::string path;
    bool owned;
  };
  const Case kCases[] = {
      {HomeTrash(), true},          {HomeTrash() + "files", true},          {HomeTrash() + "info", true},
      {HomeTrash() + "info/a.trashinfo", true}, {HomeTrash() + "directorysizes", true}, {HomeTrash() + "files/a", false},
      {src_, false},
  };
  for (const Case& c : kCases) {
    const std::string path = c.path.back() == '/' ? c.path.substr(0, c.path.size() - 1) : c.path;
    EXPECT_EQ(trashes.OwnsEntry(PathFacts(path), PathFacts(fs::path(path).parent_path().string())), c.owned) << path;
  }
}

// Mount points as mountinfo escapes them, and the kernel's own file systems left out.
TEST_F(TrashDirectories, MountInfoIsReadWithItsEscapes) {
  const std::string text =
      "36 35 98:0 / /mnt/my\\040disk rw,noatime master:1 - ext3 /dev/root rw\n"
      "37 35 0:5 / /proc rw - proc proc rw\n"
      "38 35 0:30 / /media/usb rw shared:2 master:3 - vfat /dev/sdb1 rw\n"
      "garbage line\n";
  const std::vector<MountedVolume> volumes = ParseMountInfo(text);
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].top, "/mnt/my disk/");
  EXPECT_EQ(volumes[0].device, makedev(98, 0));
  EXPECT_EQ(volumes[1].top, "/media/usb/");
  EXPECT_EQ(volumes[1].type, "vfat");
}

}  // namespace
}  // namespace trash_test
