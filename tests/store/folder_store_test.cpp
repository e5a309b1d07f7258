// SPDX-License-Identifier: GPL-3.0-or-later
// Folders in the recover store: which folders are recoverable, how they are listed, counted,
// purged, emptied and recovered, and how a folder move replaces what it replaces.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/xattr.h>

#include <algorithm>

#include "platform/text.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "mover/tree_transfer.h"
#include "store_fixture.h"
#include "tests/support/file_trees.h"
#include "tests/support/journal_items.h"

namespace {

using file_trees::Fingerprint;
using file_trees::HiddenOfVok;

std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::string Formatted(const char* format, const std::string& name) { return FormatText(format, name.c_str()); }

struct SplitCase {
  const char* text;
  const char* directory;
  const char* name;
  bool folder;
};

const SplitCase kSplitCases[] = {
    {"/home/ann/photos/", "/home/ann/", "photos", true},
    {"/photos/", "/", "photos", true},
    {"photos/", "", "photos", true},  // a folder whose entry has an empty value
    {"/home/ann/photos", "/home/ann/", "photos", false},
};

TEST(FolderDisplayText, AFoldersTextEndsInASlash) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.text);
    const DisplayParts parts = SplitDisplayText(c.text);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(MakeDisplayText(parts.directory, parts.name, parts.folder), c.text);
  }
}

class FolderStoreTest : public StoreTest {
 protected:
  void PutFolder(const std::string& name, const std::string& origin) {
    file_trees::MakeSampleTree(recoverDir_ + name);
    if (!origin.empty()) RecordOriginal(name, origin);
  }
  bool PutHiddenFolder(const std::string& name, JournalEntry* live = nullptr) {
    return journal_items::PutHidden(recoverDir_, name, [](const std::string& path) { file_trees::MakeSampleTree(path); },
                                    live);
  }
};

// Recoverable folders are those with an entry of their own spelling; VOK's hidden folders (those
// its journal lists) of killed runs go, one of a run still going on stays, and both stay out of
// sight. A folder named and marked as VOK's used to mark them, which anyone may do, is the
// user's and stays.
TEST_F(FolderStoreTest, OnlyFoldersWithTheirOwnEntryAreListedCountedAndKept) {
  PutFolder("photos", "/home/ann/");
  PutFolder("plain", "");
  PutFolder("Other", "");
  RecordOriginal("OTHER", "/home/bob/");  // another spelling: not this folder's entry
  PutRecoverable("notes.txt");
  const std::string dead = ".vok-partial-photos-1";
  const std::string live = ".vok-partial-docs-2";
  // Made, not yet identified in the journal, when its run was killed: empty. One that holds
  // anything is not known to be VOK's.
  const std::string unidentified = ".vok-partial-music-3";
  const std::string users = ".vok-partial-letters-4";
  JournalEntry running;
  ASSERT_TRUE(PutHiddenFolder(dead));
  ASSERT_TRUE(PutHiddenFolder(live, &running));
  ASSERT_TRUE(journal_items::PutHidden(recoverDir_, unidentified, [](const std::string& path) {
    mkdir(path.c_str(), 0700);
  }));
  PutFolder(users, "/home/cy/");
  const std::string pid = "1";
  setxattr((recoverDir_ + users).c_str(), "user.vok.partial", pid.data(), pid.size(), 0);

  EXPECT_EQ(Sorted(ListRecoverable()),
            (std::vector<std::string>{"/home/ann/photos/", "/home/cy/" + users + "/", "/notes.txt"}));
  EXPECT_EQ(CountRecoverable(), 3);
  EXPECT_FALSE(PathExists(recoverDir_ + dead));
  EXPECT_FALSE(PathExists(recoverDir_ + unidentified));
  EXPECT_TRUE(PathExists(recoverDir_ + users + "/a.txt"));
  EXPECT_TRUE(PathExists(recoverDir_ + live + "/sub/b.bin"));
  EXPECT_TRUE(PathExists(recoverDir_ + "plain/a.txt"));

  // By name, as a command that gave them a new place asks: each folder with its "/".
  EXPECT_EQ(DisplayTextsOf(std::vector<std::string>{"photos", "notes.txt", "plain"}),
            (std::vector<std::string>{"/home/ann/photos/", "/notes.txt", ""}));

  PurgeIndex();
  EXPECT_EQ(LookupOriginal("photos"), "/home/ann/");
  EXPECT_EQ(LookupOriginal("OTHER"), "/");
}

