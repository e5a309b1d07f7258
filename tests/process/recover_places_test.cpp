// SPDX-License-Identifier: GPL-3.0-or-later
// Recover and the original place: the question asked whenever something other than a
// directory lies there, with the facts of the entries themselves (a link as a link), and the
// places it refuses because they are not full paths.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>

#include "helper_support.h"
#include "rel_support.h"
#include "platform/text.h"
#include "resources/texts.h"

namespace {

using rel::StoreFixture;

// Seconds since the epoch of a UTC time; the helper runs with TZ=UTC.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm at{};
  at.tm_year = year - 1900;
  at.tm_mon = month - 1;
  at.tm_mday = day;
  at.tm_hour = hour;
  at.tm_min = minute;
  at.tm_sec = second;
  return timegm(&at);
}

// Sets the modification time of the entry itself, a link's own and not its target's.
void SetOwnTime(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What one side of the question is made of, and its length as lstat tells it.
struct Side {
  std::function<void(const std::string& path)> make;
  long bytes;
};

Side RegularFile(std::size_t size, mode_t mode) {
  return {[=](const std::string& path) {
            rel::WriteFile(path, rel::ContentFor("x", size));
            chmod(path.c_str(), mode);
          },
          static_cast<long>(size)};
}

Side Link(const std::string& target) {
  return {[=](const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); },
          static_cast<long>(target.size())};
}

Side Fifo() {
  return {[](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, 0};
}

std::string Bytes(long n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// A file beside src/ that a link at the original place leads to: its facts must not be shown.
const std::string kElsewhere = "elsewhere/target.dat";

struct PlaceCase {
  const char* what;
  Side copy;      // the recoverable copy in the recover directory
  Side original;  // what lies at the original place
};

TEST(RecoverPlaces, AnythingButADirectoryAtTheOriginalPlaceIsAskedAboutWithItsOwnFacts) {
  const PlaceCase cases[] = {
      {"the recoverable copy is a relative link whose target is missing", Link("../missing/gone.txt"),
       RegularFile(300, 0644)},
      {"the original place holds a file of mode 0200", RegularFile(40, 0644), RegularFile(1000, 0200)},
      {"the original place holds a FIFO", RegularFile(40, 0644), Fifo()},
      {"the original place holds a link", RegularFile(40, 0644), Link("../" + kElsewhere)},
  };
  const std::time_t copyTime = Utc(2003, 4, 5, 6, 7, 8);
  const std::time_t originalTime = Utc(2001, 2, 3, 4, 5, 6);
  for (const PlaceCase& c : cases) {
    for (bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? ", answered Yes" : ", answered No"));
      StoreFixture f;
      const std::string elsewhere = f.home.dir.path + kElsewhere;
      rel::fs::create_directories(f.home.dir.path + "elsewhere");
      rel::WriteFile(elsewhere, rel::ContentFor("elsewhere", 5000));
      SetOwnTime(elsewhere, Utc(2010, 10, 10, 10, 10, 10));
      const std::string copyPath = f.bin + "x.txt";
      const std::string originalPath = f.src + "x.txt";
      c.copy.make(copyPath);
      c.original.make(originalPath);
      SetOwnTime(copyPath, copyTime);
      SetOwnTime(originalPath, originalTime);
      f.WriteIni({{"x.txt", f.src}}, 1);
      const auto binBefore = rel::Snapshot(f.bin);
      const auto srcBefore = rel::Snapshot(f.src);
      const auto elsewhereBefore = rel::Snapshot(f.home.dir.path + "elsewhere/");

      rel::Launch launch = rel::WindowHelperLaunch("recover", yes ? std::vector<std::string>{} : std::vector<std::string>{"no"});
      launch.env["TZ"] = "UTC";
      rel::HelperRun run = rel::RunWindowHelper(f.home, launch);

      EXPECT_EQ(run.ended.code, 0);
      EXPECT_EQ(run.before, std::vector<std::string>{originalPath});
      EXPECT_EQ(run.ended.err, std::string(kCaptionFileExists) + ": Replace x.txt\n3/2/2001 04:05:06 (" +
                                   Bytes(c.original.bytes) + ")\n\nWith x.txt\n5/4/2003 06:07:08 (" +
                                   Bytes(c.copy.bytes) + ")?\n");
      EXPECT_EQ(rel::Snapshot(f.home.dir.path + "elsewhere/"), elsewhereBefore);
      if (!yes) {
        EXPECT_EQ(rel::Snapshot(f.bin), binBefore);
        EXPECT_EQ(rel::Snapshot(f.src), srcBefore);
        EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{"x.txt", f.src}}));
        EXPECT_EQ(run.after, run.before);
        continue;
      }
      // Yes: the copy, as it lay, takes the place of the entry there, never of what it led to.
      EXPECT_EQ(rel::Snapshot(f.src), (std::map<std::string, std::string>{{"x.txt", binBefore.at("x.txt")}}));
      EXPECT_TRUE(rel::Names(f.bin).empty());
      EXPECT_TRUE(f.Entries().empty());
      EXPECT_TRUE(run.after.empty());
    }
  }
}

