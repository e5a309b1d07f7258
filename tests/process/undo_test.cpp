// SPDX-License-Identifier: GPL-3.0-or-later
// vok --undo as a process: the last drop's files and folders put back where they came from,
// with Recover's question; what was recovered or changed since left alone and named; only the
// last run's items; a run killed mid-way; and a deletion, which is never undone.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/text.h"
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

RunOptions Typed(const std::string& input) {
  RunOptions options;
  options.input = input;
  return options;
}

std::string Boxed(const std::string& text) { return std::string(kCaptionVok) + ": " + text + "\n"; }

class Undo : public ::testing::Test {
 protected:
  void SetUp() override { tree_.Configure(1, 0); }
  std::vector<std::string> Sources() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tree_.src)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Folder() const {
    fs::create_directories(tree_.src + "/folder/inner");
    WriteWholeFile(tree_.src + "/folder/inner/deep.txt", "deep");
    return tree_.src + "/folder";
  }
  // A change after the drop comes a tick of the file system's clock later, so that the item's
  // change time tells it.
  static void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

  Tree tree_;
};

TEST_F(Undo, PutsBackTheFilesAndFoldersOfTheLastDropWhereTheyCameFrom) {
  const std::string a = tree_.Source("a.txt", "alpha");
  const std::string spaced = tree_.Source("with blank\nand newline", "odd");
  ASSERT_EQ(RunVok(tree_, {a, spaced, Folder()}).exitCode, 0);
  ASSERT_EQ(tree_.BinNames().size(), 3u);
  ASSERT_TRUE(Sources().empty());

  Result undo = RunVok(tree_, {"--undo"});
  EXPECT_EQ(undo.exitCode, 0) << undo.err;
  EXPECT_EQ(undo.err, "");
  EXPECT_TRUE(tree_.BinNames().empty());
  EXPECT_EQ(ReadWholeFile(a), "alpha");
  EXPECT_EQ(ReadWholeFile(spaced), "odd");
  EXPECT_EQ(ReadWholeFile(tree_.src + "/folder/inner/deep.txt"), "deep");
  RunOptions listing;
  listing.keepOutput = true;
  EXPECT_EQ(RunVok(tree_, {"--list"}, listing).out, "") << "no entry is left";

  Result again = RunVok(tree_, {"--undo"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.err, Boxed(kMsgNothingToUndo));
}

// An item recovered since, and one changed since (its mode), are not the last drop's to put back:
// one message names both, the rest goes back, and the changed one stays recoverable.
TEST_F(Undo, LeavesWhatWasRecoveredOrChangedSinceAndSaysSo) {
  const std::string a = tree_.Source("a.txt"), b = tree_.Source("b.txt"), c = tree_.Source("c.txt");
  ASSERT_EQ(RunVok(tree_, {a, b, c}).exitCode, 0);
  ASSERT_EQ(RunVok(tree_, {"--recover", a}).exitCode, 0);
  NextTick();
  ASSERT_EQ(chmod((tree_.bin + "c.txt").c_str(), 0600), 0);

  Result undo = RunVok(tree_, {"--undo"});
  EXPECT_EQ(undo.exitCode, 1);
  EXPECT_EQ(undo.err, Boxed(FormatText(kFmtNotUndoneMany.plural, 2UL) + "\n" + a + "\n" + c));
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"c.txt"});
  EXPECT_EQ(Sources(), (std::vector<std::string>{"a.txt", "b.txt"}));
  // Nothing of that drop is left to undo.
  EXPECT_EQ(RunVok(tree_, {"--undo"}).err, Boxed(kMsgNothingToUndo));
}

// Only the last drop run's items go back; the run before stays recoverable.
TEST_F(Undo, PutsBackOnlyTheLastRunsItems) {
  ASSERT_EQ(RunVok(tree_, {tree_.Source("first.txt")}).exitCode, 0);
  ASSERT_EQ(RunVok(tree_, {tree_.Source("second.txt"), Folder()}).exitCode, 0);
  // A run that moved nothing (a name that is not there) is no drop to undo.
  ASSERT_EQ(RunVok(tree_, {tree_.src + "/missing"}).exitCode, 1);
  ASSERT_EQ(RunVok(tree_, {"--undo"}).exitCode, 0);
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"first.txt"});
  EXPECT_EQ(Sources(), (std::vector<std::string>{"folder", "second.txt"}));
}

