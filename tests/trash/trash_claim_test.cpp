// SPDX-License-Identifier: GPL-3.0-or-later
// Claiming names in a trash beside the real peers: gio's numbering, what trash-list and gio
// list of what VOK put there, nothing ever replaced (not even while gio trashes the same name
// between VOK's steps), Set Dir's rewrite, and items forgotten once they left.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <set>

#include "tests/trash/peer_tools.h"
#include "trash/directory_sizes.h"
#include "trash/trash_claim.h"
#include "trash/trash_info.h"
#include "trash/trash_listing.h"

namespace trash_test {
namespace {

// A drop's steps as the store takes them: the name claimed, then the item renamed in under it
// with a rename that replaces nothing; a name found taken in files/ gets the next one.
std::string DropInto(const TrashDirectory& trash, const std::string& path, std::int64_t when = std::time(nullptr)) {
  TrashClaim claim(trash);
  if (!claim.Claim(path, when)) return "";
  for (int tries = 0; tries < 10; ++tries) {
    if (renameat2(AT_FDCWD, path.c_str(), trash.Files(), claim.Name().c_str(), RENAME_NOREPLACE) == 0) {
      claim.Keep();
      return claim.Name();
    }
    if (errno != EEXIST || !claim.ClaimAnother()) break;
  }
  return "";
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  return Sorted(names);
}

class TrashClaims : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    TrashCheck check;
    home_ = OpenHomeTrash(MakeMissing::Yes, &check);
    ASSERT_TRUE(home_.IsOpen()) << static_cast<int>(check);
  }
  std::string Info(const std::string& name) { return ReadWholeFile(HomeTrash() + "info/" + name + ".trashinfo"); }
  TrashDirectory home_;
};

// gio, run here three times on each kind of name, numbers them as NumberedTrashName does: at
// the first ".", counting a leading one (.2.bashrc), folders alike.
TEST_F(TrashClaims, NamesAreNumberedAsGioNumbersThem) {
  if (!Installed("gio")) GTEST_SKIP() << "skipped: gio is not installed";
  const std::vector<std::string> kNames = {"report.txt", "noext", ".dot", ".dot.txt", "a.tar.gz", "x.", "folder", "folder.d"};
  std::vector<std::string> expected;
  for (int round = 1; round <= 3; ++round) {
    std::vector<std::string> argv = {"gio", "trash"};
    for (const std::string& name : kNames) {
      if (name.rfind("folder", 0) == 0) fs::create_directories(src_ + "/" + name);
      else Source(name);
      argv.push_back(src_ + "/" + name);
      expected.push_back(round == 1 ? name : NumberedTrashName(name, round));
    }
    ASSERT_EQ(Peer(argv).exitCode, 0);
  }
  EXPECT_EQ(NamesIn(HomeTrash() + "files"), Sorted(expected));
}

