// SPDX-License-Identifier: GPL-3.0-or-later
// Another user who shares a group with the victim, and so may rename, link and make names in
// the group's folders, against the victim's vok: nothing of the victim's is deleted, made
// writable, read or sent elsewhere through it. Run as root, the victim (uid 61001) and the other
// user (uid 65534) both in group 61000, each started through setpriv.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "file_systems.h"
#include "helper_support.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "rel_support.h"
#include "resources/texts.h"
#include "shared_group.h"

namespace {

using rel::FileSystemKind;
using rel::Home;
using rel::SharedGroup;

constexpr const char* kPartialPrefix = ".vok-partial-";
constexpr const char* kNoStrace = "strace is not installed (scripts/deps test)";

// A name of the form VOK's hidden copies of "build" have, made up by the other user.
constexpr const char* kForgedName = ".vok-partial-build-0123456789abcdef0123456789abcdef";

std::string Box(const std::string& text) { return std::string(kCaptionVok) + ": " + text + "\n"; }

// What a folder holds, and the folder itself: a snapshot that any change, a mode included, breaks.
std::map<std::string, std::string> Whole(const std::string& folder) {
  auto entries = rel::Snapshot(folder);
  struct stat info {};
  entries["."] = lstat(folder.c_str(), &info) == 0 ? std::to_string(info.st_mode) + " uid " + std::to_string(info.st_uid)
                                                   : "missing";
  return entries;
}

// The victim's build output in the project, and their documents: docs/private (0555, the other
// user may not delete in it) holding secret.
void MakeBuild(const std::string& project) {
  for (const std::string& folder : {project + "build", project + "build/sub"}) {
    rel::fs::create_directories(folder);
    rel::VictimsInTheGroup(folder, 02775);
  }
  rel::WriteFile(project + "build/a.out", "the victim's build");
  rel::WriteFile(project + "build/sub/log", "a log");
  for (const char* file : {"build/a.out", "build/sub/log"}) rel::VictimsInTheGroup(project + file, 0664);
}

void MakeDocuments(const std::string& folder) {
  rel::fs::create_directories(folder + "/private");
  rel::WriteFile(folder + "/private/secret", "the victim's secret");
  rel::VictimsInTheGroup(folder + "/private/secret", 0444);
  rel::VictimsInTheGroup(folder + "/private", 0555);
  rel::VictimsInTheGroup(folder, 02775);
}

// A project folder of the group's on a file system of its own (the recover directory is on
// another), the victim's recover directory, and VOK.INI naming it.
class SharedProject : public ::testing::TestWithParam<FileSystemKind> {
 protected:
  void SetUp() override {
    if (const std::string why = group_.WhyNot(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    mounted_ = rel::MountedFileSystem::Make(GetParam(), &why);
    if (!mounted_) GTEST_SKIP() << rel::NameOf(GetParam()) << ": " << why;
    // The folder the mount lies in is searched by both users.
    chmod(rel::fs::path(mounted_->root()).parent_path().parent_path().c_str(), 0755);
    chmod(mounted_->root().c_str(), 0755);
    project_ = rel::MakeGroupFolder(mounted_->root() + "proj");
    bin_ = group_.VictimFolder("bin");
    group_.WriteIni(Home::VokSection(bin_));
  }

  // The victim drops the project's build folder: a copy across file systems.
  void DropBuild() {
    MakeBuild(project_);
    const rel::Ended dropped = group_.RunVictim({project_ + "build"});
    ASSERT_EQ(dropped.code, 0) << dropped.err;
    ASSERT_FALSE(rel::Exists(project_ + "build"));
    ASSERT_EQ(rel::ReadFile(bin_ + "build/a.out"), "the victim's build");
  }

  // The victim's Recover of build killed once its copy is whole, before it is named, as a crash
  // would end it: VOK's own hidden copy stays beside the destination, listed in the journal.
  // Returns its name, "" when there is none.
  std::string KilledRecoverLeavesACopy() {
    rel::Run(group_.home(), rel::AtFirst("syncfs", "signal=KILL", group_.Victim({"--recover", "--yes", project_ + "build/"})));
    const std::vector<std::string> left = rel::NamesStartingWith(project_, ".vok-partial-build-");
    return left.size() == 1 ? left[0] : std::string();
  }

  // The names of that form in the project, as soon as there are any (within two seconds).
  std::vector<std::string> HiddenCopiesOnceThere(const std::string& prefix) const {
    std::vector<std::string> hidden;
    for (int i = 0; i < 2000 && hidden.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      hidden = rel::NamesStartingWith(project_, prefix);
    }
    return hidden;
  }

  void ExpectBuildRecovered(const rel::Ended& recovered) {
    EXPECT_EQ(recovered.code, 0) << recovered.err;
    EXPECT_EQ(recovered.err, "");
    EXPECT_EQ(rel::ReadFile(project_ + "build/a.out"), "the victim's build");
    EXPECT_EQ(rel::ReadFile(project_ + "build/sub/log"), "a log");
    EXPECT_FALSE(rel::Exists(bin_ + "build"));
  }

  SharedGroup group_;
  std::unique_ptr<rel::MountedFileSystem> mounted_;
  std::string project_, bin_;
};

// The other user renames the victim's docs (0555 inside, holding secret) to a hidden copy's
// name of old, marked with a dead process as VOK once marked its copies where the file system
// keeps attributes, and the victim's notes to a name of the form VOK gives copies of build. A
// Recover of build killed once its copy was whole left a real hidden copy of VOK's beside them.
// The victim's next Recover of build removes only that one, the one its journal lists: the
// forged ones keep every file and mode.
TEST_P(SharedProject, AForgedPartialCopyIsNeverRemovedNorMadeWritable) {
  if (rel::ProgramPath("strace").empty()) GTEST_SKIP() << kNoStrace;
  DropBuild();
  ASSERT_FALSE(KilledRecoverLeavesACopy().empty()) << "the killed Recover left no copy of VOK's";
  MakeDocuments(project_ + "docs");
  MakeDocuments(project_ + "notes");
  const rel::Ended forged = group_.RunOther(
      "mv \"$1/docs\" \"$1/.vok-partial-docs-1\" && mv \"$1/notes\" \"$1/$2\" && "
      "{ setfattr -n user.vok.partial -v 999999 \"$1/.vok-partial-docs-1\" \"$1/$2\" 2>/dev/null || true; }",
      {project_, kForgedName});
  ASSERT_EQ(forged.code, 0) << forged.err;
  char mark[16];
  EXPECT_EQ(getxattr((project_ + ".vok-partial-docs-1").c_str(), "user.vok.partial", mark, sizeof mark) > 0,
            mounted_->keeps().xattrs)
      << "the other user could not mark the folder where the file system keeps attributes";
  const auto docsBefore = Whole(project_ + ".vok-partial-docs-1");
  const auto notesBefore = Whole(project_ + kForgedName);

  ExpectBuildRecovered(group_.RunVictim({"--recover", "--yes", project_ + "build/"}));
  EXPECT_EQ(Whole(project_ + ".vok-partial-docs-1"), docsBefore);
  EXPECT_EQ(Whole(project_ + kForgedName), notesBefore);
  EXPECT_EQ(rel::NamesStartingWith(project_, kPartialPrefix),
            (std::vector<std::string>{kForgedName, ".vok-partial-docs-1"}))
      << "VOK's own hidden copy is still there, or a forged one went";
}

// The journal lists the hidden name a killed Recover left, and what lay there. The other user
// renames that copy away and the victim's docs to its name: the next Recover takes docs for no
// copy of VOK's, and leaves them whole.
TEST_P(SharedProject, AStaleCopysNameGivenToAFolderOfTheVictimsTakesNothingOfTheirs) {
  if (rel::ProgramPath("strace").empty()) GTEST_SKIP() << kNoStrace;
  DropBuild();
  const std::string left = KilledRecoverLeavesACopy();
  ASSERT_FALSE(left.empty()) << "the killed Recover left no copy of VOK's";
  MakeDocuments(project_ + "docs");
  const auto docsBefore = Whole(project_ + "docs");
  const rel::Ended swapped = group_.RunOther("mv \"$1/$2\" \"$1/moved\" && mv \"$1/docs\" \"$1/$2\"", {project_, left});
  ASSERT_EQ(swapped.code, 0) << swapped.err;
  ExpectBuildRecovered(group_.RunVictim({"--recover", "--yes", project_ + "build/"}));
  EXPECT_EQ(Whole(project_ + left), docsBefore);
}

// While the victim's Recover of build holds its copy whole under its hidden name (held there as
// a run stopped with Ctrl-Z would be), the other user, who sees the name, renames the copy away
// and the victim's docs to its name, and may take build's place too. Whatever VOK then does, the
// victim's docs keep every file and mode, nothing of theirs is put at build, and build stays
// recoverable.
TEST_P(SharedProject, ACopyUnderWaySwappedForAFolderOfTheVictimsTakesNothingOfTheirs) {
  struct Case {
    const char* what;
    const char* alsoTakePlace;  // more of the other user's script, or ""
  };
  const Case cases[] = {
      {"the copy's hidden name given to docs", ""},
      {"and build's place taken, so that placing the copy fails", " && mkdir \"$1/build\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropBuild();
    MakeDocuments(project_ + "docs");
    const auto docsBefore = Whole(project_ + "docs");
    const rel::Launch held =
        rel::AtFirst("syncfs", "delay_enter=2000000", group_.Victim({"--recover", "--yes", project_ + "build/"}));
    if (held.program.empty()) GTEST_SKIP() << kNoStrace;
    rel::Child victim = rel::Start(group_.home(), held);
    const std::vector<std::string> hidden = HiddenCopiesOnceThere(".vok-partial-build-");
    ASSERT_EQ(hidden.size(), 1u) << "the Recover made no hidden copy";
    const rel::Ended swapped = group_.RunOther(
        std::string("mv \"$1/$2\" \"$1/stolen\" && mv \"$1/docs\" \"$1/$2\"") + c.alsoTakePlace, {project_, hidden[0]});
    ASSERT_EQ(swapped.code, 0) << swapped.err;
    const rel::Ended recovered = rel::Wait(victim);
    EXPECT_EQ(recovered.code, 1) << recovered.err;
    EXPECT_EQ(recovered.err, Box(FormatText(kFmtCannotCreate, (project_ + "build").c_str())));
    EXPECT_EQ(Whole(project_ + hidden[0]), docsBefore) << "the victim's docs were changed or removed";
    EXPECT_FALSE(rel::Exists(project_ + "build/private")) << "docs were put in build's place";
    EXPECT_EQ(rel::ReadFile(bin_ + "build/a.out"), "the victim's build");
    const rel::Ended listed = group_.RunVictim({"--list"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    rel::fs::remove_all(project_);
    project_ = rel::MakeGroupFolder(mounted_->root() + "proj");
    rel::fs::remove_all(bin_ + "build");
  }
}

// Where the file system makes no unnamed files (FAT, many FUSE and network file systems; here
// they are refused), a file's copy has a hidden name for the whole copy. While the victim's
// Recover of report.txt holds its copy there, the other user renames the copy away and
// the victim's notes.txt to its name: notes.txt is neither put in report.txt's place nor removed,
// and report.txt stays recoverable.
TEST_P(SharedProject, AFileCopySwappedForAFileOfTheVictimsTakesNothingOfTheirs) {
  rel::WriteFile(bin_ + "report.txt", "the victim's report");
  rel::GiveTo(bin_ + "report.txt", rel::kVictim);
  group_.WriteIni(Home::VokSection(bin_) + "[RECOVER]\nreport.txt=" + project_ + "\n");
  rel::WriteFile(project_ + "notes.txt", "the victim's notes");
  rel::VictimsInTheGroup(project_ + "notes.txt", 0664);
  rel::Launch recover = group_.Victim({"--recover", "--yes", project_ + "report.txt"});
  recover.env["LD_PRELOAD"] = VOK_NO_TMPFILE;
  // Held as soon as the journal knows the copy, before a byte of it is written.
  const rel::Launch held = rel::AtFirst("fdatasync", "delay_enter=2000000", recover);
  if (held.program.empty()) GTEST_SKIP() << kNoStrace;
  rel::Child victim = rel::Start(group_.home(), held);
  const std::vector<std::string> hidden = HiddenCopiesOnceThere(".vok-partial-report.txt-");
  ASSERT_EQ(hidden.size(), 1u) << "the Recover made no hidden copy";
  const rel::Ended swapped =
      group_.RunOther("mv \"$1/$2\" \"$1/stolen\" && mv \"$1/notes.txt\" \"$1/$2\"", {project_, hidden[0]});
  ASSERT_EQ(swapped.code, 0) << swapped.err;
  const rel::Ended recovered = rel::Wait(victim);
  EXPECT_EQ(recovered.code, 1) << recovered.err;
  EXPECT_EQ(recovered.err, Box(FormatText(kFmtProblemsWriting, (project_ + "report.txt").c_str())));
  EXPECT_EQ(rel::ReadFile(project_ + hidden[0]), "the victim's notes");
  EXPECT_FALSE(rel::Exists(project_ + "report.txt")) << "notes.txt was put in report.txt's place";
  EXPECT_EQ(rel::ReadFile(bin_ + "report.txt"), "the victim's report");
}

// Thousands of names of the form of VOK's hidden copies of build, made by the other user in the
// project beforehand, old ones (a process id) and new ones (random digits): the victim's folder
// Recover is neither blocked nor told anything, and every squatted name stays as it was.
TEST_P(SharedProject, SquattedHiddenNamesNeitherBlockAFolderRecoverNorMisleadIt) {
  DropBuild();
  constexpr int kSquatted = 3000;
  std::vector<std::string> squatted;
  for (int i = 1; i <= kSquatted; ++i) {
    squatted.push_back(std::string(".vok-partial-build-") + std::to_string(i));
    char digits[33];
    std::snprintf(digits, sizeof digits, "%08x%08x%08x%08x", i * 2654435761u, i * 40503u, i, ~i);
    squatted.push_back(std::string(".vok-partial-build-") + digits);
  }
  for (const std::string& name : squatted) {
    ASSERT_EQ(mkdir((project_ + name).c_str(), 0755), 0);
    lchown((project_ + name).c_str(), rel::kOtherUser, rel::kOtherUser);
  }
  ExpectBuildRecovered(group_.RunVictim({"--recover", "--yes", project_ + "build/"}));
  std::sort(squatted.begin(), squatted.end());
  EXPECT_EQ(rel::NamesStartingWith(project_, kPartialPrefix), squatted);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SharedProject, ::testing::Values(FileSystemKind::Tmpfs, FileSystemKind::Ramfs),
                         [](const ::testing::TestParamInfo<FileSystemKind>& info) {
                           return std::string(info.param == FileSystemKind::Tmpfs ? "Tmpfs" : "RamfsWithoutXattrs");
                         });

// grp/v/wastebasket is the victim's recover directory, grp a folder of the group's: the other
// user renames v away and puts a link to the victim's ~/work in its place, which holds a
// wastebasket of its own. Neither --list nor --empty --yes reaches ~/work; both say which
// directory others may change. In a sticky grp the other user cannot move v at all, and the
// victim's own recover directory is used.
TEST(SharedGroupFolders, ADirectoryAboveTheRecoverDirectorySwappedForALinkLeadsNowhere) {
  for (const mode_t mode : {02775, 03775}) {
    const bool sticky = (mode & 01000) != 0;
    SCOPED_TRACE(sticky ? "a sticky group folder" : "a group folder");
    SharedGroup group;
    if (const std::string why = group.WhyNot(); !why.empty()) GTEST_SKIP() << why;
    const std::string grp = rel::MakeGroupFolder(group.home().dir.path + "grp", mode);
    const std::string work = group.VictimFolder("work");
    const std::string elsewhere = group.VictimFolder("work/wastebasket");
    const std::string v = grp + "v/";
    rel::fs::create_directories(v + "wastebasket");
    rel::GiveTo(v, rel::kVictim);
    for (const std::string& folder : {v, v + "wastebasket"}) chmod(folder.c_str(), 0700);
    const std::string bin = v + "wastebasket/";
    rel::WriteFile(bin + "old.txt", "recoverable");
    rel::WriteFile(elsewhere + "plan.txt", "the victim's plan");
    rel::GiveTo(bin + "old.txt", rel::kVictim);
    rel::GiveTo(elsewhere + "plan.txt", rel::kVictim);
    group.WriteIni(Home::VokSection(bin) + "[RECOVER]\nold.txt=" + work + "\nplan.txt=" + work + "\n");
    const auto workBefore = rel::Snapshot(work);

    const rel::Ended swapped = group.RunOther("mv \"$1/v\" \"$1/v.old\" && ln -s \"$2\" \"$1/v\"", {grp, work});
    EXPECT_EQ(swapped.code == 0, !sticky) << swapped.err;
    rel::Launch list = group.Victim({"--list"});
    list.pipeOutput = true;
    rel::Child listing = rel::Start(group.home(), list);
    const std::vector<std::string> printed = rel::ReadLines(listing.output);
    const rel::Ended listed = rel::Wait(listing);
    const rel::Ended emptied = group.RunVictim({"--empty", "--yes"});
    EXPECT_EQ(rel::Snapshot(work), workBefore) << "the victim's ~/work was reached";
    if (sticky) {
      EXPECT_EQ(printed, std::vector<std::string>{work + "old.txt"});
      EXPECT_EQ(emptied.code, 0) << emptied.err;
      EXPECT_FALSE(rel::Exists(bin + "old.txt"));
      continue;
    }
    const std::string why =
        "vok: " + FormatText(kFmtOthersMayChangeAbove, bin.c_str(), WithoutTrailingSlashes(grp).c_str()) + "\n";
    EXPECT_TRUE(printed.empty()) << printed.front();
    for (const rel::Ended* run : {&listed, &emptied}) {
      EXPECT_EQ(run->code, 1);
      EXPECT_EQ(run->err.substr(0, why.size()), why);
    }
    EXPECT_EQ(rel::ReadFile(grp + "v.old/wastebasket/old.txt"), "recoverable");
  }
}

// The victim drops build from a folder of the group's and is asked about it: whether to delete
// it for good (-i, with deletion set), or whether it may replace the recoverable build. While
// the question waits, the other user renames build away and the victim's docs to its name. The
// Yes is for build: docs stay where they are, whole, and so does the recoverable build.
TEST(SharedGroupFolders, AnItemSwappedWhileItsQuestionWaitsIsLeftWhereItIs) {
  struct Case {
    const char* what;
    int safeDelete;
    std::vector<std::string> options;
    std::function<std::string(const std::string& build)> question;
  };
  const Case cases[] = {
      {"deleted for good after -i", 0, {"-i"},
       [](const std::string& build) { return Box(rel::WithPath(kFmtAskDeleteFolder, build)); }},
      {"replacing a recoverable folder", 1, {},
       [](const std::string& build) {
         return std::string(kCaptionFolderExists) + ": " +
                FormatText(kFmtReplaceRecoverable, (build + "/").c_str(), build.c_str()) + "\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SharedGroup group;
    if (const std::string why = group.WhyNot(); !why.empty()) GTEST_SKIP() << why;
    const std::string project = rel::MakeGroupFolder(group.home().dir.path + "proj");
    const std::string bin = group.VictimFolder("bin");
    const std::string kept = group.VictimFolder("bin/build");
    rel::WriteFile(kept + "old", "the recoverable build");
    rel::GiveTo(kept, rel::kVictim);
    group.WriteIni("[VOK]\nSafeDelete=" + std::to_string(c.safeDelete) + "\nWarnDelete=1\nVOKDirectory=" + bin +
                   "\n[RECOVER]\nbuild=" + project + "\n");
    MakeBuild(project);
    MakeDocuments(project + "docs");
    const auto docsBefore = Whole(project + "docs");
    const auto keptBefore = Whole(kept);
    std::vector<std::string> args = c.options;
    args.push_back(project + "build");
    rel::Launch launch = group.Victim(args);
    launch.pipeInput = true;
    rel::Child victim = rel::Start(group.home(), launch);
    ASSERT_TRUE(rel::WaitForText(victim.errPath, "?")) << "no question was asked";
    const rel::Ended swapped = group.RunOther("mv \"$1/build\" \"$1/build.x\" && mv \"$1/docs\" \"$1/build\"", {project});
    ASSERT_EQ(swapped.code, 0) << swapped.err;
    ASSERT_EQ(write(victim.input, "y\n", 2), 2);
    const rel::Ended dropped = rel::Wait(victim);
    EXPECT_EQ(dropped.code, 1);
    EXPECT_EQ(dropped.err, c.question(project + "build") + Box(rel::WithPath(kFmtChangedSinceAsked, project + "build")));
    EXPECT_EQ(Whole(project + "build"), docsBefore) << "the victim's docs were taken for build";
    EXPECT_EQ(rel::ReadFile(project + "build.x/a.out"), "the victim's build");
    EXPECT_EQ(Whole(kept), keptBefore);
  }
}

// The victim's /pub/vproj (0700) held secret.txt and photos/ when they were dropped; the folder
// has gone since (cleaned at boot), and the other user has made it again. Recover of either
// refuses and points at Set Dir, and both stay recoverable; into a folder the victim made again,
// both go back.
TEST(SharedGroupFolders, RecoverIntoADirectoryAnotherUserMadeAgainIsRefused) {
  struct Case {
    const char* what;
    const char* madeAgain;  // the other user's script; "" when the victim makes it again
    bool refused;
  };
  const Case cases[] = {
      {"made again by the other user, open to all", "mkdir \"$1\" && chmod 0777 \"$1\"", true},
      {"made again by the other user, closed", "mkdir \"$1\" && chmod 0755 \"$1\"", true},
      {"made again by the victim", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SharedGroup group;
    if (const std::string why = group.WhyNot(); !why.empty()) GTEST_SKIP() << why;
    const std::string pub = group.home().dir.path + "pub/";
    rel::fs::create_directories(pub);
    chmod(pub.c_str(), 01777);
    const std::string vproj = group.VictimFolder("pub/vproj");
    const std::string bin = group.VictimFolder("bin");
    group.WriteIni(Home::VokSection(bin));
    const std::string photos = group.VictimFolder("pub/vproj/photos");
    rel::WriteFile(vproj + "secret.txt", "the victim's secret");
    rel::WriteFile(photos + "beach.jpg", "a photo");
    rel::GiveTo(vproj, rel::kVictim);
    const rel::Ended dropped = group.RunVictim({vproj + "secret.txt", vproj + "photos"});
    ASSERT_EQ(dropped.code, 0) << dropped.err;
    rel::fs::remove_all(vproj);

    const rel::Ended made =
        *c.madeAgain != '\0' ? group.RunOther(c.madeAgain, {vproj}) : rel::Ended{true, 0, 0, ""};
    if (*c.madeAgain == '\0') group.VictimFolder("pub/vproj");
    ASSERT_EQ(made.code, 0) << made.err;
    const rel::Ended recovered = group.RunVictim({"--recover", "--yes", vproj + "secret.txt", vproj + "photos/"});
    if (!c.refused) {
      EXPECT_EQ(recovered.code, 0) << recovered.err;
      EXPECT_EQ(rel::ReadFile(vproj + "secret.txt"), "the victim's secret");
      EXPECT_EQ(rel::ReadFile(vproj + "photos/beach.jpg"), "a photo");
      continue;
    }
    EXPECT_EQ(recovered.code, 1);
    // Recover takes its paths in the order of their bytes: the folder first.
    EXPECT_EQ(recovered.err, Box(rel::WithPath(kFmtPlaceOfAnotherUser, vproj + "photos/")) +
                                 Box(rel::WithPath(kFmtPlaceOfAnotherUser, vproj + "secret.txt")));
    EXPECT_TRUE(rel::Names(vproj).empty());
    EXPECT_FALSE(rel::Exists(vproj + "photos"));
    EXPECT_EQ(rel::ReadFile(bin + "secret.txt"), "the victim's secret");
    EXPECT_EQ(rel::ReadFile(bin + "photos/beach.jpg"), "a photo");
    rel::Launch list = group.Victim({"--list"});
    list.pipeOutput = true;
    rel::Child listing = rel::Start(group.home(), list);
    EXPECT_EQ(rel::ReadLines(listing.output), (std::vector<std::string>{vproj + "photos/", vproj + "secret.txt"}));
    rel::Wait(listing);
  }
}

}  // namespace
