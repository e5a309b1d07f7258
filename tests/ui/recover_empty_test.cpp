// SPDX-License-Identifier: GPL-3.0-or-later
// Recover and Empty through the real main window: questions, moves back, failures, emptying.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <linux/fs.h>
#include <sys/ioctl.h>

#include "platform/progress.h"
#include "store/display_text.h"
#include "store/recover_files.h"
#include "ui/recover_empty.h"
#include "tests/support/store_looks.h"
#include "tests/support/test_files.h"
#include "ui_fixture.h"

namespace {

using test_files::LocalStamp;

// Drives the main window's Recover and Empty commands and checks four things after them: the
// recorded message boxes, the files on disk, the list items and the original directories in the
// index. A typical test adds recoverable files, opens the window, selects items and sends the
// command with SendMessage, which returns once the command has run, so checks can follow at once.
// Files have to be added before the window opens, because showing it fills the list. Box answers
// come from the fixture's answer function, and Yes or OK is given when a test sets none.
class RecoverEmptyTest : public UiTest {
 protected:
  std::string docs() { return home + "/docs/"; }
  // Filters by caption, so error reports from the move itself are not counted as questions. The
  // order of asking is kept, so index 1 is the second question.
  std::vector<Box> Questions() {
    std::vector<Box> asked;
    for (const Box& box : boxes) {
      if (box.caption == kCaptionFileExists) asked.push_back(box);
    }
    return asked;
  }
};

TEST_F(RecoverEmptyTest, ThreeFilesWithTheSecondAnsweredNo) {
  // Old and new contents differ, so reading a file back tells which copy survived.
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    AddRecoverable(name, docs(), std::string("new ") + name);
    WriteFile(docs() + name, "old");
  }
  OpenMainWindow();
  Select({docs() + "a.txt", docs() + "b.txt", docs() + "c.txt"});
  // Only the question that names b.txt gets No; the other two get Yes.
  answer = [](const Box& box) { return box.text.find("b.txt") != std::string::npos ? IDNO : IDYES; };
  SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);

  // An ASSERT, because the checks below index the second question.
  ASSERT_EQ(Questions().size(), 3u);
  for (const Box& box : Questions()) {
    EXPECT_EQ(box.flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(box.owner, window);
  }
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with this line.
  EXPECT_EQ(Questions()[1].text.rfind("Replace b.txt\n", 0), 0u) << Questions()[1].text;
  EXPECT_EQ(ReadFile(docs() + "a.txt"), "new a.txt");
  EXPECT_EQ(ReadFile(docs() + "b.txt"), "old");
  EXPECT_EQ(ReadFile(docs() + "c.txt"), "new c.txt");
  EXPECT_EQ(Items(window), std::vector<std::string>{docs() + "b.txt"});
  EXPECT_EQ(store_looks::OriginalOf("b.txt"), docs());
  EXPECT_EQ(store_looks::OriginalOf("a.txt"), CurrentDriveRoot);  // entry forgotten
  // b.txt is still listed here, so a list with items in it is not enough to enable Recover.
  EXPECT_FALSE(Enabled(window, IDC_RECOVER));
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_EXIT));
}

// Sets a file's last-write time to a local time, to the nanosecond given.
void Stamp(const std::string& path, std::int64_t seconds, long nanoseconds) {
  // The first entry is the access time and the second the write time; both get the same value.
  struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
  // A failed ASSERT here returns from Stamp alone; the calling test goes on, already marked as
  // failed.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(RecoverEmptyTest, TheQuestionDescribesTheFileThereFirstAndTheCopySecond) {
  AddRecoverable("REPORT.TXT", docs(), "x");
  // 512 bytes here against 1 byte in the copy covers both the plural and the singular wording.
  WriteFile(docs() + "REPORT.TXT", std::string(512, 'o'));
  // The fraction is one nanosecond short of the next second and has to be dropped, not rounded:
  // the question must say 14:30:09, not 14:30:10.
  Stamp(docs() + "REPORT.TXT", LocalStamp(15, 1, 1993, 14, 30, 9), 999999999);
  // Stamping comes after the files are written, since writing would set the time again. 9:05:00
  // checks that the time is padded to 09:05:00 while day and month stay unpadded as 2/3.
  Stamp(recoverDir + "REPORT.TXT", LocalStamp(2, 3, 1993, 9, 5, 0), 0);
  OpenMainWindow();
  Select({docs() + "REPORT.TXT"});
  answer = [](const Box&) { return IDNO; };
  SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Questions()[0].text,
            "Replace REPORT.TXT\n15/1/1993 14:30:09 (512 bytes)\n\nWith REPORT.TXT\n2/3/1993 09:05:00 (1 byte)?");
  EXPECT_EQ(ReadFile(docs() + "REPORT.TXT"), std::string(512, 'o'));
  EXPECT_TRUE(Exists(recoverDir + "REPORT.TXT"));
}