// The Recover question when a file has taken the original place since: No keeps the item in the
// last drop's list, so that a later --undo can still put it back.
TEST_F(Undo, AsksAsRecoverDoesAndKeepsWhatWasAnsweredNo) {
  tree_.WriteIni("[VOK]\nSafeDelete=1\nWarnDelete=0\nWarnRecover=1\nVOKDirectory=" + tree_.bin + "\n");
  const std::string report = tree_.Source("report.txt", "dropped");
  ASSERT_EQ(RunVok(tree_, {report}).exitCode, 0);
  WriteWholeFile(report, "written since");

  Result no = RunVok(tree_, {"--undo"}, Typed("n\n"));
  EXPECT_EQ(no.exitCode, 0) << no.err;
  EXPECT_NE(no.err.find(kCaptionFileExists), std::string::npos) << no.err;
  EXPECT_EQ(ReadWholeFile(report), "written since");
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"report.txt"});

  Result yes = RunVok(tree_, {"--undo"}, Typed("y\n"));
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_EQ(ReadWholeFile(report), "dropped");
  EXPECT_TRUE(tree_.BinNames().empty());
}

// A drop run killed as its third item was about to move: the two that arrived are the last drop
// and go back; the others never left.
TEST_F(Undo, AfterARunKilledMidWayPutsBackWhatHadArrived) {
  if (system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed (scripts/deps)";
  ASSERT_EQ(RunVok(tree_, {tree_.Source("earlier.txt")}).exitCode, 0);
  std::vector<std::string> args = {"-f", "-o", "/dev/null", "-e", "inject=renameat2:signal=KILL:when=3", VOK_BINARY};
  for (const char* name : {"a", "b", "c", "d"}) args.push_back(tree_.Source(name));
  vok_test::Running killed = vok_test::StartVokProgram(tree_, "/usr/bin/strace", args, {});
  EXPECT_NE(vok_test::Finish(killed).exitCode, 0) << "the run was to be killed";
  ASSERT_EQ(tree_.BinNames(), (std::vector<std::string>{"a", "b", "earlier.txt"}));

  Result undo = RunVok(tree_, {"--undo"});
  EXPECT_EQ(undo.exitCode, 0) << undo.err;
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"earlier.txt"});
  EXPECT_EQ(Sources(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A drop that deleted (the Delete option) leaves nothing to undo, and --undo says why; a recover
// directory chosen since holds nothing of the last drop.
TEST_F(Undo, NeverUndoesADeletionNorReachesIntoAnotherDirectory) {
  ASSERT_EQ(RunVok(tree_, {tree_.Source("kept.txt")}).exitCode, 0);
  tree_.Configure(0, 0);
  ASSERT_EQ(RunVok(tree_, {tree_.Source("gone.txt")}).exitCode, 0);
  tree_.Configure(1, 0);
  Result undo = RunVok(tree_, {"--undo"});
  EXPECT_EQ(undo.exitCode, 1);
  EXPECT_EQ(undo.err, Boxed(kMsgNeverUndoesDeletion));
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"kept.txt"});

  ASSERT_EQ(RunVok(tree_, {tree_.Source("moved.txt")}).exitCode, 0);
  const std::string other = tree_.root + "/other/";
  fs::create_directories(other);
  chmod(other.c_str(), 0700);
  tree_.WriteIni("[VOK]\nWarnDelete=0\nVOKDirectory=" + other + "\n");
  Result elsewhere = RunVok(tree_, {"--undo"});
  EXPECT_EQ(elsewhere.exitCode, 1);
  EXPECT_EQ(elsewhere.err, Boxed(FormatText(kFmtUndoOtherDirectory, tree_.bin.c_str())));
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"kept.txt", "moved.txt"}));
}

