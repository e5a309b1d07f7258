// SPDX-License-Identifier: GPL-3.0-or-later
// Drop runs, Recover and Empty killed with SIGKILL at random moments, again and again: after
// each kill every file is whole where it was or in the other place, no partial copy is left
// anywhere, and VOK.INI is whole with [VOK] unchanged. A folder dropped or recovered is whole
// in one of its places, never cut where it can be seen, and a hidden folder of VOK's it may
// leave goes with the next run.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "file_systems.h"
#include "helper_support.h"
#include "rel_support.h"
#include "mover/copy_journal.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "tests/support/file_trees.h"
#include "tests/support/store_looks.h"

namespace {

using Clock = std::chrono::steady_clock;
using rel::Home;

constexpr int kFiles = 50;
constexpr int kTrials = 300;
// On the file systems a test makes of its own, where a run costs more.
constexpr int kMountedTrials = 60;

// Where the recover directory lies: beside the files, on /dev/shm, or on a file system made for
// the test (where FAT and unnamed files refused make VOK's copies take hidden names).
enum class Where { Beside, Shm, Mounted };
struct KillPlace {
  const char* name;
  Where where;
  rel::FileSystemKind kind = rel::FileSystemKind::Ext4;
};
const KillPlace kOneFileSystem{"OneFileSystem", Where::Beside};
const KillPlace kAcross{"AcrossFileSystems", Where::Shm};
const KillPlace kOntoRamfs{"OntoRamfs", Where::Mounted, rel::FileSystemKind::Ramfs};
const KillPlace kOntoFat{"OntoFat", Where::Mounted, rel::FileSystemKind::Fat};
const KillPlace kWithoutTmpfile{"WithoutTmpfile", Where::Mounted, rel::FileSystemKind::NoTmpfile};

// Sizes from empty to several copy chunks, so that a kill can land inside one file's copy.
std::size_t SizeOf(int i) { return i == 0 ? 0 : static_cast<std::size_t>((i % 7) * 45000 + i * 11); }
std::string NameOf(int i) { return "file-" + std::to_string(i) + (i % 5 == 0 ? " with blanks" : ""); }
const std::string& ContentOf(int i) {
  static const std::vector<std::string> contents = [] {
    std::vector<std::string> all;
    for (int n = 0; n < kFiles; ++n) all.push_back(n == 0 ? std::string() : rel::ContentFor(NameOf(n), SizeOf(n)));
    return all;
  }();
  return contents[static_cast<std::size_t>(i)];
}

// The two places of the files: where they were and the recover directory, on one file system
// or on two.
class KillTest : public ::testing::TestWithParam<KillPlace> {
 protected:
  void SetUp() override {
    const KillPlace& place = GetParam();
    acrossFileSystems_ = place.where != Where::Beside;
    src_ = home_.dir.path + "src/";
    rel::fs::create_directories(src_);
    if (place.where == Where::Shm) {
      std::string other = rel::OtherFileSystem();
      if (other.empty()) GTEST_SKIP() << "only one writable file system here: /dev/shm is missing or not separate";
      far_ = std::make_unique<rel::TempDir>(other);
      bin_ = far_->path + "bin/";
    } else if (place.where == Where::Mounted) {
      std::string why;
      mounted_ = rel::MountedFileSystem::Make(place.kind, &why);
      if (!mounted_) GTEST_SKIP() << rel::NameOf(place.kind) << ": " << why;
      bin_ = mounted_->root() + "bin/";
      trials_ = kMountedTrials;
      hiddenNames_ = place.kind != rel::FileSystemKind::Ramfs;
    } else {
      bin_ = home_.dir.path + "bin/";
    }
    rel::MakeRecoverDirectory(bin_);
    chmod(bin_.c_str(), 0700);
    vokSection_ = Home::VokSection(bin_);
    random_.seed(20261222u + static_cast<unsigned>(place.where) * 7u + static_cast<unsigned>(place.kind));
    // The listing done here reads the runs' own journal.
    setenv("XDG_CONFIG_HOME", home_.config.c_str(), 1);
  }