// An original place that cannot even be looked at (its directory may be read but not searched)
// might hold anything: Recover says it cannot open it and moves nothing. Root can look
// anywhere, so the run is another user's.
TEST(RecoverPlaces, AnOriginalPlaceThatCannotBeLookedAtIsNeverTakenForNothingThere) {
  if (const std::string why = rel::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
  StoreFixture f;
  const std::string blind = f.home.dir.path + "blind/";
  rel::fs::create_directories(blind);
  rel::WriteFile(blind + "x.txt", "the day's work");
  rel::WriteFile(f.bin + "x.txt", "old copy");
  f.WriteIni({{"x.txt", blind}}, 1);
  for (const auto& entry : rel::fs::recursive_directory_iterator(f.home.dir.path)) {
    lchown(entry.path().c_str(), rel::kOtherUser, rel::kOtherUser);
  }
  lchown(f.home.dir.path.c_str(), rel::kOtherUser, rel::kOtherUser);
  chmod(blind.c_str(), 0600);  // readable, not searchable: what lies in it cannot be looked at
  rel::Launch launch = rel::AsOtherUser({VOK_BINARY, "--recover", "--yes", "x.txt"});
  const rel::Ended ended = rel::Run(f.home, launch);
  chmod(blind.c_str(), 0700);
  if (ended.code == 127 || ended.err.find("Permission denied") != std::string::npos) {
    GTEST_SKIP() << "skipped: the other user cannot run vok from here: " << ended.err;
  }
  EXPECT_EQ(ended.code, 1);
  EXPECT_EQ(ended.err, rel::Box(FormatText(kFmtCannotOpen, (blind + "x.txt").c_str())));
  EXPECT_EQ(rel::ReadFile(blind + "x.txt"), "the day's work");
  EXPECT_EQ(rel::ReadFile(f.bin + "x.txt"), "old copy");
}

// The [RECOVER] value as written: without its "/" it is used as if it had one; a value that is
// not a full path, or that walks with "." or "..", lists as written and is refused by Recover,
// which creates nothing relative to the working directory.
TEST(RecoverPlaces, ValuesThatAreNotFullPathsListAsWrittenAndAreNeverRecoveredTo) {
  struct ValueCase {
    std::string name, value;
    bool recovered;
  };
  StoreFixture f;
  rel::fs::create_directories(f.src + "b");
  const std::string cwd = f.home.dir.path + "w/x/y/";
  rel::fs::create_directories(cwd);
  const std::vector<ValueCase> cases = {
      {"a", f.src + "b", true},
      {"up.txt", "../../", false},
      {"rel.txt", "b/", false},
      {"dot.txt", f.src + "./b/", false},
      {"dotdot.txt", f.src + "b/../b/", false},
  };
  std::vector<std::pair<std::string, std::string>> entries;
  for (const ValueCase& c : cases) {
    rel::WriteFile(f.bin + c.name, "content of " + c.name);
    entries.emplace_back(c.name, c.value);
  }
  f.WriteIni(entries);

  rel::Launch launch = rel::WindowHelperLaunch("recover");
  launch.cwd = cwd;
  rel::HelperRun run = rel::RunWindowHelper(f.home, launch);

  EXPECT_EQ(run.ended.code, 0);
  std::vector<std::string> listed;
  for (const ValueCase& c : cases) listed.push_back(c.recovered ? f.src + "b/" + c.name : c.value + c.name);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(run.before, listed);
  // Recover takes the files in the list's order, so the refusals come in that order too.
  std::string refusals;
  for (const std::string& text : listed) {
    if (text != f.src + "b/a") refusals += rel::Box(rel::WithPath(kFmtNoPlaceToRecover, text));
  }
  EXPECT_EQ(run.ended.err, refusals);
  std::map<std::string, std::string> left = f.Entries();
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name + "=" + c.value);
    if (c.recovered) {
      EXPECT_EQ(rel::ReadFile(f.src + "b/" + c.name), "content of " + c.name);
      EXPECT_FALSE(rel::Exists(f.bin + c.name));
      EXPECT_EQ(left.count(c.name), 0u);
    } else {
      EXPECT_EQ(rel::ReadFile(f.bin + c.name), "content of " + c.name);
      EXPECT_EQ(left[c.name], c.value);
    }
  }
  // Only the working directory's own two folders lie under w/: "../../up.txt" would be w/up.txt.
  EXPECT_EQ(rel::Snapshot(f.home.dir.path + "w/").size(), 2u) << "something was made relative to the working directory";
  EXPECT_EQ(rel::Names(f.src + "b/"), std::vector<std::string>{"a"});
}

}  // namespace
