// SPDX-License-Identifier: GPL-3.0-or-later
// Drop runs at once into one recover directory, beside an open window and racing Empty:
// every file ends up recoverable under its own directory, or deleted by Empty, never half.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "rel_support.h"
#include "window_support.h"

namespace {

using rel::Home;

constexpr int kRuns = 8;
constexpr int kFilesPerRun = 200;

// kRuns source directories of kFilesPerRun files each, every name different.
struct Sources {
  std::vector<std::string> dirs;
  std::vector<std::vector<std::string>> names;

  explicit Sources(const Home& home) {
    for (int run = 0; run < kRuns; ++run) {
      dirs.push_back(home.dir.path + "src" + std::to_string(run) + "/");
      rel::fs::create_directories(dirs.back());
      names.emplace_back();
      for (int i = 0; i < kFilesPerRun; ++i) names.back().push_back("r" + std::to_string(run) + "-f" + std::to_string(i));
    }
  }
  void Write() const {
    for (int run = 0; run < kRuns; ++run) {
      for (const std::string& name : names[run]) rel::WriteFile(dirs[run] + name, rel::ContentFor(name, 100 + name.size()));
    }
  }
  std::vector<std::string> Arguments(int run) const {
    std::vector<std::string> args;
    for (const std::string& name : names[run]) args.push_back(dirs[run] + name);
    return args;
  }
  // Starts every drop run at once.
  std::vector<rel::Child> StartDrops(const Home& home) const {
    std::vector<rel::Child> children;
    for (int run = 0; run < kRuns; ++run) children.push_back(rel::Start(home, rel::WithArgs(Arguments(run))));
    return children;
  }
};

// An empty recover directory named in a fresh VOK.INI, and every source file written anew.
std::string FreshStart(const Home& home, const Sources& sources) {
  const std::string bin = home.dir.path + "bin/";
  rel::fs::remove_all(bin);
  rel::MakeRecoverDirectory(bin);
  home.WriteIni(Home::VokSection(bin));
  sources.Write();
  return bin;
}

void ExpectAllEndedCleanly(std::vector<rel::Child>& children) {
  for (rel::Child& child : children) {
    rel::Ended ended = rel::Wait(child);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
  }
}

// Every file in bin with its content, every entry naming its file's directory.
void ExpectAllRecoverable(const Home& home, const Sources& sources, const std::string& bin) {
  rel::IniText ini = rel::ParseIniText(rel::ReadFile(home.Ini()));
  EXPECT_TRUE(ini.torn.empty()) << ini.torn.front();
  std::map<std::string, std::string> entries = rel::RecoverLines(ini);
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kRuns * kFilesPerRun));
  EXPECT_EQ(rel::Names(bin).size(), static_cast<std::size_t>(kRuns * kFilesPerRun));
  int wrong = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (const std::string& name : sources.names[run]) {
      bool ok = rel::ReadFile(bin + name) == rel::ContentFor(name, 100 + name.size()) && entries[name] == sources.dirs[run] &&
                !rel::Exists(sources.dirs[run] + name);
      if (!ok && ++wrong <= 5) ADD_FAILURE() << name << " is not recoverable whole under " << sources.dirs[run];
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Concurrency, EightDropRunsAtOnceLeaveEveryFileRecoverableUnderItsDirectory) {
  Home home;
  Sources sources(home);
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string bin = FreshStart(home, sources);
    std::vector<rel::Child> children = sources.StartDrops(home);
    ExpectAllEndedCleanly(children);
    ExpectAllRecoverable(home, sources, bin);
  }
}

// Runs dropping one name from different directories at the same instant: the last file to
// arrive is the one recoverable, and its entry names its own directory, never the other's.
TEST(Concurrency, TheSameNameDroppedByRunsAtOnceIsRecordedWithTheFileThatStayed) {
  Home home;
  const std::string bin = home.dir.path + "bin/";
  rel::MakeRecoverDirectory(bin);
  std::vector<std::string> dirs;
  for (int run = 0; run < 4; ++run) {
    dirs.push_back(home.dir.path + "src" + std::to_string(run) + "/");
    rel::fs::create_directories(dirs.back());
  }
  int wrong = 0;
  for (int round = 0; round < 100; ++round) {
    home.WriteIni(Home::VokSection(bin));
    unlink((bin + "same.txt").c_str());
    for (const std::string& dir : dirs) rel::WriteFile(dir + "same.txt", dir);
    std::vector<rel::Child> children;
    for (const std::string& dir : dirs) children.push_back(rel::Start(home, rel::WithArgs({dir + "same.txt"})));
    ExpectAllEndedCleanly(children);
    const std::map<std::string, std::string> entries = rel::RecoverLines(rel::ParseIniText(rel::ReadFile(home.Ini())));
    const std::string kept = rel::ReadFile(bin + "same.txt");
    ASSERT_EQ(entries.count("same.txt"), 1u);
    wrong += entries.at("same.txt") != kept;
  }
  EXPECT_EQ(wrong, 0) << "of 100 rounds, the entry named another run's directory";
}