  // A run's launch, with what the file system of the recover directory asks of it.
  rel::Launch Launching(std::vector<std::string> args) const {
    rel::Launch launch = rel::WithArgs(std::move(args));
    if (mounted_) mounted_->AddTo(&launch);
    return launch;
  }

  // Puts each file at src (drop) or in the recover directory with its entry (Recover, Empty),
  // rewriting only what is not already there whole.
  void Lay(bool inBin) {
    std::string ini = vokSection_;
    if (inBin) ini += "[RECOVER]\n";
    for (int i = 0; i < kFiles; ++i) {
      const std::string here = (inBin ? bin_ : src_) + NameOf(i);
      const std::string there = (inBin ? src_ : bin_) + NameOf(i);
      // A file still whole in the other place goes back by a rename where one file system allows it.
      if (!rel::Exists(here) && rel::ReadFile(there) == ContentOf(i)) rename(there.c_str(), here.c_str());
      unlink(there.c_str());
      if (!rel::Exists(here) || rel::ReadFile(here) != ContentOf(i)) rel::WriteFile(here, ContentOf(i));
      if (inBin) ini += NameOf(i) + "=" + src_ + "\n";
    }
    for (const std::string& dir : {src_, bin_}) {
      for (const std::string& name : rel::Names(dir)) {
        if (rel::IsPartialName(name)) unlink((dir + name).c_str());
      }
    }
    home_.WriteIni(ini);
    iniBefore_ = ini;
  }

  std::vector<std::string> DropArguments() const {
    std::vector<std::string> args;
    for (int i = 0; i < kFiles; ++i) args.push_back(src_ + NameOf(i));
    return args;
  }

  // VOK.INI whole: every line complete, [VOK] as it was, [RECOVER] only lines this test could
  // have written. Returns the entries.
  std::map<std::string, std::string> CheckIni() {
    const std::string text = rel::ReadFile(home_.Ini());
    rel::IniText ini = rel::ParseIniText(text);
    EXPECT_TRUE(ini.torn.empty()) << "a torn line: " << ini.torn.front();
    EXPECT_TRUE(ini.endsInLineFeed) << "VOK.INI ends inside a line";
    EXPECT_EQ(text.compare(0, vokSection_.size(), vokSection_), 0) << "[VOK] changed:\n" << text;
    std::map<std::string, std::string> entries = rel::RecoverLines(ini);
    for (const auto& [key, value] : entries) EXPECT_EQ(value, src_) << "the entry of " << key;
    return entries;
  }

  // A copy is written without a name and named only once it is whole, and none of these
  // copies has a destination that is taken, so a kill at any moment leaves no file of VOK's
  // anywhere: no partial copy in either directory. Where unnamed files cannot be made (FAT, or
  // refused), a copy has its hidden name all along, and the next run removes what a kill left.
  int CheckPartials(const std::string& dir) {
    int partials = 0;
    for (const std::string& name : rel::Names(dir)) {
      if (!rel::IsPartialName(name)) continue;
      ++partials;
      if (!hiddenNames_) ADD_FAILURE() << "a partial copy was left behind: " << dir << name;
    }
    return partials;
  }

  // Every other time the next run is a real one: "vok /setup", which counts the recover
  // directory for the bar's fill state; otherwise the listing is taken here, as the window's
  // refresh takes it.
  void CheckNextRunRemovesPartials(int trial) {
    if (trial % 2 == 0) {
      bar_.Received();
      rel::Ended next = rel::Run(home_, rel::WithArgs({"/setup"}));
      EXPECT_EQ(next.code, 0);
      EXPECT_EQ(next.err, "");
      EXPECT_EQ(bar_.Received().size(), 1u) << "the run did not tell the bar";
    } else {
      Settings.VOKDirectory = bin_;
      for (const std::string& text : store_looks::ListedNow()) {
        EXPECT_EQ(text.find(".vok-partial-"), std::string::npos) << "listed: " << text;
      }
    }
    for (const std::string& dir : {bin_, src_}) {
      for (const std::string& name : rel::Names(dir)) EXPECT_FALSE(rel::IsPartialName(name)) << "not removed: " << dir << name;
      EXPECT_TRUE(file_trees::HiddenOfVok(dir).empty()) << "a hidden folder was not removed from " << dir;
    }
  }

