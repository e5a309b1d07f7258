// SPDX-License-Identifier: GPL-3.0-or-later
// The limits: the rules that choose what goes, the sizes and days the shell gives, KeepDays and
// KeepMegabytes as VOK.INI holds them, and a drop run's end in this process: the question, the
// desktop's Trash and its DeletionDates, and the account that spares a look at every item.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/progress.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "store/drop_files.h"
#include "store/limits.h"
#include "store/recover_directory.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "store_fixture.h"
#include "tests/support/store_looks.h"
#include "trash/trash_info.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kDay = kSecondsPerDay;
constexpr std::uint64_t kMiB = kBytesPerMegabyte;

struct Item {
  const char* name;
  std::int64_t age;  // seconds before kNow; negative: dated ahead of it
  std::uint64_t bytes;
  bool ofThisRun = false;
};

std::vector<AgedItem> Aged(const std::vector<Item>& items) {
  std::vector<AgedItem> aged;
  for (const Item& item : items) aged.push_back({std::string("/src/") + item.name, kNow - item.age, item.bytes, item.ofThisRun});
  return aged;
}

std::vector<std::string> Names(const std::vector<AgedItem>& items, const std::vector<std::size_t>& chosen) {
  std::vector<std::string> names;
  for (std::size_t at : chosen) names.push_back(items[at].displayText.substr(5));
  return names;
}

