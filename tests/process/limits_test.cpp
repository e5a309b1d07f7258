// SPDX-License-Identifier: GPL-3.0-or-later
// The limits as processes: vok --empty --older-than and --larger-than with Empty's question, the
// limits a drop run applies at its end, in the recover directory and in the desktop's Trash,
// and what --status says of them. Items weeks old are had by running vok a month ahead of the
// clock that stamped them (libfaketime).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "tests/support/vok_process.h"
#include "trash/trash_info.h"

namespace {

namespace fs = std::filesystem;
using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;

constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
constexpr std::int64_t kDay = 24 * 60 * 60;

std::uint64_t SpaceOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_blocks) * 512 : 0;
}

class Limits : public ::testing::Test {
 protected:
  void Settings(const std::string& more) const {
    tree_.WriteIni("[VOK]\nWarnDelete=0\nVOKDirectory=" + tree_.bin + "\n" + more);
  }
  // vok run days ahead of the clock (0: on time), its input typed and its output kept.
  Result Vok(const std::vector<std::string>& args, int daysAhead = 0, const std::string& input = "") const {
    RunOptions options;
    options.input = input;
    options.keepOutput = true;
    if (daysAhead != 0) {
      options.env["LD_PRELOAD"] = kFakeTime;
      options.env["FAKETIME"] = "+" + std::to_string(daysAhead) + "d";
      options.env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    }
    for (const auto& [key, value] : env_) options.env[key] = value;
    return RunVok(tree_, args, options);
  }
  static bool HaveFakeTime() { return access(kFakeTime, R_OK) == 0; }

  Tree tree_;
  std::map<std::string, std::string> env_;
};

std::string Question(const PluralText& text, unsigned long count, std::uint64_t bytes) {
  return std::string(kCaptionEmpty) + ": " +
         FormatText(count == 1 ? text.singular : text.plural, count, HumanBytes(bytes).c_str()) + "\n";
}

// Every item is dropped now: a month ahead each is 31 days old, older than 30 days and not 32.
TEST_F(Limits, EmptyOlderThanTakesWhatIsOlderAfterTheQuestion) {
  if (!HaveFakeTime()) GTEST_SKIP() << "libfaketime is not installed (scripts/deps)";
  Settings("");
  ASSERT_EQ(Vok({tree_.Source("a.txt", std::string(5000, 'a')), tree_.Source("b.txt")}).exitCode, 0);
  const std::uint64_t space = SpaceOf(tree_.bin + "a.txt") + SpaceOf(tree_.bin + "b.txt");

  Result younger = Vok({"--empty", "--older-than", "32"}, 31, "y\n");
  EXPECT_EQ(younger.exitCode, 0) << younger.err;
  EXPECT_EQ(younger.err, "") << "nothing to ask about";
  Result no = Vok({"--empty", "--older-than=30"}, 31, "n\n");
  EXPECT_EQ(no.exitCode, 0);
  EXPECT_EQ(no.err, Question(kFmtEmptySomeQuestion, 2, space));
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
  Result yes = Vok({"--empty", "--older-than", "30"}, 31, "y\n");
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_TRUE(tree_.BinNames().empty());
  EXPECT_EQ(Vok({"--list"}).out, "");
}

// Sizes as du counts them: a file of 5000 bytes takes 8 KiB, which is not larger than 8K but is
// larger than 4096; with --older-than too, an item must be both.
TEST_F(Limits, EmptyLargerThanTakesWhatTakesMoreThanTheSize) {
  Settings("WarnEmpty=0\n");
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::size_t>>{
           {"small", 100}, {"middle", 5000}, {"big", 3 * 1024 * 1024}}) {
    ASSERT_EQ(Vok({tree_.Source(name, std::string(bytes, 'x'))}).exitCode, 0);
  }
  const std::uint64_t middle = SpaceOf(tree_.bin + "middle");
  ASSERT_GT(middle, 4096u);
  EXPECT_EQ(Vok({"--empty", "--larger-than", "1M", "--older-than", "1"}).exitCode, 0);
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"big", "middle", "small"})) << "none old";
  EXPECT_EQ(Vok({"--empty", "--larger-than", std::to_string(middle)}).exitCode, 0);
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"middle", "small"})) << "none larger than itself";
  EXPECT_EQ(Vok({"--empty", "--larger-than=4096", "--no"}).exitCode, 0);
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"middle", "small"})) << "--no means no";
  EXPECT_EQ(Vok({"--empty", "--larger-than=4096"}).exitCode, 0);
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"small"});
}