// What VOK claimed and moved in shows in trash-list and gio trash --list under its original
// path, odd names included, beside a gio item of the same name; trash-restore and gio put
// VOK's items back where they came from.
TEST_F(TrashClaims, ThePeersListAndRestoreWhatVokPutThere) {
  const std::string gios = Source("theirs/a b.txt", "gio's");
  const bool gioTrashed = Installed("gio");
  if (gioTrashed) {
    ASSERT_EQ(Peer({"gio", "trash", gios}).exitCode, 0);
  }
  const std::vector<std::string> ours = {Source("ours/a b.txt", "ours"), Source("ours/100%.txt"),
                                         Source("ours/new\nline=#?"), Source("ours/ünï.txt")};
  fs::create_directories(src_ + "/ours/folder");
  std::vector<std::string> expected = ours;
  expected.push_back(src_ + "/ours/folder");
  for (const std::string& path : expected) ASSERT_NE(DropInto(home_, path), "") << path;
  EXPECT_EQ(Info(gioTrashed ? "a b.2.txt" : "a b.txt").rfind("[Trash Info]\nPath=" + src_ + "/ours/a%20b.txt\nDeletionDate=", 0),
            0u);
  struct stat st {};
  ASSERT_EQ(stat((HomeTrash() + "info/100%.txt.trashinfo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  if (gioTrashed) expected.push_back(gios);
  std::vector<std::string> listed;
  for (const TrashItem& item : ListTrash(home_)) listed.push_back(item.originalPath);
  EXPECT_EQ(Sorted(listed), Sorted(expected));

  if (HaveTrashCli()) {
    // trash-list prints a newline in a name as it is: compare the names without one.
    std::vector<std::string> plain;
    for (const std::string& path : expected) {
      if (path.find('\n') == std::string::npos) plain.push_back(path);
    }
    std::vector<std::string> printed;
    for (const std::string& path : TrashListPaths(Peer({"trash-list"}).out)) {
      if (path.find("line=#?") == std::string::npos && path.find("/ours/new") == std::string::npos) printed.push_back(path);
    }
    EXPECT_EQ(printed, Sorted(plain));
    const Ran restored = Peer({"trash-restore", ours[1]}, "0\n");
    EXPECT_EQ(ReadWholeFile(ours[1]), "x") << restored.out << restored.err;
  }
  if (HaveGio()) {
    const std::vector<std::string> gioPaths = GioListPaths(Gio({"trash", "--list"}).out);
    for (const std::string& path : {ours[0], ours[3], gios}) {
      EXPECT_NE(std::find(gioPaths.begin(), gioPaths.end(), path), gioPaths.end()) << path;
    }
    const Ran restored = Gio({"trash", "--restore", "trash:///a%20b.2.txt"});
    EXPECT_EQ(ReadWholeFile(ours[0]), "ours") << restored.err;
    EXPECT_FALSE(fs::exists(HomeTrash() + "info/a b.2.txt.trashinfo"));
  }
}

// A name is free only when neither info/ nor files/ has it: another program's info whose item
// is on its way, an orphan in files/, or both. Whatever holds the name stays as it was.
TEST_F(TrashClaims, ATakenNameIsNeverReplaced) {
  struct Case {
    const char* name;
    bool info, file;
    const char* claimed;
  };
  const Case kCases[] = {
      {"info.txt", true, false, "info.2.txt"},
      {"orphan.txt", false, true, "orphan.2.txt"},
      {"both.txt", true, true, "both.2.txt"},
      {"free.txt", false, false, "free.txt"},
  };
  const std::string theirs = "[Trash Info]\nPath=/elsewhere/x\nDeletionDate=2026-01-01T00:00:00\n";
  for (const Case& c : kCases) {
    if (c.info) WriteWholeFile(HomeTrash() + "info/" + c.name + ".trashinfo", theirs);
    if (c.file) WriteWholeFile(HomeTrash() + "files/" + c.name, "theirs");
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Source(std::string("drop/") + c.name, "ours");
    TrashClaim claim(home_);
    ASSERT_TRUE(claim.Claim(path, std::time(nullptr)));
    EXPECT_EQ(claim.Name(), c.claimed);
    // The orphan never has the new item's info, not even for a moment.
    if (!c.info) {
      EXPECT_EQ(fs::exists(HomeTrash() + "info/" + c.name + ".trashinfo"), !c.file);
    }
    ASSERT_EQ(renameat2(AT_FDCWD, path.c_str(), home_.Files(), claim.Name().c_str(), RENAME_NOREPLACE), 0);
    claim.Keep();
    EXPECT_EQ(ReadWholeFile(HomeTrash() + "files/" + c.claimed), "ours");
    if (c.info) {
      EXPECT_EQ(Info(c.name), theirs);
    }
    if (c.file) {
      EXPECT_EQ(ReadWholeFile(HomeTrash() + "files/" + c.name), "theirs");
    }
  }
}

// Eight processes drop twenty-five report.txt each at the same instant: two hundred items, each
// under a name of its own with its own info, none replaced.
TEST_F(TrashClaims, ClaimsAtTheSameInstantGetNamesOfTheirOwn) {
  constexpr int kProcesses = 8, kEach = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kEach; ++i) Source("p" + std::to_string(p) + "/" + std::to_string(i) + "/report.txt", std::to_string(p * kEach + i));
  }
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      TrashCheck check;
      TrashDirectory trash = OpenHomeTrash(MakeMissing::No, &check);
      bool all = trash.IsOpen();
      for (int i = 0; i < kEach && all; ++i) {
        all = !DropInto(trash, src_ + "/p" + std::to_string(p) + "/" + std::to_string(i) + "/report.txt").empty();
      }
      _exit(all ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> contents;
  for (const TrashItem& item : ListTrash(home_)) {
    EXPECT_FALSE(item.IsOrphan()) << item.name;
    const std::string content = ReadWholeFile(HomeTrash() + "files/" + item.name);
    EXPECT_EQ(item.originalPath, src_ + "/p" + std::to_string(std::stoi(content) / kEach) + "/" +
                                     std::to_string(std::stoi(content) % kEach) + "/report.txt");
    contents.insert(content);
  }
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kProcesses * kEach));
  EXPECT_EQ(NamesIn(HomeTrash() + "info").size(), static_cast<std::size_t>(kProcesses * kEach));
}