  // What a kill left half done (a whole copy whose source is gone, waiting in the journal for
  // its place) the next run finishes first thing: its sweep, run here as a listing runs it.
  static void FinishWhatTheKillLeft() { SweepJournal(); }

  // Where file i is now; a file that is neither at src nor in the recover directory is lost.
  struct Place {
    bool atSrc, inBin;
  };
  Place Locate(int i) {
    Place place{rel::Exists(src_ + NameOf(i)), rel::Exists(bin_ + NameOf(i))};
    EXPECT_TRUE(place.atSrc || place.inBin) << NameOf(i) << " is lost";
    if (place.atSrc) {
      EXPECT_TRUE(rel::ReadFile(src_ + NameOf(i)) == ContentOf(i)) << NameOf(i) << " cut where it was";
    }
    if (place.inBin) {
      EXPECT_TRUE(rel::ReadFile(bin_ + NameOf(i)) == ContentOf(i)) << NameOf(i) << " cut in the bin";
    }
    // One file system: a rename, so never in both places. Two: the source goes only once the
    // journal says the whole copy is to take its place, so never both there either.
    EXPECT_FALSE(place.atSrc && place.inBin) << NameOf(i) << " is in two places";
    return place;
  }

  // Starts run, waits until it is under way (wait, if given), kills it after a random part
  // of span and reaps it. Returns whether it had ended by itself before the kill.
  bool KillAtRandom(rel::Child child, std::chrono::microseconds span) {
    std::this_thread::sleep_for(rel::RandomMoment(random_, span));
    const bool endedAlready = !rel::StillRunning(child);
    kill(child.pid, SIGKILL);
    rel::Wait(child);
    return endedAlready;
  }

  // The time one whole run takes from the moment start returns: its start-up included (drop)
  // or from "ready" on (window, or a start that waits for it).
  std::chrono::microseconds TimeWholeRun(const std::function<rel::Child()>& start, bool fromReady) {
    rel::Child child = start();
    if (fromReady) {
      EXPECT_TRUE(rel::ReadUntilLine(child.output, "ready"));
    }
    auto began = Clock::now();
    rel::Ended ended = rel::Wait(child);
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    wholeRun_ = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
    return wholeRun_;
  }

  rel::Child StartWindowHelper(const std::string& command) {
    rel::Launch launch = rel::WindowHelperLaunch(command);
    if (mounted_) mounted_->AddTo(&launch);
    launch.pipeOutput = true;
    return rel::Start(home_, launch);
  }

  // Recover or Empty as the window runs it (through the window helper, under way once it says
  // "ready") or as a shell runs it: vok --recover with every name, vok --empty.
  rel::Child StartCommand(const std::string& command, bool window) {
    if (window) {
      rel::Child helper = StartWindowHelper(command);
      EXPECT_TRUE(rel::ReadUntilLine(helper.output, "ready")) << "the window helper did not start";
      return helper;
    }
    std::vector<std::string> args{"--" + command};
    if (command == "recover") {
      for (int i = 0; i < kFiles; ++i) args.push_back(NameOf(i));
    }
    return rel::Start(home_, Launching(args));
  }

  // A kill that came while some files had been handled and others not.
  bool Midway(const std::string& handledDir) const {
    int handled = 0;
    for (int i = 0; i < kFiles; ++i) handled += rel::Exists(handledDir + NameOf(i)) ? 1 : 0;
    return handled > 0 && handled < kFiles;
  }