TEST_F(RecoverEmptyTest, ACopyGoneSinceTheRefreshIsNotAskedAboutAndReplacesNothing) {
  AddRecoverable("gone.txt", docs(), "x");
  WriteFile(docs() + "gone.txt", "precious");
  OpenMainWindow();
  Select({docs() + "gone.txt"});
  // Removed after the list was filled, so the item is still selected when Recover looks for its
  // file.
  std::remove((recoverDir + "gone.txt").c_str());
  SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);
  EXPECT_TRUE(Questions().empty());
  ASSERT_EQ(boxes.size(), 1u);  // the move's own report
  EXPECT_EQ(boxes[0].caption, kCaptionVok);
  EXPECT_EQ(ReadFile(docs() + "gone.txt"), "precious");
  EXPECT_TRUE(Items(window).empty());
}

TEST_F(RecoverEmptyTest, AsksOnlyWhenWarnedAndAFileIsThere) {
  struct Case {
    int warnRecover;
    bool fileThere;
    bool asked;
  };
  // With the warning on and no file there, nothing is asked; with it off, the file is replaced
  // silently. The 7 checks that a value other than 1 also turns the question on.
  const Case kCases[] = {{1, false, false}, {0, true, false}, {1, true, true}, {7, true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "WarnRecover " << c.warnRecover << " file there " << c.fileThere);
    // Boxes pile up over the whole test, so each case starts its count afresh.
    boxes.clear();
    Settings.WarnRecover = c.warnRecover;
    AddRecoverable("r.txt", docs(), "recovered");
    // Each pass ends with r.txt back in docs, so a case that wants no file there has to remove it.
    // On the first pass there is nothing to remove and the failure is ignored.
    std::remove((docs() + "r.txt").c_str());
    if (c.fileThere) WriteFile(docs() + "r.txt", "older");
    OpenMainWindow();
    Select({docs() + "r.txt"});
    SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);
    EXPECT_EQ(Questions().size(), c.asked ? 1u : 0u);
    // The contents are the same whether or not a question came up, because the fixture answers Yes
    // by default.
    EXPECT_EQ(ReadFile(docs() + "r.txt"), "recovered");
    EXPECT_FALSE(Exists(recoverDir + "r.txt"));
    EXPECT_TRUE(Items(window).empty());
    CloseMainWindow();
  }
}

TEST_F(RecoverEmptyTest, AFileWhoseOriginalIsTheRecoverDirectoryStaysIntact) {
  // Source and target are the same path here, so a move that cleared its target first would
  // destroy the only copy.
  AddRecoverable("self.txt", recoverDir, "keep me");
  OpenMainWindow();
  Select({recoverDir + "self.txt"});
  SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);
  EXPECT_EQ(ReadFile(recoverDir + "self.txt"), "keep me");
  EXPECT_EQ(Items(window), std::vector<std::string>{recoverDir + "self.txt"});
  EXPECT_EQ(store_looks::OriginalOf("self.txt"), recoverDir);
}

TEST_F(RecoverEmptyTest, AVanishedOriginalDirectoryKeepsTheItem) {
  std::string gone = home + "/gone/";
  // The directory is never created; only its name is recorded, so the file cannot be put back
  // there.
  AddRecoverable("lost.txt", gone, "still here");
  OpenMainWindow();
  Select({gone + "lost.txt"});
  SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);
  // The single box is the failure report: there is no file to replace, so no question comes before
  // it.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, FormatText(kFmtCannotCreate, (gone + "lost.txt").c_str()));
  EXPECT_EQ(ReadFile(recoverDir + "lost.txt"), "still here");
  EXPECT_EQ(Items(window), std::vector<std::string>{gone + "lost.txt"});
  EXPECT_EQ(store_looks::OriginalOf("lost.txt"), gone);
}