// On a file system blind to case (vfat), a name that differs only in case is taken: in files/
// (an orphan REPORT.TXT) as in info/ (another program's Notes.txt.trashinfo).
TEST_F(TrashClaims, NamesAreComparedAsTheFileSystemCompares) {
  std::string why;
  const std::string top = MountVolume(&why, "vfat", "fat");
  if (top.empty()) GTEST_SKIP() << "skipped: " << why;
  fs::create_directories(top + "docs");
  UserTrashes trashes = UserTrashes::Open(MakeMissing::No);
  const DirHandle docs = OpenDirectory(top + "docs");
  const TrashTarget target = trashes.TargetFor(docs);
  CloseDirectory(docs);
  ASSERT_NE(target.trash, nullptr);
  ASSERT_EQ(target.trash->Path(), top + ".Trash-" + std::to_string(geteuid()) + "/");
  ASSERT_TRUE(target.byRename);
  const std::string trash = target.trash->Path();
  WriteWholeFile(trash + "files/REPORT.TXT", "orphan");
  WriteWholeFile(trash + "info/Notes.txt.trashinfo", "[Trash Info]\nPath=elsewhere/Notes.txt\n");
  WriteWholeFile(top + "docs/report.txt", "ours");
  WriteWholeFile(top + "docs/notes.txt", "ours too");
  EXPECT_EQ(DropInto(*target.trash, top + "docs/report.txt"), "report.2.txt");
  EXPECT_EQ(DropInto(*target.trash, top + "docs/notes.txt"), "notes.2.txt");
  EXPECT_EQ(ReadWholeFile(trash + "files/REPORT.TXT"), "orphan");
  EXPECT_EQ(ReadWholeFile(trash + "info/Notes.txt.trashinfo"), "[Trash Info]\nPath=elsewhere/Notes.txt\n");
}

// A claim that fails takes its info away again, and only its own: an info that another
// program put in its place meanwhile stays.
TEST_F(TrashClaims, AReleasedClaimTakesOnlyItsOwnInfo) {
  {
    TrashClaim claim(home_);
    ASSERT_TRUE(claim.Claim(src_ + "/gone.txt", std::time(nullptr)));
    EXPECT_TRUE(fs::exists(HomeTrash() + "info/gone.txt.trashinfo"));
  }
  EXPECT_FALSE(fs::exists(HomeTrash() + "info/gone.txt.trashinfo"));
  TrashClaim claim(home_);
  ASSERT_TRUE(claim.Claim(src_ + "/swapped.txt", std::time(nullptr)));
  const std::string info = HomeTrash() + "info/swapped.txt.trashinfo";
  WriteWholeFile(info + ".new", "another's");
  ASSERT_EQ(rename((info + ".new").c_str(), info.c_str()), 0);
  claim.Release();
  EXPECT_EQ(ReadWholeFile(info), "another's");
}

// gio trashes the same name between VOK's steps, held in its rename by strace: whichever
// claims first keeps report.txt, the other gets report.2.txt, and both files are there with
// their own infos. A young info whose item has not arrived is never removed as stale.
TEST_F(TrashClaims, GioTrashingTheSameNameMeanwhileReplacesNothing) {
  if (!Installed("gio") || !Installed("strace")) GTEST_SKIP() << "skipped: needs gio and strace";
  for (const bool gioFirst : {true, false}) {
    SCOPED_TRACE(gioFirst ? "gio claims first" : "VOK claims first");
    fs::remove_all(HomeTrash() + "files");
    fs::remove_all(HomeTrash() + "info");
    TrashCheck check;
    home_ = OpenHomeTrash(MakeMissing::Yes, &check);
    const std::string gios = Source("gio/report.txt", "gio's");
    const std::string ours = Source("vok/report.txt", "ours");
    std::unique_ptr<TrashClaim> claim;
    if (!gioFirst) {
      claim = std::make_unique<TrashClaim>(home_);
      ASSERT_TRUE(claim->Claim(ours, std::time(nullptr)));
    }
    // Each of gio's renames (its info's, then the file's) waits three seconds.
    Process gio({"strace", "-f", "-o", "/dev/null", "-e", "inject=rename:delay_enter=3000000", "gio", "trash", gios},
                PeerEnvironment(), root_);
    const std::string gioInfo = HomeTrash() + "info/" + (gioFirst ? "report.txt" : "report.2.txt") + ".trashinfo";
    for (int i = 0; i < 400 && !fs::exists(gioInfo); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(gioInfo));
    EXPECT_EQ(RemoveOldLonelyInfos(home_, std::time(nullptr)), 0);
    if (gioFirst) {
      claim = std::make_unique<TrashClaim>(home_);
      ASSERT_TRUE(claim->Claim(ours, std::time(nullptr)));
    }
    ASSERT_EQ(renameat2(AT_FDCWD, ours.c_str(), home_.Files(), claim->Name().c_str(), RENAME_NOREPLACE), 0);
    claim->Keep();
    EXPECT_EQ(claim->Name(), gioFirst ? "report.2.txt" : "report.txt");
    EXPECT_TRUE(fs::exists(gios)) << "gio was not held";
    const Ran ran = gio.Finish(30);
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ReadWholeFile(HomeTrash() + "files/" + claim->Name()), "ours");
    EXPECT_EQ(ReadWholeFile(HomeTrash() + "files/" + (gioFirst ? "report.txt" : "report.2.txt")), "gio's");
    std::vector<std::string> listed;
    for (const TrashItem& item : ListTrash(home_)) listed.push_back(item.originalPath);
    EXPECT_EQ(Sorted(listed), Sorted({gios, ours}));
  }
}