TEST_F(FolderStoreTest, EmptyRemovesTheListedFoldersWholeAndNothingElse) {
  PutFolder("photos", "/home/ann/");
  PutFolder("plain", "");
  PutRecoverable("notes.txt");
  PutFolder("arrives", "/home/ann/");
  PutRecoverable("became");
  mkdir((recoverDir_ + "swapped").c_str(), 0700);
  RecordOriginal("swapped", "/home/ann/");
  const std::vector<std::string> listed = ListRecoverable();
  // After the list: a folder replaced by another under its name, a folder in a file's place.
  RemoveTree(recoverDir_ + "arrives");
  PutFolder("arrives", "");
  unlink((recoverDir_ + "became").c_str());
  mkdir((recoverDir_ + "became").c_str(), 0700);
  rmdir((recoverDir_ + "swapped").c_str());
  PutRecoverable("swapped");

  EXPECT_EQ(EmptyListedFiles(listed), 0);
  EXPECT_TRUE(boxes_.empty());
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(recoverDir_)) {
    const std::string name = entry.path().filename();
    if (name.find(".outside") == std::string::npos) left.push_back(name);  // what the links lead to
  }
  EXPECT_EQ(Sorted(left), (std::vector<std::string>{"arrives", "became", "plain", "swapped"}));
  EXPECT_EQ(test_files::ReadWholeFile(file_trees::OutsideFile(recoverDir_ + "photos")), "not part of the tree");
  EXPECT_EQ(LookupOriginal("arrives"), "/home/ann/");
}

// Folders that cannot be removed whole (a file system is mounted inside each) keep what is
// left and their entries, and the message counts them.
TEST_F(FolderStoreTest, FoldersLeftByEmptyAreCountedAndStayRecoverable) {
  if (geteuid() != 0) GTEST_SKIP() << "mounts need root";
  const std::string result = home_ + "/result";
  for (int folders : {1, 2}) {
    SCOPED_TRACE(folders);
    RemoveTree(recoverDir_);
    mkdir(recoverDir_.c_str(), 0700);
    const bool ran = file_trees::InChild({true, false}, [&] {
      boxes_.clear();
      for (int i = 0; i < folders; ++i) {
        const std::string name = "held" + std::to_string(i);
        PutFolder(name, "/home/ann/");
        if (mount("tmpfs", (recoverDir_ + name + "/sub").c_str(), "tmpfs", 0, "size=1m") != 0) return false;
      }
      const int stayed = EmptyListedFiles(ListRecoverable());
      test_files::WriteWholeFile(result, std::to_string(stayed) + "|" + (boxes_.empty() ? "" : boxes_[0].text) + "|" +
                                             std::to_string(ListRecoverable().size()) + "|" +
                                             std::to_string(PathExists(recoverDir_ + "held0/a.txt")));
      return true;
    });
    ASSERT_TRUE(ran);
    const std::string message = folders == 1 ? kMsgOneFolderStayed : FormatText(kFmtItemsStayed, 2);
    EXPECT_EQ(test_files::ReadWholeFile(result), std::to_string(folders) + "|" + message + "|" +
                                                     std::to_string(folders) + "|0");
  }
}

// ---- Recover -----------------------------------------------------------------------------------

class FolderRecoverTest : public FolderStoreTest {
 protected:
  void SetUp() override {
    FolderStoreTest::SetUp();
    const std::string far = MakeTempDirectory("/dev/shm");
    if (!far.empty()) far_ = far + "/";
    Settings.WarnRecover = 1;
  }
  void TearDown() override {
    if (!far_.empty()) RemoveTree(far_);
    FolderStoreTest::TearDown();
  }
  std::string far_;
};

struct PlaceCase {
  const char* label;
  std::function<void(const std::string& path)> take;  // puts something at the folder's place
};

const PlaceCase kPlaces[] = {
    {"nothing there", nullptr},
    {"an empty folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }},
    {"a file", [](const std::string& p) { test_files::WriteWholeFile(p, "mine"); }},
    {"a link that leads nowhere", [](const std::string& p) { symlink("nowhere", p.c_str()); }},
};

// A folder whose place is where it lies already is not "already there": it is the folder itself.
TEST_F(FolderRecoverTest, AFolderRecoveredOntoItselfSaysSo) {
  PutFolder("photos", recoverDir_);
  const std::string tree = Fingerprint(recoverDir_ + "photos");
  boxes_.clear();
  EXPECT_EQ(RecoverFiles(ListRecoverable()).failed, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, kMsgFolderOntoItself + QuoteForTerminal(recoverDir_ + "photos"));
  EXPECT_EQ(Fingerprint(recoverDir_ + "photos"), tree);
}

TEST_F(FolderRecoverTest, AFolderGoesBackOnlyWhereNothingLies) {
  for (const bool across : {false, true}) {
    if (across && far_.empty()) continue;
    for (const PlaceCase& place : kPlaces) {
      SCOPED_TRACE(std::string(place.label) + (across ? ", across file systems" : ""));
      const std::string origin = (across ? far_ : home_ + "/") + std::string(place.label) + "/";
      mkdir(origin.c_str(), 0700);
      PutFolder("photos", origin);
      const std::string tree = Fingerprint(recoverDir_ + "photos");
      if (place.take) place.take(origin + "photos");
      const std::string there = Fingerprint(origin + "photos");
      boxes_.clear();

      const RecoverOutcome outcome = RecoverFiles(ListRecoverable());
      if (!place.take) {
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(Fingerprint(origin + "photos"), tree);
        EXPECT_FALSE(PathExists(recoverDir_ + "photos"));
        EXPECT_EQ(LookupOriginal("photos"), "/");
        EXPECT_TRUE(HiddenOfVok(origin).empty());
      } else {
        EXPECT_EQ(outcome.failed, 1);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Formatted(kFmtFolderPlaceTaken, QuoteForTerminal(origin + "photos")));
        EXPECT_EQ(Fingerprint(origin + "photos"), there);
        EXPECT_EQ(Fingerprint(recoverDir_ + "photos"), tree);
        EXPECT_EQ(LookupOriginal("photos"), origin);
      }
      RemoveTree(recoverDir_ + "photos");
    }
  }
}