// The selection has no fixed size: every selected file goes back, the 513th as the first.
TEST_F(RecoverEmptyTest, EverySelectedItemIsRecovered) {
  Settings.WarnRecover = 0;
  char name[32];
  for (int i = 0; i < 600; ++i) {
    std::snprintf(name, sizeof name, "f%03d", i);
    AddRecoverable(name, docs());
  }
  OpenMainWindow();
  // Index -1 selects every item in one call. No selection notification follows, so the command
  // goes straight to the window instead of through the button.
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
  SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);
  EXPECT_TRUE(Items(window).empty());
  EXPECT_TRUE(Exists(docs() + "f000"));
  // The first and last names are checked on disk; the empty list stands for the 598 between them.
  EXPECT_TRUE(Exists(docs() + "f599"));
}

TEST_F(RecoverEmptyTest, DoubleClickQueuesRecoverForTheSelection) {
  AddRecoverable("dbl.txt", docs(), "back");
  OpenMainWindow();
  Select({docs() + "dbl.txt"});
  // The double click only posts the Recover command, so the file has not moved when this call
  // returns.
  SendMessage(window, WM_COMMAND, Command(IDC_LIST), Notification(LBN_DBLCLK));
  EXPECT_TRUE(Exists(recoverDir + "dbl.txt"));  // posted, not yet run
  // The loop delivers the posted command and then closes the window, so only the disk can be
  // checked afterwards.
  RunLoopUntilCommandDone(IDC_RECOVER);
  EXPECT_EQ(ReadFile(docs() + "dbl.txt"), "back");
}

TEST_F(RecoverEmptyTest, EmptyAnsweredNoChangesNothing) {
  AddRecoverable("a.txt", docs());
  AddRecoverable("b.txt", docs());
  OpenMainWindow();
  Select({docs() + "a.txt"});
  // Focus is put somewhere other than Exit, so that a reset of the buttons would show.
  SetFocus(GetDlgItem(window, IDC_OPTIONS));
  answer = [](const Box&) { return IDNO; };
  SendMessage(window, WM_COMMAND, Command(IDC_EMPTY), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kMsgEmptyQuestion);
  EXPECT_EQ(boxes[0].caption, kCaptionEmpty);
  EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(Exists(recoverDir + "a.txt"));
  EXPECT_EQ(store_looks::OriginalOf("b.txt"), docs());
  EXPECT_EQ(Items(window).size(), 2u);
  EXPECT_EQ(SendDlgItemMessage(window, IDC_LIST, LB_GETSELCOUNT, 0, 0), 1);  // no refresh
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_OPTIONS));                   // no ResetButtons
}

TEST_F(RecoverEmptyTest, EmptyDeletesEverythingAndPurgesTheIndex) {
  struct Case {
    int warnEmpty;
    bool withFiles;
    bool asked;
  };
  // The third case has an index entry but no files, and must purge the entry without asking.
  const Case kCases[] = {{1, true, true}, {0, true, false}, {1, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "WarnEmpty " << c.warnEmpty << " with files " << c.withFiles);
    boxes.clear();
    Settings.WarnEmpty = c.warnEmpty;
    RecordOriginal("orphan.txt", docs());  // an entry without a file goes too
    if (c.withFiles) {
      AddRecoverable("a.txt", docs());
      AddRecoverable(".hidden", docs());
      // Deleting a file needs write permission on its directory, not on the file, so a read-only
      // file must go as well.
      chmod((recoverDir + "a.txt").c_str(), 0444);
    }
    // The folder outlives every pass, so the later mkdir calls fail harmlessly. It has no index
    // entry, so it is neither listed nor deleted, and in the third case it does not bring up the
    // question.
    mkdir((recoverDir + "sub").c_str(), 0700);
    OpenMainWindow();
    SendMessage(window, WM_COMMAND, Command(IDC_EMPTY), 0);
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
    EXPECT_FALSE(Exists(recoverDir + "a.txt"));
    EXPECT_FALSE(Exists(recoverDir + ".hidden"));
    EXPECT_TRUE(Exists(recoverDir + "sub"));
    EXPECT_EQ(store_looks::OriginalOf("orphan.txt"), CurrentDriveRoot);
    EXPECT_TRUE(Items(window).empty());
    EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_EXIT));
    CloseMainWindow();
  }
}