  void Report(const char* what, int trials, int ranOut, int midway, int partials) {
    std::printf("[ %s %s (a whole run %ld ms): %d kills, %d mid-way, %d after the run had ended, %d partial copies seen ]\n",
                what, acrossFileSystems_ ? "across file systems" : "on one file system",
                static_cast<long>(wholeRun_.count() / 1000), trials, midway, ranOut, partials);
  }

  Home home_;
  rel::StandInBar bar_{home_};
  std::unique_ptr<rel::TempDir> far_;
  std::unique_ptr<rel::MountedFileSystem> mounted_;
  int trials_ = kTrials;
  bool hiddenNames_ = false;  // a kill may leave a hidden copy, for the next run to remove
  std::string src_, bin_, vokSection_, iniBefore_;
  bool acrossFileSystems_ = false;
  std::mt19937 random_;
  std::chrono::microseconds wholeRun_{0};
};

TEST_P(KillTest, ADropRunKilledAnywhereLosesNothing) {
  Lay(false);
  const auto span = TimeWholeRun([&] { return rel::Start(home_, Launching(DropArguments())); }, false) * 11 / 10;
  int ranOut = 0, partials = 0, midway = 0;
  for (int trial = 0; trial < trials_ && !HasFailure(); ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    Lay(false);
    ranOut += KillAtRandom(rel::Start(home_, Launching(DropArguments())), span);
    FinishWhatTheKillLeft();
    midway += Midway(bin_);
    std::map<std::string, std::string> entries = CheckIni();
    for (int i = 0; i < kFiles; ++i) {
      Place place = Locate(i);
      // The entry is written before the file arrives: an entry may be there for a file still
      // at its place (it did not arrive yet, and an entry alone is never listed), but a file in
      // the recover directory always has its entry.
      EXPECT_TRUE(!place.inBin || entries.count(NameOf(i)) != 0) << NameOf(i) << " arrived without its entry";
    }
    partials += CheckPartials(bin_);
    CheckPartials(src_);
    CheckNextRunRemovesPartials(trial);
  }
  Report("drop", trials_, ranOut, midway, partials);
}

TEST_P(KillTest, RecoverKilledAnywhereLosesNothing) {
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "the window's Recover" : "vok --recover");
    Lay(true);
    const auto span = TimeWholeRun([&] { return StartCommand("recover", window); }, false) * 11 / 10;
    int ranOut = 0, partials = 0, midway = 0;
    for (int trial = 0; trial < trials_ && !HasFailure(); ++trial) {
      SCOPED_TRACE("trial " + std::to_string(trial));
      Lay(true);
      ranOut += KillAtRandom(StartCommand("recover", window), span);
      FinishWhatTheKillLeft();
      midway += Midway(src_);
      std::map<std::string, std::string> entries = CheckIni();
      // Recover forgets the entries of the files it moved back once it has moved them all, so
      // a kill part-way may leave entries of files already back in place: an entry without a
      // file is never listed, and the next drop of that name overwrites it. A file still
      // recoverable must keep its entry.
      for (int i = 0; i < kFiles; ++i) {
        Place place = Locate(i);
        EXPECT_TRUE(!place.inBin || entries.count(NameOf(i)) != 0) << NameOf(i) << " is still recoverable but lost its entry";
      }
      partials += CheckPartials(src_);
      CheckPartials(bin_);
      if (hiddenNames_) CheckNextRunRemovesPartials(trial);
    }
    Report(window ? "Recover" : "vok --recover", trials_, ranOut, midway, partials);
  }
}

