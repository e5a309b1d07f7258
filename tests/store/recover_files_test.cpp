// SPDX-License-Identifier: GPL-3.0-or-later
// Recover and Empty as the store carries them out: files and folders, what was listed and what
// arrived since, and VOK.INI's lock let go while a question waits.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "platform/text.h"
#include "resources/texts.h"
#include "store/recover_files.h"
#include "store/listing.h"
#include "store/recover_index.h"
#include "store/store_command.h"
#include "store_fixture.h"
#include "tests/support/file_trees.h"
#include "tests/support/store_looks.h"

namespace {

using file_trees::Fingerprint;
using file_trees::HiddenOfVok;

std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::string Formatted(const char* format, const std::string& name) { return FormatText(format, name.c_str()); }

// ---- Empty -------------------------------------------------------------------------------------

// Empty removes a read-only file without touching its mode: a hard link to it elsewhere (a
// backup) keeps its protection. The entries of the deleted files go; others stay.
TEST_F(StoreTest, EmptyChangesNoModeAndPurgesOnlyTheDeleted) {
  RecordOriginal("A.TXT", "/srv/");
  RecordOriginal("GONE.TXT", "/srv/");
  PutRecoverable("A.TXT", "backed up");
  PutRecoverable("B.TXT");
  ASSERT_EQ(chmod((recoverDir_ + "A.TXT").c_str(), 0444), 0);
  ASSERT_EQ(link((recoverDir_ + "A.TXT").c_str(), (home_ + "/backup").c_str()), 0);
  StoreCommand command;
  EXPECT_EQ(EmptyListedFiles(command, ListRecoverable(command)), 0);
  EXPECT_FALSE(PathExists(recoverDir_ + "A.TXT"));
  EXPECT_FALSE(PathExists(recoverDir_ + "B.TXT"));
  struct stat backup {};
  ASSERT_EQ(stat((home_ + "/backup").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_mode & 07777, 0444u);
  EXPECT_EQ(ReadTextFile(home_ + "/backup"), "backed up");
  EXPECT_EQ(store_looks::OriginalOf("A.TXT"), CurrentDriveRoot);
  EXPECT_EQ(store_looks::OriginalOf("GONE.TXT"), CurrentDriveRoot);
  EXPECT_TRUE(boxes_.empty());
}

// Empty deletes what was listed and nothing that came after: a file dropped since the listing,
// and a new file under a listed name (a drop that replaced it), stay with their entries.
TEST_F(StoreTest, EmptyLeavesWhatArrivedAfterTheListing) {
  for (const char* name : {"A", "B"}) {
    PutRecoverable(name);
    RecordOriginal(name, "/old/");
  }
  StoreCommand command;
  const std::vector<std::string> shown = ListRecoverable(command);
  PutRecoverable("LATE", "late");
  RecordOriginal("LATE", "/new/");
  const std::string replaced = recoverDir_ + "B";
  ASSERT_EQ(unlink(replaced.c_str()), 0);
  WriteTextFile(home_ + "/b-new", "new B");
  ASSERT_EQ(rename((home_ + "/b-new").c_str(), replaced.c_str()), 0);

  EXPECT_EQ(EmptyListedFiles(command, shown), 0);

  EXPECT_FALSE(PathExists(recoverDir_ + "A"));
  EXPECT_EQ(ReadTextFile(recoverDir_ + "LATE"), "late");
  EXPECT_EQ(ReadTextFile(replaced), "new B");
  EXPECT_EQ(store_looks::OriginalOf("LATE"), "/new/");
  EXPECT_EQ(store_looks::OriginalOf("B"), "/old/");
  EXPECT_EQ(store_looks::OriginalOf("A"), CurrentDriveRoot);
}

TEST_F(FolderStoreTest, EmptyRemovesTheListedFoldersWholeAndNothingElse) {
  PutFolder("photos", "/home/ann/");
  PutFolder("plain", "");
  PutRecoverable("notes.txt");
  PutFolder("arrives", "/home/ann/");
  PutRecoverable("became");
  mkdir((recoverDir_ + "swapped").c_str(), 0700);
  RecordOriginal("swapped", "/home/ann/");
  StoreCommand command;
  const std::vector<std::string> listed = ListRecoverable(command);
  // After the list: a folder replaced by another under its name, a folder in a file's place.
  RemoveTree(recoverDir_ + "arrives");
  PutFolder("arrives", "");
  unlink((recoverDir_ + "became").c_str());
  mkdir((recoverDir_ + "became").c_str(), 0700);
  rmdir((recoverDir_ + "swapped").c_str());
  PutRecoverable("swapped");

  EXPECT_EQ(EmptyListedFiles(command, listed), 0);
  EXPECT_TRUE(boxes_.empty());
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(recoverDir_)) {
    const std::string name = entry.path().filename();
    if (name.find(".outside") == std::string::npos) left.push_back(name);  // what the links lead to
  }
  EXPECT_EQ(Sorted(left), (std::vector<std::string>{"arrives", "became", "plain", "swapped"}));
  EXPECT_EQ(test_files::ReadWholeFile(file_trees::OutsideFile(recoverDir_ + "photos")), "not part of the tree");
  EXPECT_EQ(store_looks::OriginalOf("arrives"), "/home/ann/");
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
      StoreCommand command;
      const int stayed = EmptyListedFiles(command, ListRecoverable(command));
      test_files::WriteWholeFile(result, std::to_string(stayed) + "|" + (boxes_.empty() ? "" : boxes_[0].text) + "|" +
                                             std::to_string(store_looks::ListedNow().size()) + "|" +
                                             std::to_string(PathExists(recoverDir_ + "held0/a.txt")));
      return true;
    });
    ASSERT_TRUE(ran);
    const std::string message =
        folders == 1 ? "1 folder could not be deleted whole; what is left of it stays recoverable."
                     : "2 files and folders could not be deleted whole; what is left of them stays recoverable.";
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
  StoreCommand command;
  EXPECT_EQ(RecoverFiles(command, ListRecoverable(command)).failed, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, FormatText(kFmtFolderOntoItself, QuoteForTerminal(recoverDir_ + "photos").c_str()));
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

      StoreCommand command;
      const RecoverOutcome outcome = RecoverFiles(command, ListRecoverable(command));
      if (!place.take) {
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(Fingerprint(origin + "photos"), tree);
        EXPECT_FALSE(PathExists(recoverDir_ + "photos"));
        EXPECT_EQ(store_looks::OriginalOf("photos"), "/");
        EXPECT_TRUE(HiddenOfVok(origin).empty());
      } else {
        EXPECT_EQ(outcome.failed, 1);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Formatted(kFmtFolderPlaceTaken, QuoteForTerminal(origin + "photos")));
        EXPECT_EQ(Fingerprint(origin + "photos"), there);
        EXPECT_EQ(Fingerprint(recoverDir_ + "photos"), tree);
        EXPECT_EQ(store_looks::OriginalOf("photos"), origin);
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
  StoreCommand command;
  EXPECT_EQ(RecoverFiles(command, ListRecoverable(command)).failed, 0);
  EXPECT_TRUE(PathExists(far_ + "photos/sub/b.bin"));
  EXPECT_EQ(HiddenOfVok(far_), std::vector<std::string>{users});
}