// A name too long for its info file's name is cut (the extension kept, no UTF-8 character
// split), where gio refuses such a file and trash-put loops; the Path keeps the whole name.
TEST_F(TrashClaims, ALongNameIsCutToFitItsInfo) {
  const std::string stem = std::string(200, 'l') + "\xc3\xa9" + std::string(48, 'm');
  const std::string path = Source(stem + ".txt", "long");
  const std::string name = DropInto(home_, path);
  ASSERT_FALSE(name.empty());
  EXPECT_LE(name.size() + std::strlen(".trashinfo"), 255u);
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  EXPECT_EQ(name.find('\xc3') == std::string::npos, name.find('\xa9') == std::string::npos);
  TrashItem item;
  ASSERT_TRUE(ReadTrashItem(home_, name, &item));
  EXPECT_EQ(item.originalPath, path);
  const std::string again = Source(stem + ".txt", "again");
  const std::string second = DropInto(home_, again);
  EXPECT_EQ(second, NumberedTrashName(name, 2));
}

// Set Dir: the item's info is rewritten with the new place (its date kept), and the peers then
// show the new place; an orphan is given an info, and the peers see it too.
TEST_F(TrashClaims, SetDirRewritesThePathThePeersShow) {
  const std::string path = Source("old/moved.txt");
  ASSERT_EQ(DropInto(home_, path, 1767225600), "moved.txt");
  const std::string before = Info("moved.txt");
  const std::string date = before.substr(before.find("DeletionDate="));
  ASSERT_EQ(RewriteTrashPath(home_, "moved.txt", src_ + "/new place/moved.txt"), InfoChange::Done);
  EXPECT_EQ(Info("moved.txt"), "[Trash Info]\nPath=" + src_ + "/new%20place/moved.txt\n" + date);
  WriteWholeFile(HomeTrash() + "files/stray", "s");
  ASSERT_EQ(GiveOrphanInfo(home_, "stray", src_ + "/found/stray", std::time(nullptr)), InfoChange::Done);
  EXPECT_EQ(GiveOrphanInfo(home_, "stray", src_ + "/again/stray", std::time(nullptr)), InfoChange::InfoTaken);
  EXPECT_EQ(RewriteTrashPath(home_, "nothing", "/x/nothing"), InfoChange::ItemGone);
  EXPECT_EQ(NamesIn(HomeTrash() + "info"), Sorted({"moved.txt.trashinfo", "stray.trashinfo"}));
  const std::vector<std::string> expected = {src_ + "/found/stray", src_ + "/new place/moved.txt"};
  if (HaveTrashCli()) {
    EXPECT_EQ(TrashListPaths(Peer({"trash-list"}).out), expected);
  }
  if (HaveGio()) {
    EXPECT_EQ(GioListPaths(Gio({"trash", "--list"}).out), expected);
  }
}

// An item's info goes once the item has left, with its directorysizes line; an item still
// there keeps both.
TEST_F(TrashClaims, ForgottenItemsLoseTheirInfoOnlyOnceGone) {
  fs::create_directories(src_ + "/left/sub");
  fs::create_directories(src_ + "/stays");
  ASSERT_EQ(DropInto(home_, src_ + "/left"), "left");
  ASSERT_EQ(DropInto(home_, src_ + "/stays"), "stays");
  ASSERT_TRUE(RecordFolderSize(home_, "left"));
  ASSERT_TRUE(RecordFolderSize(home_, "stays"));
  fs::rename(HomeTrash() + "files/left", src_ + "/left");
  EXPECT_EQ(ForgetTrashItems(home_, {"left", "stays"}), 1);
  EXPECT_FALSE(fs::exists(HomeTrash() + "info/left.trashinfo"));
  EXPECT_TRUE(fs::exists(HomeTrash() + "info/stays.trashinfo"));
  const std::vector<DirectorySize> sizes = ReadDirectorySizes(home_);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].name, "stays");
}

}  // namespace
}  // namespace trash_test
