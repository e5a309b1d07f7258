// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a folder whole: what it replaces goes only once the new one is in place, and the
// caller's placing steps run under VOK.INI's lock and hear of each outcome.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mover/tree_transfer.h"
#include "platform/text.h"
#include "profile/profile_lock.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "tests/support/file_trees.h"
#include "tests/support/private_home.h"

namespace {

using file_trees::Fingerprint;
using file_trees::HiddenOfVok;

std::string Formatted(const char* format, const std::string& name) { return FormatText(format, name.c_str()); }

// A recover directory in a private home, and a folder on a second file system when there is one.
class TreeMoveTest : public PrivateHomeTest {
 protected:
  void SetUp() override {
    PrivateHomeTest::SetUp();
    mkdir(recoverDir_.c_str(), 0700);
    const std::string far = MakeTempDirectory("/dev/shm");
    if (!far.empty()) far_ = far + "/";
  }
  void TearDown() override {
    if (!far_.empty()) RemoveTree(far_);
    PrivateHomeTest::TearDown();
  }
  std::string far_;
};

// A recoverable folder that a new one replaces goes only once the new one is in place: a copy
// that fails on the way (a file-size limit in the child makes the far side "fill up") leaves
// the old folder, the new one where it was, and nothing of VOK's.
TEST_F(TreeMoveTest, AReplacedFolderGoesOnlyOnceTheNewOneIsInPlace) {
  if (far_.empty()) GTEST_SKIP() << "skipped: /dev/shm is not a second file system";
  const std::string source = far_ + "photos";
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "the copy fails" : "the copy succeeds");
    file_trees::MakeSampleTree(recoverDir_ + "photos");
    file_trees::MakeSampleTree(source);  // its sub/b.bin is longer than the limit
    const std::string oldTree = Fingerprint(recoverDir_ + "photos"), newTree = Fingerprint(source);
    const std::string result = home_ + "/result";
    ASSERT_TRUE(file_trees::InChild({}, [&] {
      if (fails) {
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      const DirHandle from = OpenDirectory(far_), to = OpenDirectory(recoverDir_);
      TreeMove move({from, "photos", source}, {to, "photos", recoverDir_ + "photos"});
      const int placed = move.Place(AtDestination::Replace);
      move.Finish();
      test_files::WriteWholeFile(result, std::to_string(placed) + "|" + (boxes_.empty() ? "" : boxes_[0].text));
      return true;
    }));
    if (fails) {
      EXPECT_EQ(ReadTextFile(result), "1|" + Formatted(kFmtProblemsWritingFolder, recoverDir_ + "photos/sub/b.bin"));
      EXPECT_EQ(Fingerprint(recoverDir_ + "photos"), oldTree);
      EXPECT_EQ(Fingerprint(source), newTree);
    } else {
      EXPECT_EQ(ReadTextFile(result), "0|");
      EXPECT_EQ(Fingerprint(recoverDir_ + "photos"), newTree);
      EXPECT_FALSE(PathExists(source));
    }
    EXPECT_TRUE(HiddenOfVok(recoverDir_).empty());
    EXPECT_TRUE(HiddenOfVok(far_).empty());
    RemoveTree(recoverDir_ + "photos");
    RemoveTree(source);
  }
}

// What the caller does as the folder is placed runs under VOK.INI's lock, and hears of a
// placing that failed after it agreed: here something takes the folder's place at that instant.
struct Steps {
  std::string destination;
  bool agree = true;
  ProfileLock* lock = nullptr;
  int before = 0, failed = 0;
  bool heldBefore = false;
  static bool Before(void* context) {
    auto* steps = static_cast<Steps*>(context);
    ++steps->before;
    steps->heldBefore = steps->lock->Held();
    if (steps->agree) mkdir(steps->destination.c_str(), 0700);
    return steps->agree;
  }
  static void Failed(void* context) { ++static_cast<Steps*>(context)->failed; }
};

TEST_F(TreeMoveTest, ThePlacingStepsHearOfEachOutcome) {
  for (const bool acrossFileSystems : {false, true}) {
    if (acrossFileSystems && far_.empty()) continue;
    for (const bool agree : {true, false}) {
      SCOPED_TRACE(std::string(agree ? "agreed" : "stopped") + (acrossFileSystems ? ", across" : ""));
      const std::string from = (acrossFileSystems ? far_ : home_ + "/") + "from/";
      mkdir(from.c_str(), 0700);
      file_trees::MakeSampleTree(from + "tree");
      const std::string tree = Fingerprint(from + "tree");
      ProfileLock lock(kProfileFile);
      Steps steps{recoverDir_ + "tree", agree, &lock};
      boxes_.clear();
      const DirHandle source = OpenDirectory(from), destination = OpenDirectory(recoverDir_);
      {
        TreeMove move({source, "tree", from + "tree"}, {destination, "tree", recoverDir_ + "tree"});
        EXPECT_EQ(move.Place(AtDestination::Refuse, {&lock, nullptr, Steps::Before, Steps::Failed, &steps}), 1);
      }
      EXPECT_TRUE(steps.heldBefore);
      EXPECT_FALSE(lock.Held()) << "the move lets go of the lock it took";
      CloseDirectory(source);
      CloseDirectory(destination);
      EXPECT_EQ(steps.before, 1);
      EXPECT_EQ(steps.failed, agree ? 1 : 0);
      EXPECT_EQ(boxes_.size(), agree ? 1u : 0u);
      if (agree && !boxes_.empty()) {
        EXPECT_EQ(boxes_[0].text, FormatText(kFmtCannotCreate, (recoverDir_ + "tree").c_str()));
      }
      EXPECT_EQ(Fingerprint(from + "tree"), tree);
      EXPECT_TRUE(HiddenOfVok(recoverDir_).empty());
      rmdir((recoverDir_ + "tree").c_str());
      RemoveTree(from);
    }
  }
}

}  // namespace