// vok --recover --to killed at random: the new place is recorded first (as Set Dir records it),
// then the files go there. After every kill each file is whole in exactly one place (at the
// new place, or still recoverable), and each one still recoverable lists under its old place
// or the new one, never anywhere else; nothing goes back to where it came from.
TEST_P(KillTest, RecoverToANewPlaceKilledAnywhereLosesNothing) {
  const std::string to = home_.dir.path + "to/";
  rel::fs::create_directories(to);
  std::vector<std::string> args{"--recover", "--to", to};
  for (int i = 0; i < kFiles; ++i) args.push_back(src_ + NameOf(i));
  auto clearTo = [&] {
    for (const std::string& name : rel::Names(to)) unlink((to + name).c_str());
  };
  Lay(true);
  const auto span = TimeWholeRun([&] { return rel::Start(home_, Launching(args)); }, false) * 11 / 10;
  int ranOut = 0, midway = 0;
  for (int trial = 0; trial < trials_ && !HasFailure(); ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    clearTo();
    Lay(true);
    ranOut += KillAtRandom(rel::Start(home_, Launching(args)), span);
    FinishWhatTheKillLeft();
    midway += Midway(to);
    const rel::IniText ini = rel::ParseIniText(rel::ReadFile(home_.Ini()));
    EXPECT_TRUE(ini.torn.empty());
    const std::map<std::string, std::string> entries = rel::RecoverLines(ini);
    for (int i = 0; i < kFiles; ++i) {
      const bool atTo = rel::Exists(to + NameOf(i)), inBin = rel::Exists(bin_ + NameOf(i));
      EXPECT_FALSE(rel::Exists(src_ + NameOf(i))) << NameOf(i) << " went back to its old place";
      EXPECT_NE(atTo, inBin) << NameOf(i) << " is not in exactly one place";
      if (atTo) {
        EXPECT_TRUE(rel::ReadFile(to + NameOf(i)) == ContentOf(i)) << NameOf(i) << " cut at its new place";
      }
      if (inBin) {
        EXPECT_TRUE(rel::ReadFile(bin_ + NameOf(i)) == ContentOf(i)) << NameOf(i) << " cut in the bin";
        const auto entry = entries.find(NameOf(i));
        ASSERT_NE(entry, entries.end()) << NameOf(i) << " is still recoverable but lost its entry";
        EXPECT_TRUE(entry->second == src_ || entry->second == to) << NameOf(i) << " lists under " << entry->second;
      }
    }
    CheckPartials(to);
    CheckPartials(bin_);
    if (hiddenNames_) CheckNextRunRemovesPartials(trial);
  }
  clearTo();
  Report("vok --recover --to", trials_, ranOut, midway, 0);
}

// A drop over a recoverable file (of the same name, or another spelling of it) killed at
// random: the old file leaves its name before the new entry is written, so no moment pairs
// either file with the other's place. After every kill each recoverable file lists under the
// place it came from, the new file is whole in exactly one place (the old one, which the user
// agreed to lose, may be gone), and the next run removes whatever was set aside.
struct ReplaceKill {
  const char* what;
  const char* oldName;
  const char* newName;
};
const ReplaceKill kReplaceKills[] = {
    {"the same name", "REPORT.TXT", "REPORT.TXT"},
    {"another spelling", "REPORT.TXT", "Report.txt"},
};

TEST_P(KillTest, AReplacingDropKilledAnywherePairsEveryFileWithItsOwnPlace) {
  const std::string oldPlace = home_.dir.path + "old/";
  for (const ReplaceKill& c : kReplaceKills) {
    SCOPED_TRACE(c.what);
    const std::string oldName = c.oldName, newName = c.newName;
    if (oldName != newName && mounted_ && mounted_->kind() == rel::FileSystemKind::Fat) continue;  // one name on FAT
    auto lay = [&] {
      for (const std::string& name : rel::Names(bin_)) test_files::RemoveTree(bin_ + name);
      unlink((src_ + newName).c_str());
      rel::WriteFile(bin_ + oldName, "old");
      rel::WriteFile(src_ + newName, "new");
      home_.WriteIni(vokSection_ + "[RECOVER]\n" + oldName + "=" + oldPlace + "\n");
    };
    lay();
    const rel::Launch launch = Launching({src_ + newName});
    const auto span = TimeWholeRun([&] { return rel::Start(home_, launch); }, false) * 11 / 10;
    int ranOut = 0, caught = 0;
    for (int trial = 0; trial < trials_ && !HasFailure(); ++trial) {
      SCOPED_TRACE("trial " + std::to_string(trial));
      lay();
      ranOut += KillAtRandom(rel::Start(home_, launch), span);
      FinishWhatTheKillLeft();
      const bool atSrc = rel::Exists(src_ + newName);
      if (atSrc) {
        EXPECT_EQ(rel::ReadFile(src_ + newName), "new");
      }
      Settings.VOKDirectory = bin_;
      int newInBin = 0;
      for (const std::string& text : store_looks::ListedNow()) {
        const std::string name = text.substr(text.rfind('/') + 1);
        const std::string content = rel::ReadFile(bin_ + name);
        ASSERT_TRUE(content == "old" || content == "new") << text;
        newInBin += content == "new";
        EXPECT_EQ(text, (content == "old" ? oldPlace + oldName : src_ + newName)) << "a file paired with another's place";
      }
      EXPECT_EQ(newInBin + (atSrc ? 1 : 0), 1) << "the new file is not in exactly one place";
      caught += rel::Names(bin_).size() > 1;
      CheckNextRunRemovesPartials(trial);
    }
    Report("replacing drop", trials_, ranOut, caught, 0);
  }
}