// A file Empty cannot delete keeps its entry, so it stays listed where it came from, and one
// message says so. Root deletes whatever its directory lets it, so for root the file is made
// immutable instead.
TEST_F(RecoverEmptyTest, AFileThatCannotBeDeletedKeepsItsEntry) {
  AddRecoverable("stuck.txt", docs());
  AddRecoverable("gone.txt", docs());
  const std::string stuck = recoverDir + "stuck.txt";
  int fd = -1;
  if (geteuid() == 0) {
    fd = open(stuck.c_str(), O_RDONLY);
    int flags = FS_IMMUTABLE_FL;
    if (fd < 0 || ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
      // The skip below returns from the test, so the descriptor has to be closed first.
      if (fd >= 0) close(fd);
      GTEST_SKIP() << "skipped: this file system cannot make a file immutable";
    }
  } else {
    ASSERT_EQ(chmod(recoverDir.c_str(), 0555), 0);
  }
  OpenMainWindow();
  SendMessage(window, WM_COMMAND, Command(IDC_EMPTY), 0);
  // The flag must be cleared before TearDown, whose chmod and remove_all it would defeat; the
  // descriptor was kept open for this. No ASSERT may stand between setting and clearing it, since
  // an early return would leave the file undeletable.
  if (fd >= 0) {
    int flags = 0;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
  }
  chmod(recoverDir.c_str(), 0700);
  EXPECT_TRUE(Exists(stuck));
  EXPECT_EQ(Items(window), std::vector<std::string>{docs() + "stuck.txt"});
  EXPECT_EQ(store_looks::OriginalOf("stuck.txt"), docs());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "1 file could not be deleted; it stays recoverable.");
}

// A Recover across file systems that runs long shows its progress window (the clock here runs
// a quarter second a report); Cancel there abandons the copy under way whole, leaves the file
// recoverable, and leaves the files not yet reached alone.
std::int64_t progressNow = 0;
// Clock readings left, counted only while the progress window is up, until Cancel is clicked.
int clicksAt = 0;
std::int64_t SlowClock() {
  progressNow += 250;
  // The count drops only once a window is shown, and it equals zero just once, so Cancel is
  // clicked a single time. Starting from 20, the twentieth reading with the window up clicks it,
  // from inside the running copy.
  if (HWND shown = ProgressWindowShown(); shown != nullptr && --clicksAt == 0) {
    SendMessage(GetDlgItem(shown, IDC_CANCEL), BM_CLICK, 0, 0);
  }
  return progressNow;
}

TEST_F(RecoverEmptyTest, ALongRecoverShowsItsProgressAndCancelLeavesEveryFileWhole) {
  std::string far = "/dev/shm/vok-ui-progress-XXXXXX";
  if (mkdtemp(far.data()) == nullptr) GTEST_SKIP() << "skipped: /dev/shm cannot take a folder";
  struct stat near {}, there {};
  // On one file system a move could be a plain rename, with no copy to watch or cancel.
  if (stat(far.c_str(), &there) != 0 || stat(home.c_str(), &near) != 0 || near.st_dev == there.st_dev) {
    rmdir(far.c_str());
    GTEST_SKIP() << "skipped: /dev/shm is not a second file system";
  }
  const std::string big(16 << 20, 'b');
  Settings.WarnRecover = 0;
  // The large file sorts first, so the cancel falls in its copy and b-later.txt is never reached.
  AddRecoverable("a-big.bin", far + "/", big);
  AddRecoverable("b-later.txt", far + "/", "later");
  OpenMainWindow();
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
  progressNow = 0;
  clicksAt = 20;  // well into the first file's copy
  bool sawWindow = false;
  SetProgressClock([] { return SlowClock(); });
  SendMessage(window, WM_COMMAND, Command(IDC_RECOVER), 0);
  // Neither the fixture nor TearDown resets the clock, so it is put back here, before the checks.
  SetProgressClock(nullptr);
  // The count can get from 20 to 0 only through readings made with the window up.
  sawWindow = clicksAt <= 0;
  EXPECT_TRUE(sawWindow) << "the progress window never showed";
  EXPECT_EQ(ProgressWindowShown(), nullptr);
  EXPECT_EQ(ReadFile(recoverDir + "a-big.bin"), big);
  EXPECT_FALSE(Exists(far + "/a-big.bin"));
  EXPECT_EQ(ReadFile(recoverDir + "b-later.txt"), "later");
  EXPECT_FALSE(Exists(far + "/b-later.txt"));
  std::vector<std::string> left;
  // Lists whatever is in the folder, so a partial copy left under another name is caught too.
  for (const auto& entry : std::filesystem::directory_iterator(far)) left.push_back(entry.path().string());
  // The streamed part is evaluated only on failure, when the vector has a first element.
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_EQ(Items(window).size(), 2u);
  EXPECT_EQ(store_looks::OriginalOf("a-big.bin"), far + "/");
  // This folder lies outside home, so TearDown would not remove it.
  std::filesystem::remove_all(far);
}

}  // namespace