TEST(LimitRules, TheOldGoAndTheOldestWhileTheRestDoNotFitNeverAnItemOfThisRun) {
  struct Case {
    const char* what;
    Limits limits;
    std::vector<Item> items;
    std::vector<std::string> gone;  // oldest first
  };
  const Case cases[] = {
      {"no limits", {0, 0}, {{"a", 400 * kDay, 900 * kMiB}}, {}},
      {"a second short of the days", {30, 0}, {{"a", 30 * kDay - 1, 1}}, {}},
      {"the days exactly", {30, 0}, {{"a", 30 * kDay, 1}}, {}},
      {"a second past the days", {30, 0}, {{"a", 30 * kDay + 1, 1}, {"b", 29 * kDay, 1}}, {"a"}},
      {"every one past the days, oldest first", {1, 0}, {{"b", 2 * kDay, 1}, {"a", 3 * kDay, 1}}, {"a", "b"}},
      {"this run's are never taken by age", {1, 0}, {{"a", 5 * kDay, 1, true}, {"b", 4 * kDay, 1}}, {"b"}},
      {"dated ahead of now: young", {1, 0}, {{"ahead", -40 * kDay, 1}, {"a", 2 * kDay, 1}}, {"a"}},
      {"the size exactly", {0, 10}, {{"a", 3, 4 * kMiB}, {"b", 2, 6 * kMiB}}, {}},
      {"a byte past the size: the oldest goes", {0, 10}, {{"a", 3, 4 * kMiB + 1}, {"b", 2, 6 * kMiB}}, {"a"}},
      {"the oldest until the rest fit", {0, 6}, {{"a", 9, 4 * kMiB}, {"b", 8, 4 * kMiB}, {"c", 7, 4 * kMiB}, {"d", 6, kMiB}},
       {"a", "b"}},
      {"this run's count but stay, even past the size",
       {0, 10},
       {{"old", 9, kMiB}, {"run", 1, 12 * kMiB, true}, {"older", 10, kMiB}},
       {"older", "old"}},
      {"dated ahead goes last by size", {0, 1}, {{"ahead", -5 * kDay, kMiB}, {"a", 5, kMiB}}, {"a"}},
      {"by age, then by size of the rest", {30, 5}, {{"ancient", 90 * kDay, kMiB}, {"a", 2 * kDay, 3 * kMiB},
                                                     {"b", kDay, 3 * kMiB}}, {"ancient", "a"}},
      {"one moment: by their paths", {0, 1}, {{"b", 7, kMiB}, {"a", 7, kMiB}}, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<AgedItem> items = Aged(c.items);
    EXPECT_EQ(Names(items, ChooseExpired(items, c.limits, kNow)), c.gone);
  }
}

TEST(LimitRules, OlderThanAndLargerThanTakeWhatBothSay) {
  const std::vector<AgedItem> items =
      Aged({{"new-big", kDay, 5 * kMiB}, {"old-big", 10 * kDay, 5 * kMiB}, {"old-small", 10 * kDay, 4096},
            {"edge", 7 * kDay, kMiB}, {"ahead", -3 * kDay, 9 * kMiB}});
  struct Case {
    const char* what;
    Choice choice;
    std::vector<std::string> taken;  // in the items' order
  };
  const Case cases[] = {
      {"older than 7 days", {true, 7, false, 0}, {"old-big", "old-small"}},
      {"older than 6 days", {true, 6, false, 0}, {"old-big", "old-small", "edge"}},
      {"larger than 1 MiB", {false, 0, true, kMiB}, {"new-big", "old-big", "ahead"}},
      {"larger than a byte short of 1 MiB", {false, 0, true, kMiB - 1}, {"new-big", "old-big", "edge", "ahead"}},
      {"both", {true, 7, true, kMiB}, {"old-big"}},
      {"older than 0 days: all but those dated ahead", {true, 0, false, 0}, {"new-big", "old-big", "old-small", "edge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Names(items, ChooseOlderLarger(items, c.choice, kNow)), c.taken);
  }
}

TEST(LimitRules, SizesAndDaysAsTheShellWritesThem) {
  struct SizeCase {
    const char* text;
    bool ok;
    std::uint64_t bytes;
  };
  const SizeCase sizes[] = {
      {"0", true, 0}, {"512", true, 512}, {"1K", true, 1024}, {"1k", true, 1024}, {"2M", true, 2 * kMiB},
      {"3G", true, 3ULL << 30}, {"1T", true, 1ULL << 40}, {"1KiB", true, 1024}, {"5MiB", true, 5 * kMiB},
      {"1KB", true, 1000}, {"1kB", true, 1000}, {"2MB", true, 2'000'000}, {"1GB", true, 1'000'000'000},
      {"18446744073709551615", true, 18446744073709551615ULL},
      {"", false, 0}, {"K", false, 0}, {"1.5M", false, 0}, {"-1", false, 0}, {"+1", false, 0}, {" 1K", false, 0},
      {"1K ", false, 0}, {"1X", false, 0}, {"1m", false, 0}, {"18446744073709551615K", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.text);
    std::uint64_t bytes = 7;
    EXPECT_EQ(ParseSize(c.text, &bytes), c.ok);
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
  struct DaysCase {
    const char* text;
    bool ok;
    long long days;
  };
  const DaysCase days[] = {
      {"0", true, 0}, {"30", true, 30}, {"036", true, 36}, {"", false, 0}, {"-1", false, 0}, {"+1", false, 0},
      {"1.5", false, 0}, {"30d", false, 0}, {" 30", false, 0}, {"99999999999999999", false, 0},
  };
  for (const DaysCase& c : days) {
    SCOPED_TRACE(c.text);
    long long value = 7;
    EXPECT_EQ(ParseDays(c.text, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.days);
    }
  }
}

// ---- In the store ------------------------------------------------------------------------------

class LimitsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Settings.WarnEmpty = 1;
    Settings.KeepDays = 0;
    Settings.KeepMegabytes = 0;
  }
  void Answer(int answer) {
    SetMessageBoxAnswerer([this, answer](HWND owner, const std::string& text, const std::string& caption,
                                         unsigned flags) {
      boxes_.push_back({owner, text, caption, flags});
      return (flags & 0x0F) == MB_YESNO ? answer : IDOK;
    });
  }
  // A drop run's end with these names as its own items, the recover directory as it was before
  // they arrived, at that moment.
  void EndOfDrop(const std::vector<std::string>& thisRun, const EntryFacts& before, std::int64_t now) {
    StoreCommand command;
    ApplyLimitsAfterDrop(command, thisRun, before, now);
    command.Lock().LetGo();
  }
  EntryFacts DirectoryNow() const {
    RecoverDirectory recover;
    return DirectoryFacts(recover.Handle());
  }
  // The next change of the directory comes a tick of the file system's clock later, so that
  // its change time tells it from the last look.
  static void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
  // A change of the directory a tick after the last write of the items in it. A file is made,
  // then written: on a loaded machine the write may come a tick after the directory last
  // changed, and the item's change time would then say it arrived with the run that follows.
  void ChangeTheDirectoryATickLater() {
    NextTick();
    PutRecoverable("tick");
    unlink((recoverDir_ + "tick").c_str());
  }
  std::uint64_t SpaceOf(const std::string& name) const {
    return SpaceTakenAt(RecoverDirectory{}.Handle(), name);
  }
  std::string Account() const { return ReadTextFile(home_ + "/run/vok/limits-account"); }
  static std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }
  std::vector<std::string> Bin() const {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : ListEntriesAt(RecoverDirectory{}.Handle())) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A limit is a number, read whole; whatever names no amount (a word, "yes" among them, a
// negative number, one too large) is no limit, so that no typo turns deletion for good on.
TEST_F(LimitsTest, KeepDaysAndKeepMegabytesAreNumbersOrNoLimit) {
  struct Case {
    const char* value;
    long long read;
  };
  const Case cases[] = {
      {"30", 30}, {" 30", 30}, {"+30", 30}, {"30 days", 30}, {"70000", 70000}, {"0", 0}, {"", 0}, {"-5", 0},
      {"yes", 0}, {"on", 0}, {"true", 0}, {"off", 0}, {"many", 0}, {"99999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WriteIni(std::string("[VOK]\nkeepdays=") + c.value + "\nKEEPMEGABYTES=" + c.value + "\nVOKDirectory=" + recoverDir_ +
             "\n");
    LoadSettings();
    EXPECT_EQ(Settings.KeepDays, c.read);
    EXPECT_EQ(Settings.KeepMegabytes, c.read);
  }
  WriteIni("[VOK]\nVOKDirectory=" + recoverDir_ + "\n");
  LoadSettings();
  EXPECT_FALSE(LimitsOfSettings().Any());
}

// KeepDays with WarnEmpty 1: the question names how many and how much, in Empty's caption; No
// deletes nothing, Yes deletes the old item and its entry, and this run's item stays, old or not.
TEST_F(LimitsTest, ADropRunAsksBeforeTheLimitsDeleteAndNoMeansNo) {
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
    boxes_.clear();
    Answer(answer);
    Settings.KeepDays = 30;
    for (const char* name : {"old.txt", "mine.txt"}) unlink((recoverDir_ + name).c_str());
    PutRecoverable("old.txt", std::string(5000, 'o'));
    RecordOriginal("old.txt", "/home/ann/");
    const std::uint64_t oldSpace = SpaceOf("old.txt");
    ChangeTheDirectoryATickLater();
    const EntryFacts before = DirectoryNow();
    PutRecoverable("mine.txt");
    RecordOriginal("mine.txt", "/home/ann/");
    // Forty days on, both are old; only one is this run's.
    EndOfDrop({"mine.txt"}, before, NowSeconds() + 40 * kDay);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, kCaptionEmpty);
    EXPECT_EQ(boxes_[0].text, FormatText(kFmtLimitsQuestion.singular, 1UL, HumanBytes(oldSpace).c_str()));
    if (answer == IDNO) {
      EXPECT_EQ(Bin(), (std::vector<std::string>{"mine.txt", "old.txt"}));
      EXPECT_EQ(store_looks::OriginalOf("old.txt"), "/home/ann/");
    } else {
      EXPECT_EQ(Bin(), std::vector<std::string>{"mine.txt"});
      EXPECT_EQ(store_looks::OriginalOf("old.txt"), CurrentDriveRoot);
      EXPECT_EQ(store_looks::OriginalOf("mine.txt"), "/home/ann/");
    }
  }
}

// WarnEmpty 0 asks nothing; a standing No (vok --no FILE) still deletes nothing.
TEST_F(LimitsTest, WithoutWarnEmptyTheLimitsDeleteUnaskedButNeverAfterAStandingNo) {
  Settings.WarnEmpty = 0;
  Settings.KeepMegabytes = 1;
  PutRecoverable("big", std::string(2 * kMiB, 'b'));
  const EntryFacts before = DirectoryNow();
  PutRecoverable("small");
  SetStandingAnswer(IDNO);
  EndOfDrop({"small"}, before, NowSeconds());
  SetStandingAnswer(0);
  EXPECT_EQ(Bin(), (std::vector<std::string>{"big", "small"}));
  EndOfDrop({"small"}, DirectoryNow(), NowSeconds());
  EXPECT_EQ(Bin(), std::vector<std::string>{"small"});
  EXPECT_TRUE(boxes_.empty());
}

// Another run's item that arrived while this run went on is as safe from this run's limits as
// this run's own: only what was there before the run began can go.
TEST_F(LimitsTest, WhatArrivedSinceTheRunBeganIsNeverTaken) {
  Settings.WarnEmpty = 0;
  Settings.KeepMegabytes = 1;
  PutRecoverable("before", "b");
  ChangeTheDirectoryATickLater();
  const EntryFacts startedAs = DirectoryNow();
  NextTick();
  PutRecoverable("theirs", std::string(2 * kMiB, 't'));
  PutRecoverable("mine", "m");
  EndOfDrop({"mine"}, startedAs, NowSeconds());
  EXPECT_EQ(Bin(), (std::vector<std::string>{"mine", "theirs"})) << "over the size, and still theirs stays";
}

// In the desktop's Trash an item's age is its trashinfo's DeletionDate, whatever its change time
// in files/ says; a date ahead of now is young, and an item with no date its change time.
TEST_F(LimitsTest, InTheDesktopsTrashTheDeletionDateTellsTheAge) {
  const std::string data = home_ + "/data";
  const std::string trash = data + "/Trash/";
  for (const std::string& folder : {data, trash, trash + "files", trash + "info"}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  }
  const char* oldData = getenv("XDG_DATA_HOME");
  const std::string savedData = oldData ? oldData : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  Settings.VOKDirectory = trash + "files/";
  Settings.WarnEmpty = 0;
  Settings.KeepDays = 30;
  const std::int64_t now = NowSeconds();
  struct Dated {
    const char* name;
    std::int64_t deletedAt;  // -1: no info file
  };
  for (const Dated& d : std::initializer_list<Dated>{{"past.txt", now - 31 * kDay},
                                                    {"edge.txt", now - 29 * kDay},
                                                    {"future.txt", now + 400 * kDay},
                                                    {"orphan.txt", -1}}) {
    WriteTextFile(trash + "files/" + d.name, "x");
    if (d.deletedAt >= 0) {
      WriteTextFile(trash + "info/" + d.name + ".trashinfo", TrashInfoText(home_ + "/src/" + d.name, d.deletedAt));
    }
  }
  const EntryFacts before = DirectoryNow();
  WriteTextFile(trash + "files/new.txt", "x");
  WriteTextFile(trash + "info/new.txt.trashinfo", TrashInfoText(home_ + "/src/new.txt", now));
  EndOfDrop({"new.txt"}, before, now);
  EXPECT_EQ(Bin(), (std::vector<std::string>{"edge.txt", "future.txt", "new.txt", "orphan.txt"}));
  EXPECT_FALSE(PathExists(trash + "info/past.txt.trashinfo"));
  EXPECT_TRUE(PathExists(trash + "info/future.txt.trashinfo"));
  if (oldData) {
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

// The account of the last look spares the next drops a look while the directory is as it was
// left, but it never decides what goes: one that claims too much makes a look that deletes
// nothing, and a change it cannot see by the directory (a file written in place) waits for the
// next look, a day later at the most.
TEST_F(LimitsTest, TheAccountOnlyEverDecidesWhetherToLook) {
  Settings.WarnEmpty = 0;
  Settings.KeepMegabytes = 1;
  const std::int64_t now = NowSeconds();
  PutRecoverable("a", "a");
  EndOfDrop({"a"}, DirectoryNow(), now);
  std::vector<std::string> words = Words(Account());
  ASSERT_EQ(words.size(), 12u) << Account();
  EXPECT_EQ(words[9], std::to_string(SpaceOf("a"))) << "the look's figure";

  // An account in step with the directory that says the items take a terabyte: a look, which
  // finds the truth and takes nothing.
  words[9] = "1099511627776";
  std::string inflated;
  for (const std::string& word : words) inflated += (inflated.empty() ? "" : " ") + word;
  WriteTextFile(home_ + "/run/vok/limits-account", inflated + "\n");
  NextTick();
  const EntryFacts beforeB = DirectoryNow();
  PutRecoverable("b", "b");
  EndOfDrop({"b"}, beforeB, now);
  EXPECT_EQ(Bin(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Words(Account())[9], std::to_string(SpaceOf("a") + SpaceOf("b")));

  // Another program puts two MiB in: the directory is no longer as the account left it.
  NextTick();
  PutRecoverable("theirs", std::string(2 * kMiB, 't'));
  ChangeTheDirectoryATickLater();
  const EntryFacts beforeC = DirectoryNow();
  PutRecoverable("c", "c");
  EndOfDrop({"c"}, beforeC, now);
  EXPECT_EQ(Bin(), std::vector<std::string>{"c"}) << "the oldest went until the rest fit";
  // A deletion leaves no account; the next run's look, which takes nothing, makes one.
  EXPECT_EQ(Account(), "");
  EndOfDrop({"c"}, DirectoryNow(), now);
  ASSERT_EQ(Words(Account()).size(), 12u);

  // c grows by two MiB in place: no entry of the directory changes, so the next drop adds its
  // own item to the account and takes nothing yet; a day on, the account is looked past.
  NextTick();
  PutRecoverable("c", std::string(2 * kMiB, 'c'));
  const EntryFacts beforeD = DirectoryNow();
  PutRecoverable("d", "d");
  EndOfDrop({"d"}, beforeD, now);
  EXPECT_EQ(Bin(), (std::vector<std::string>{"c", "d"}));
  const EntryFacts beforeE = DirectoryNow();
  PutRecoverable("e", "e");
  EndOfDrop({"e"}, beforeE, now + kDay);
  EXPECT_EQ(Bin(), (std::vector<std::string>{"d", "e"}));
}

}  // namespace