// Empty only deletes, so it is killed on one file system only.
class EmptyKillTest : public KillTest {};

TEST_P(EmptyKillTest, EmptyKilledAnywhereLeavesWholeFilesAndAWholeIndex) {
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "the window's Empty" : "vok --empty");
    Lay(true);
    const auto span = TimeWholeRun([&] { return StartCommand("empty", window); }, false) * 11 / 10;
    int ranOut = 0, midway = 0;
    for (int trial = 0; trial < trials_ && !HasFailure(); ++trial) {
      SCOPED_TRACE("trial " + std::to_string(trial));
      Lay(true);
      ranOut += KillAtRandom(StartCommand("empty", window), span);
      int kept = 0;
      for (int i = 0; i < kFiles; ++i) kept += rel::Exists(bin_ + NameOf(i)) ? 1 : 0;
      midway += kept > 0 && kept < kFiles;
      CheckIni();
      for (int i = 0; i < kFiles; ++i) {
        EXPECT_FALSE(rel::Exists(src_ + NameOf(i)));
        if (rel::Exists(bin_ + NameOf(i))) {
          EXPECT_TRUE(rel::ReadFile(bin_ + NameOf(i)) == ContentOf(i)) << NameOf(i);
        }
      }
      CheckPartials(bin_);
    }
    Report(window ? "Empty" : "vok --empty", trials_, ranOut, midway, 0);
  }
}

// ---- a folder -------------------------------------------------------------------------------

// A name that is not UTF-8, where the file system takes any bytes; FAT takes only characters.
constexpr const char* kFolderAnyBytes = "album \xE9";
constexpr const char* kFolderOnFat = "album \xC3\xA9";

// A tree of some two hundred files in nested folders, from empty to 60 KB, with a
// link, a FIFO and a hostile name (where the file system can hold them); laid with the same
// times every time, so that its fingerprint tells a whole copy from a cut one.
void MakeFolder(const std::string& root, bool withSpecials) {
  std::vector<std::string> folders;
  for (const char* folder : {"", "/a", "/a/b", "/a/b/c", "/d", withSpecials ? "/odd\nname" : "/odd name"}) {
    folders.push_back(root + folder);
    rel::fs::create_directories(folders.back());
  }
  time_t stamp = 981173106;
  for (std::size_t f = 0; f < folders.size(); ++f) {
    for (int i = 0; i < 34; ++i) {
      const std::string path = folders[f] + "/file-" + std::to_string(i);
      const std::size_t size = static_cast<std::size_t>((i % 4) * 20000 + i + 7 * static_cast<int>(f));
      rel::WriteFile(path, i == 0 ? std::string() : rel::ContentFor(path.substr(root.size()), size));
      file_trees::SetTimes(path, stamp++, 1000);
    }
  }
  if (withSpecials) {
    symlink("../file-1", (root + "/a/link").c_str());
    mkfifo((root + "/d/fifo").c_str(), 0600);
  }
  file_trees::SetTimes(root + "/a/link", stamp++, 0);
  file_trees::SetTimes(root + "/d/fifo", stamp++, 0);
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) file_trees::SetTimes(*folder, stamp++, 0);
}