TEST_F(FolderRecoverTest, AFolderThatIsNoLongerTheOneListedStays) {
  PutFolder("photos", home_ + "/");
  StoreCommand command;
  const std::vector<std::string> listed = ListRecoverable(command);
  RemoveTree(recoverDir_ + "photos");
  PutRecoverable("photos", "a file now");
  const RecoverOutcome outcome = RecoverFiles(command, listed);
  EXPECT_TRUE(outcome.listChanged);
  EXPECT_FALSE(PathExists(home_ + "/photos"));
  EXPECT_EQ(ReadTextFile(recoverDir_ + "photos"), "a file now");
}

// A long listing made without the lock (the window's) looks at its files in the background once
// it is made; kept beyond its command, it still tells the file it listed from one that took its
// place afterwards, and the files that stayed as listed go back.
TEST_F(StoreTest, ALongListingTellsAReplacedFileFromTheListedOnes) {
  const std::string docs = home_ + "/docs/";
  mkdir(docs.c_str(), 0700);
  constexpr int kFiles = 600;
  std::string ini = "[RECOVER]\n";
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(i);
    PutRecoverable(name, "listed " + name);
    ini += name + "=" + docs + "\n";
  }
  WriteIni(ini);
  Listing shown;
  std::vector<std::string> listed;
  {
    StoreCommand refresh;
    listed = ListRecoverableInOrder(refresh);
    shown = refresh.TakeListing();
  }
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(kFiles));
  StoreCommand recover(shown);
  // Asking about a file waits for the look at all of them.
  EXPECT_TRUE(recover.StillTheListedFile("f1", EntryFactsAt(recover.Directory().Handle(), "f1")));
  WriteTextFile(home_ + "/new", "dropped meanwhile");
  ASSERT_EQ(rename((home_ + "/new").c_str(), (recoverDir_ + "f10").c_str()), 0);
  const RecoverOutcome outcome = RecoverFiles(recover, {docs + "f10", docs + "f11"});
  EXPECT_TRUE(outcome.listChanged);
  EXPECT_EQ(ReadTextFile(recoverDir_ + "f10"), "dropped meanwhile");
  EXPECT_FALSE(PathExists(docs + "f10"));
  EXPECT_EQ(ReadTextFile(docs + "f11"), "listed f11");
}