// A long drop takes VOK.INI's lock for stretches of files, not for its whole run: a run that
// needs the lock meanwhile gets its turn within a stretch and ends while the long one goes on.
TEST(Concurrency, ARunWaitingOnVokIniGetsItsTurnDuringALongDrop) {
  Home home;
  const std::string bin = home.dir.path + "bin/";
  const std::string many = home.dir.path + "many/";
  const std::string other = home.dir.path + "other/";
  rel::MakeRecoverDirectory(bin);
  rel::fs::create_directories(many);
  rel::fs::create_directories(other);
  home.WriteIni(Home::VokSection(bin));
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) {
    names.push_back(many + "f" + std::to_string(i));
    rel::WriteFile(names.back(), "");
  }
  rel::WriteFile(other + "late.txt", "late");
  rel::Child longRun = rel::Start(home, rel::WithArgs(names));
  while (rel::Names(bin).size() < 100 && rel::StillRunning(longRun)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(rel::StillRunning(longRun)) << "the long drop ended before the other run could start";
  rel::Child lateRun = rel::Start(home, rel::WithArgs({other + "late.txt"}));
  const rel::Ended late = rel::Wait(lateRun);
  EXPECT_TRUE(rel::StillRunning(longRun)) << "the other run waited for the whole long drop";
  const rel::Ended ended = rel::Wait(longRun);
  EXPECT_EQ(late.code, 0) << late.err;
  EXPECT_EQ(ended.code, 0) << ended.err;
  const std::map<std::string, std::string> entries = rel::RecoverLines(rel::ParseIniText(rel::ReadFile(home.Ini())));
  EXPECT_EQ(entries.size(), names.size() + 1);
  EXPECT_EQ(entries.count("late.txt"), 1u);
}

TEST(Concurrency, AnOpenWindowListsEveryFileDroppedMeanwhileAtItsNextRefresh) {
  Home home;
  Sources sources(home);
  const std::string bin = FreshStart(home, sources);
  rel::InProcessWindow window(home);
  ASSERT_NE(window.window, nullptr) << "the main window could not be made offscreen";
  EXPECT_TRUE(window.Items().empty());

  std::vector<rel::Child> children = sources.StartDrops(home);
  // Refreshes while the drops go on see some subset; none may show a name twice or a partial file.
  for (int i = 0; i < 20; ++i) {
    window.Refresh();
    std::vector<std::string> items = window.Items();
    std::set<std::string> distinct(items.begin(), items.end());
    EXPECT_EQ(distinct.size(), items.size());
  }
  ExpectAllEndedCleanly(children);
  ExpectAllRecoverable(home, sources, bin);

  window.Refresh();
  std::vector<std::string> items = window.Items();
  std::set<std::string> shown(items.begin(), items.end());
  std::set<std::string> expected;
  for (int run = 0; run < kRuns; ++run) {
    for (const std::string& name : sources.names[run]) expected.insert(sources.dirs[run] + name);
  }
  EXPECT_EQ(items.size(), expected.size());
  EXPECT_TRUE(shown == expected);
  EXPECT_TRUE(window.boxes.empty());
}

// Empty pressed while the drop runs go on. A file that survives in the recover
// directory must still be recorded under its own directory: the refresh would otherwise show
// it under "/" and Recover would put it there.
TEST(Concurrency, DropRunsRacingEmptyLeaveEachFileRecoverableOrDeletedNeverHalf) {
  Home home;
  Sources sources(home);
  const std::string bin = FreshStart(home, sources);
  rel::InProcessWindow window(home);
  ASSERT_NE(window.window, nullptr) << "the main window could not be made offscreen";

  // Empty pressed when a quarter and when over half of the files have arrived, so that some
  // files are deleted and others arrive during and after each Empty.
  std::vector<rel::Child> children = sources.StartDrops(home);
  int empties = 0;
  for (std::size_t threshold : {kRuns * kFilesPerRun / 4, kRuns * kFilesPerRun * 3 / 5}) {
    auto anyRunning = [&] {
      for (const rel::Child& child : children) {
        if (rel::StillRunning(child)) return true;
      }
      return false;
    };
    std::size_t arrived = 0;
    while (anyRunning() && arrived < threshold) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      arrived = static_cast<std::size_t>(std::distance(rel::fs::directory_iterator(bin), rel::fs::directory_iterator()));
    }
    if (!anyRunning()) break;
    window.Press(IDC_EMPTY);
    ++empties;
  }
  for (rel::Child& child : children) {
    rel::Ended ended = rel::Wait(child);
    EXPECT_EQ(ended.err, "");
  }
  EXPECT_TRUE(window.boxes.empty());

  rel::IniText ini = rel::ParseIniText(rel::ReadFile(home.Ini()));
  EXPECT_TRUE(ini.torn.empty());
  std::map<std::string, std::string> entries = rel::RecoverLines(ini);
  int survived = 0, deleted = 0, unrecorded = 0;
  std::vector<std::string> halves;
  for (int run = 0; run < kRuns; ++run) {
    for (const std::string& name : sources.names[run]) {
      const std::string there = bin + name;
      EXPECT_FALSE(rel::Exists(sources.dirs[run] + name)) << name << " was not taken";
      if (!rel::Exists(there)) {
        ++deleted;
        continue;
      }
      ++survived;
      EXPECT_EQ(rel::ReadFile(there), rel::ContentFor(name, 100 + name.size())) << name;
      if (entries[name] != sources.dirs[run]) {
        ++unrecorded;
        if (halves.size() < 3) halves.push_back(name);
      }
    }
  }
  for (const std::string& name : rel::Names(bin)) EXPECT_FALSE(rel::IsPartialName(name)) << name;
  std::printf("[ Empty x%d: %d files deleted, %d kept, %d of them without their entry ]\n", empties, deleted, survived,
              unrecorded);
  EXPECT_EQ(unrecorded, 0) << "kept files lost their entry, first: " << (halves.empty() ? "" : halves.front());
}

}  // namespace