// A Recover killed part-way across file systems leaves its hidden folder at the original
// place; the next copy into that directory removes it, and no folder of someone else's that
// merely has such a name.
TEST_F(FolderRecoverTest, TheNextCopyIntoADirectoryRemovesAKilledCopysLeftover) {
  if (far_.empty()) GTEST_SKIP() << "skipped: /dev/shm is not a second file system";
  const std::string leftover = ".vok-partial-photos-1";
  const std::string users = ".vok-partial-mine-2";
  ASSERT_TRUE(journal_items::PutHidden(far_, leftover, [](const std::string& path) {
    mkdir(path.c_str(), 0700);
    test_files::WriteWholeFile(path + "/half", "cut sho");
  }));
  mkdir((far_ + users).c_str(), 0700);
  test_files::WriteWholeFile(far_ + users + "/letter", "dear");
  PutFolder("photos", far_);
  EXPECT_EQ(RecoverFiles(ListRecoverable()).failed, 0);
  EXPECT_TRUE(PathExists(far_ + "photos/sub/b.bin"));
  EXPECT_EQ(HiddenOfVok(far_), std::vector<std::string>{users});
}

TEST_F(FolderRecoverTest, AFolderThatIsNoLongerTheOneListedStays) {
  PutFolder("photos", home_ + "/");
  const std::vector<std::string> listed = ListRecoverable();
  RemoveTree(recoverDir_ + "photos");
  PutRecoverable("photos", "a file now");
  const RecoverOutcome outcome = RecoverFiles(listed);
  EXPECT_TRUE(outcome.listChanged);
  EXPECT_FALSE(PathExists(home_ + "/photos"));
  EXPECT_EQ(ReadTextFile(recoverDir_ + "photos"), "a file now");
}

// ---- the move that replaces ----------------------------------------------------------------------

// A recoverable folder that a new one replaces goes only once the new one is in place: a copy
// that fails on the way (a file-size limit in the child makes the far side "fill up") leaves
// the old folder, the new one where it was, and nothing of VOK's.
TEST_F(FolderRecoverTest, AReplacedFolderGoesOnlyOnceTheNewOneIsInPlace) {
  if (far_.empty()) GTEST_SKIP() << "skipped: /dev/shm is not a second file system";
  const std::string source = far_ + "photos";
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "the copy fails" : "the copy succeeds");
    PutFolder("photos", "/home/ann/");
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
  int before = 0, failed = 0;
  static bool Before(void* context) {
    auto* steps = static_cast<Steps*>(context);
    ++steps->before;
    if (steps->agree) mkdir(steps->destination.c_str(), 0700);
    return steps->agree;
  }
  static void Failed(void* context) { ++static_cast<Steps*>(context)->failed; }
};

TEST_F(FolderRecoverTest, ThePlacingStepsHearOfEachOutcome) {
  for (const bool acrossFileSystems : {false, true}) {
    if (acrossFileSystems && far_.empty()) continue;
    for (const bool agree : {true, false}) {
      SCOPED_TRACE(std::string(agree ? "agreed" : "stopped") + (acrossFileSystems ? ", across" : ""));
      const std::string from = (acrossFileSystems ? far_ : home_ + "/") + "from/";
      mkdir(from.c_str(), 0700);
      file_trees::MakeSampleTree(from + "tree");
      const std::string tree = Fingerprint(from + "tree");
      Steps steps{recoverDir_ + "tree", agree};
      boxes_.clear();
      const DirHandle source = OpenDirectory(from), destination = OpenDirectory(recoverDir_);
      {
        TreeMove move({source, "tree", from + "tree"}, {destination, "tree", recoverDir_ + "tree"});
        EXPECT_EQ(move.Place(AtDestination::Refuse, {Steps::Before, Steps::Failed, &steps}), 1);
      }
      CloseDirectory(source);
      CloseDirectory(destination);
      EXPECT_EQ(steps.before, 1);
      EXPECT_EQ(steps.failed, agree ? 1 : 0);
      EXPECT_EQ(boxes_.size(), agree ? 1u : 0u);
      if (agree && !boxes_.empty()) {
        EXPECT_EQ(boxes_[0].text, kMsgCannotCreate + recoverDir_ + "tree");
      }
      EXPECT_EQ(Fingerprint(from + "tree"), tree);
      EXPECT_TRUE(HiddenOfVok(recoverDir_).empty());
      rmdir((recoverDir_ + "tree").c_str());
      RemoveTree(from);
    }
  }
}

}  // namespace