TEST_F(Limits, TheirValuesAreCheckedBeforeAnythingIsDone) {
  Settings("");
  ASSERT_EQ(Vok({tree_.Source("a.txt")}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"--older-than", "30"}, FormatText(kFmtGoesWith, "--older-than", "--empty")},
      {{"--list", "--larger-than", "1M"}, FormatText(kFmtGoesWith, "--larger-than", "--empty")},
      {{"--empty", "--older-than", "30d"}, FormatText(kFmtNotDays, "30d")},
      {{"--empty", "--older-than", "-1"}, FormatText(kFmtNotDays, "-1")},
      {{"--empty", "--larger-than", "1.5G"}, FormatText(kFmtNotSize, "1.5G")},
      {{"--empty", "--larger-than"}, FormatText(kFmtNeedsValue, "--larger-than", "SIZE")},
      {{"--undo", "a.txt"}, FormatText(kFmtTakesNoNames, "a.txt", "--undo")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Result r = Vok(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, c.said + kMsgTryHelp + "\n");
  }
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"a.txt"});
}

// KeepDays: the drop run a month on asks Empty's question about the old item, with its count
// and space, and deletes it on Yes; its own item stays. --status says the limit and, before
// that, what it would delete.
TEST_F(Limits, ADropRunDeletesWhatIsPastKeepDaysAfterTheQuestion) {
  if (!HaveFakeTime()) GTEST_SKIP() << "libfaketime is not installed (scripts/deps)";
  Settings("KeepDays=30\n");
  ASSERT_EQ(Vok({tree_.Source("old.txt", std::string(5000, 'o'))}).exitCode, 0);
  const std::uint64_t space = SpaceOf(tree_.bin + "old.txt");
  Result status = Vok({"--status"}, 31);
  EXPECT_NE(status.out.find(FormatText(kFmtStatusKeepDays, 30LL)), std::string::npos) << status.out;
  EXPECT_NE(status.out.find(FormatText(kFmtStatusWouldDelete.singular, 1, HumanBytes(space).c_str(),
                                       static_cast<unsigned long long>(space))),
            std::string::npos)
      << status.out;
  EXPECT_NE(Vok({"--status"}).out.find(kMsgStatusWouldDeleteNothing), std::string::npos);

  Result no = Vok({tree_.Source("new.txt")}, 31, "n\n");
  EXPECT_EQ(no.exitCode, 0);
  EXPECT_EQ(no.err, Question(kFmtLimitsQuestion, 1, space));
  EXPECT_EQ(tree_.BinNames(), (std::vector<std::string>{"new.txt", "old.txt"}));
  // new.txt, dropped now, is as old a month on as old.txt was: it goes too; newer.txt is this run's.
  const std::uint64_t both = space + SpaceOf(tree_.bin + "new.txt");
  Result yes = Vok({tree_.Source("newer.txt")}, 31, "y\n");
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_EQ(yes.err, Question(kFmtLimitsQuestion, 2, both));
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"newer.txt"});
}

// KeepMegabytes without WarnEmpty: the oldest go until the rest fit, at the end of each drop.
TEST_F(Limits, ADropRunKeepsTheItemsWithinKeepMegabytes) {
  Settings("KeepMegabytes=1\nWarnEmpty=0\n");
  ASSERT_EQ(Vok({tree_.Source("big", std::string(2 * 1024 * 1024, 'b'))}).exitCode, 0);
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"big"}) << "a run's own item stays, whatever it takes";
  Result second = Vok({tree_.Source("small")});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"small"});
  EXPECT_EQ(Vok({"--list"}).out, tree_.src + "/small\n");
}

// In the desktop's Trash each item's age is its DeletionDate: an item trashed by another program
// forty days ago goes, one dated ahead of the clock stays, and so does one trashed a day ago.
TEST_F(Limits, InTheDesktopsTrashTheDeletionDateIsTheAge) {
  const std::string data = tree_.root + "/data";
  const std::string trash = data + "/Trash/";
  for (const char* sub : {"", "files", "info"}) {
    fs::create_directories(trash + sub);
    chmod((trash + sub).c_str(), 0700);
  }
  env_["XDG_DATA_HOME"] = data;
  tree_.WriteIni("[VOK]\nWarnDelete=0\nWarnEmpty=0\nKeepDays=30\nVOKDirectory=" + trash + "files/\n");
  const std::int64_t now = time(nullptr);
  for (const auto& [name, deletedAt] : std::vector<std::pair<std::string, std::int64_t>>{
           {"forty.txt", now - 40 * kDay}, {"ahead.txt", now + 400 * kDay}, {"yesterday.txt", now - kDay}}) {
    WriteWholeFile(trash + "files/" + name, "x");
    WriteWholeFile(trash + "info/" + name + ".trashinfo", TrashInfoText(tree_.src + "/" + name, deletedAt));
  }
  Result drop = Vok({tree_.Source("mine.txt")});
  EXPECT_EQ(drop.exitCode, 0) << drop.err;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(trash + "files")) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ahead.txt", "mine.txt", "yesterday.txt"}));
  EXPECT_FALSE(fs::exists(trash + "info/forty.txt.trashinfo"));
  EXPECT_EQ(Vok({"--empty", "--older-than", "0"}).exitCode, 0);
  files.clear();
  for (const auto& e : fs::directory_iterator(trash + "files")) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ahead.txt", "mine.txt"})) << "the rest were dropped within a second";
}

}  // namespace