// An Undo while the last drop still runs (waiting at its replace question): it puts back what
// had arrived, and the run's items after it are still the last drop's, for the next --undo.
TEST_F(Undo, WhileTheDropStillRunsTheRestOfItStaysTheLastDrop) {
  tree_.Configure(1, 1);
  vok_test::Keep(tree_, "b.txt", tree_.src + "/older/");
  const std::string a = tree_.Source("a.txt"), b = tree_.Source("b.txt"), c = tree_.Source("c.txt");
  RunOptions waiting;
  waiting.terminal = true;  // nothing typed yet: it waits at the question about b.txt
  vok_test::Running drop = vok_test::StartVok(tree_, {a, b, c}, waiting);
  for (int i = 0; i < 400 && ReadWholeFile(drop.errPath).find("[y/N]") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(ReadWholeFile(drop.errPath).find("[y/N]"), std::string::npos);

  Result undo = RunVok(tree_, {"--undo"});
  EXPECT_EQ(undo.exitCode, 0) << undo.err;
  EXPECT_TRUE(fs::exists(a)) << "a.txt had arrived: it is back";
  ASSERT_EQ(write(drop.terminalFd, "y\n", 2), 2);
  EXPECT_EQ(vok_test::Finish(drop).exitCode, 0);
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"b.txt", "c.txt"}));

  Result rest = RunVok(tree_, {"--undo"});
  EXPECT_EQ(rest.exitCode, 0) << rest.err;
  EXPECT_TRUE(tree_.BinNames().empty());
  EXPECT_EQ(Sources(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// The Undo itself waits at Recover's question while the drop goes on and adds to its list: what
// the drop added meanwhile stays in the list when the Undo is done.
TEST_F(Undo, WhatTheDropAddsWhileAnUndoWaitsStaysInItsList) {
  tree_.Configure(1, 1);
  vok_test::Keep(tree_, "b.txt", tree_.src + "/older/");
  const std::string a = tree_.Source("a.txt", "dropped"), b = tree_.Source("b.txt"), c = tree_.Source("c.txt");
  auto waitForQuestion = [](const vok_test::Running& running) {
    for (int i = 0; i < 400 && ReadWholeFile(running.errPath).find("[y/N]") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadWholeFile(running.errPath).find("[y/N]") != std::string::npos;
  };
  RunOptions waiting;
  waiting.terminal = true;
  vok_test::Running drop = vok_test::StartVok(tree_, {a, b, c}, waiting);
  ASSERT_TRUE(waitForQuestion(drop)) << "the drop asks about b.txt";
  WriteWholeFile(a, "written since");
  vok_test::Running undo = vok_test::StartVok(tree_, {"--undo"}, waiting);
  ASSERT_TRUE(waitForQuestion(undo)) << "the Undo asks before it replaces a.txt";

  ASSERT_EQ(write(drop.terminalFd, "y\n", 2), 2);
  EXPECT_EQ(vok_test::Finish(drop).exitCode, 0);
  ASSERT_EQ(write(undo.terminalFd, "y\n", 2), 2);
  EXPECT_EQ(vok_test::Finish(undo).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(a), "dropped");
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"b.txt", "c.txt"}));

  Result rest = RunVok(tree_, {"--undo"});
  EXPECT_EQ(rest.exitCode, 0) << rest.err;
  EXPECT_TRUE(tree_.BinNames().empty());
}

}  // namespace

namespace {

// In the desktop's Trash the last drop is put back from where it was kept, under the names the
// trash gave it (a second "a.txt" is kept as "a.2.txt"), and its infos go with it; another
// program's item of the same name stays.
TEST_F(Undo, InTheDesktopsTrashPutsBackWhatTheLastDropKept) {
  const std::string data = tree_.root + "/data";
  const std::string trash = data + "/Trash/";
  for (const char* sub : {"", "files", "info"}) {
    fs::create_directories(trash + sub);
    chmod((trash + sub).c_str(), 0700);
  }
  tree_.WriteIni("[VOK]\nWarnDelete=0\nVOKDirectory=" + trash + "files/\n");
  RunOptions inTrash;
  inTrash.env["XDG_DATA_HOME"] = data;
  WriteWholeFile(trash + "files/a.txt", "theirs");
  WriteWholeFile(trash + "info/a.txt.trashinfo", "[Trash Info]\nPath=/elsewhere/a.txt\nDeletionDate=2026-01-01T00:00:00\n");
  const std::string a = tree_.Source("a.txt", "mine");
  fs::create_directories(tree_.src + "/sub");
  WriteWholeFile(tree_.src + "/sub/b.txt", "bee");
  ASSERT_EQ(RunVok(tree_, {a, tree_.src + "/sub/b.txt"}, inTrash).exitCode, 0);
  ASSERT_TRUE(fs::exists(trash + "files/a.2.txt"));

  Result undo = RunVok(tree_, {"--undo"}, inTrash);
  EXPECT_EQ(undo.exitCode, 0) << undo.err;
  EXPECT_EQ(ReadWholeFile(a), "mine");
  EXPECT_EQ(ReadWholeFile(tree_.src + "/sub/b.txt"), "bee");
  EXPECT_EQ(ReadWholeFile(trash + "files/a.txt"), "theirs");
  EXPECT_FALSE(fs::exists(trash + "files/a.2.txt"));
  EXPECT_FALSE(fs::exists(trash + "info/a.2.txt.trashinfo"));
  EXPECT_FALSE(fs::exists(trash + "files/b.txt"));
  EXPECT_TRUE(fs::exists(trash + "info/a.txt.trashinfo"));
}

}  // namespace