// ---- VOK.INI's lock while a question waits ---------------------------------------------------

// A command that holds VOK.INI's lock from its listing (as --recover does) lets go of it while
// the replace question waits on the user; another run may then put a new file under the listed
// name, and once the answer is in, the file is looked at again: the one nobody was shown stays.
TEST_F(StoreTest, AQuestionLetsGoOfTheLockAndTheListedFileIsCheckedAgainAfterIt) {
  const std::string docs = home_ + "/docs/";
  mkdir(docs.c_str(), 0700);
  WriteTextFile(docs + "a.txt", "mine");
  PutRecoverable("a.txt", "listed");
  RecordOriginal("a.txt", docs);
  Settings.WarnRecover = 1;
  StoreCommand command;
  ASSERT_TRUE(command.Lock().Take());
  const std::vector<std::string> listed = ListRecoverable(command);
  ASSERT_EQ(listed, std::vector<std::string>{docs + "a.txt"});

  bool lockFree = false;
  SetMessageBoxAnswerer([&](HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
    boxes_.push_back({owner, text, caption, flags});
    if ((flags & MB_YESNO) == 0) return IDOK;
    // Another run's drop, under the lock: a new file under the listed name, from the same place.
    lockFree = AsAnotherRun([&] {
      WriteTextFile(home_ + "/new", "dropped meanwhile");
      rename((home_ + "/new").c_str(), (recoverDir_ + "a.txt").c_str());
    });
    return IDYES;
  });
  const RecoverOutcome outcome = RecoverFiles(command, listed);

  EXPECT_TRUE(lockFree) << "the lock was held while the question waited";
  EXPECT_TRUE(outcome.listChanged);
  EXPECT_EQ(outcome.failed, 1);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, Formatted(kFmtChangedSinceListed, QuoteForTerminal(docs + "a.txt")));
  EXPECT_EQ(ReadTextFile(docs + "a.txt"), "mine");
  EXPECT_EQ(ReadTextFile(recoverDir_ + "a.txt"), "dropped meanwhile");
  EXPECT_EQ(store_looks::OriginalOf("a.txt"), docs);
}

}  // namespace