// The fingerprint's lines that are not folders: a folder partly removed has other times.
std::vector<std::string> ItemLines(const std::string& fingerprint) {
  std::vector<std::string> lines;
  std::istringstream in(fingerprint);
  for (std::string line; std::getline(in, line);) {
    if (line.find(" dir ") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

class FolderKillTest : public KillTest {
 protected:
  void SetUp() override {
    KillTest::SetUp();
    if (IsSkipped()) return;
    withSpecials_ = !(mounted_ && mounted_->kind() == rel::FileSystemKind::Fat);
    folder_ = withSpecials_ ? kFolderAnyBytes : kFolderOnFat;
    MakeFolder(src_ + folder_, withSpecials_);
    whole_ = file_trees::Fingerprint(src_ + folder_);
    items_ = ItemLines(whole_);
    std::sort(items_.begin(), items_.end());
    // The folder as the recover directory's file system holds it (FAT: its own modes, coarser times).
    MakeFolder(bin_ + "reference", withSpecials_);
    wholeInBin_ = file_trees::Fingerprint(bin_ + "reference");
    itemsInBin_ = ItemLines(wholeInBin_);
    std::sort(itemsInBin_.begin(), itemsInBin_.end());
    test_files::RemoveTree(bin_ + "reference");
  }

  // The folder whole at src (a drop) or in the recover directory with its entry (Recover).
  void LayFolder(bool inBin) {
    for (const std::string& dir : {src_, bin_}) {
      for (const auto& entry : rel::fs::directory_iterator(dir)) test_files::RemoveTree(entry.path());
    }
    MakeFolder((inBin ? bin_ : src_) + folder_, withSpecials_);
    laidInBin_ = inBin;
    home_.WriteIni(vokSection_ + (inBin ? std::string("[RECOVER]\n") + folder_ + "=" + src_ + "\n" : ""));
  }

  // After a kill: the folder whole in at least one place; where it can be seen at its
  // destination it is whole; what is left at its source, beside a whole copy, is uncut; and
  // it lies in the recover directory only with its entry. Returns whether VOK's hidden folder
  // was left at the destination.
  bool CheckFolder(const std::string& from, const std::string& to, bool binIsTo) {
    const std::map<std::string, std::string> entries = CheckIni();
    const bool atFrom = rel::Exists(from + folder_), atTo = rel::Exists(to + folder_);
    const bool fromWhole = atFrom && file_trees::Fingerprint(from + folder_) == WholeAt(from);
    const bool toWhole = atTo && file_trees::Fingerprint(to + folder_) == WholeAt(to);
    EXPECT_TRUE(!atTo || toWhole) << "a cut folder is in sight at " << to;
    EXPECT_TRUE(fromWhole || toWhole) << "the folder is lost";
    if (atFrom && !fromWhole) {
      EXPECT_TRUE(toWhole);
      std::vector<std::string> left = ItemLines(file_trees::Fingerprint(from + folder_));
      std::sort(left.begin(), left.end());
      const std::vector<std::string>& items = BinForm(from) ? itemsInBin_ : items_;
      EXPECT_TRUE(std::includes(items.begin(), items.end(), left.begin(), left.end())) << "a cut file at " << from;
    }
    if (!acrossFileSystems_) {
      EXPECT_FALSE(atFrom && atTo);
    }
    const bool inBin = binIsTo ? atTo : atFrom;
    EXPECT_TRUE(!inBin || entries.count(folder_) != 0) << "a recoverable folder without its entry";
    EXPECT_TRUE(file_trees::HiddenOfVok(from).empty()) << "a hidden item of VOK's at " << from;
    return !file_trees::HiddenOfVok(to).empty();
  }

  // The shortest of three whole runs: a copy's flush costs most when it finds the file system
  // full of other writes, which would stretch the span past most runs.
  std::chrono::microseconds ShortestRun(const std::function<rel::Child()>& start, bool fromReady, bool inBin) {
    std::chrono::microseconds shortest = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i) {
      LayFolder(inBin);
      shortest = std::min(shortest, TimeWholeRun(start, fromReady));
    }
    wholeRun_ = shortest;
    return shortest * 11 / 10;
  }

  // A folder laid in the recover directory, or copied there, has the form it has there, and
  // keeps it when it is copied back.
  bool BinForm(const std::string& dir) const { return dir == bin_ || laidInBin_; }
  const std::string& WholeAt(const std::string& dir) const { return BinForm(dir) ? wholeInBin_ : whole_; }

  bool laidInBin_ = false;
  std::string whole_, wholeInBin_;
  std::vector<std::string> items_, itemsInBin_;
  bool withSpecials_ = true;
  std::string folder_;
};

TEST_P(FolderKillTest, AFolderDropKilledAnywhereLosesNothing) {
  const std::vector<std::string> args{src_ + folder_};
  const auto span = ShortestRun([&] { return rel::Start(home_, Launching(args)); }, false, false);
  int ranOut = 0, midway = 0, hidden = 0;
  for (int trial = 0; trial < trials_ && !HasFailure(); ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    LayFolder(false);
    ranOut += KillAtRandom(rel::Start(home_, Launching(args)), span);
    midway += rel::Exists(src_ + folder_) && rel::Exists(bin_ + folder_);
    hidden += CheckFolder(src_, bin_, true);
    CheckNextRunRemovesPartials(trial);
    EXPECT_TRUE(file_trees::HiddenOfVok(bin_).empty()) << "the next run left VOK's hidden folder";
  }
  Report("folder drop", trials_, ranOut, midway, hidden);
}

TEST_P(FolderKillTest, AFolderRecoverKilledAnywhereLosesNothing) {
  const auto span = ShortestRun([&] { return StartWindowHelper("recover"); }, true, true);
  int ranOut = 0, midway = 0, hidden = 0;
  for (int trial = 0; trial < trials_ && !HasFailure(); ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    LayFolder(true);
    rel::Child helper = StartWindowHelper("recover");
    ASSERT_TRUE(rel::ReadUntilLine(helper.output, "ready")) << "the window helper did not start";
    ranOut += KillAtRandom(helper, span);
    midway += rel::Exists(src_ + folder_) && rel::Exists(bin_ + folder_);
    if (!CheckFolder(bin_, src_, false)) continue;
    ++hidden;
    // A hidden folder left at the original place goes with the next run, whatever it does.
    CheckNextRunRemovesPartials(trial);
    if (rel::Exists(src_ + folder_)) continue;
    rel::Child again = StartWindowHelper("recover");
    EXPECT_TRUE(rel::ReadUntilLine(again.output, "ready"));
    EXPECT_EQ(rel::Wait(again).code, 0);
    EXPECT_EQ(file_trees::Fingerprint(src_ + folder_), WholeAt(src_));
    EXPECT_TRUE(file_trees::HiddenOfVok(src_).empty()) << "the next Recover left VOK's hidden folder";
  }
  Report("folder Recover", trials_, ranOut, midway, hidden);
}

std::string PlaceName(const ::testing::TestParamInfo<KillPlace>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(FileSystems, FolderKillTest,
                         ::testing::Values(kOneFileSystem, kAcross, kOntoRamfs, kOntoFat, kWithoutTmpfile), PlaceName);
INSTANTIATE_TEST_SUITE_P(FileSystems, KillTest,
                         ::testing::Values(kOneFileSystem, kAcross, kOntoRamfs, kOntoFat, kWithoutTmpfile), PlaceName);
INSTANTIATE_TEST_SUITE_P(FileSystems, EmptyKillTest, ::testing::Values(kOneFileSystem), PlaceName);

}  // namespace
