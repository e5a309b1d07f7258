// SPDX-License-Identifier: GPL-3.0-or-later
// The directories VOK refuses as its recover directory, with a home reached through links.
#include "store/own_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/run_state.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "tests/store/store_fixture.h"

namespace {

std::string Refusal(const char* format, const std::string& directory) {
  std::string text(std::snprintf(nullptr, 0, format, directory.c_str()), '\0');
  std::snprintf(text.data(), text.size() + 1, format, directory.c_str());
  return text;
}

class OwnPlacesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    const char* home = std::getenv("HOME");
    savedHome_ = home != nullptr ? home : "";
    hadHome_ = home != nullptr;
  }
  void TearDown() override {
    if (hadHome_) setenv("HOME", savedHome_.c_str(), 1);
    else unsetenv("HOME");
    StoreTest::TearDown();
  }

  std::string savedHome_;
  bool hadHome_ = false;
};

// HOME names a link to a link to the real home: the directories above the real home are
// refused, and those that only hold a link to it are not.
TEST_F(OwnPlacesTest, TheDirectoriesAboveTheRealHomeAreRefusedThroughLinks) {
  const std::string real = home_ + "/real";
  for (const std::string& directory : {real, real + "/user", real + "/user/home", home_ + "/links", home_ + "/hops"}) {
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0) << directory;
  }
  ASSERT_EQ(symlink((real + "/user/home").c_str(), (home_ + "/hops/home").c_str()), 0);
  ASSERT_EQ(symlink("../hops/home", (home_ + "/links/home").c_str()), 0);
  setenv("HOME", (home_ + "/links/home").c_str(), 1);

  struct Case {
    std::string directory;
    bool refused;
  };
  const Case kCases[] = {
      {real + "/user/home", true},
      {real + "/user/home/", true},
      {real + "/user", true},
      {real, true},
      {home_, true},
      {"/", true},
      {home_ + "/links", false},
      {home_ + "/hops", false},
      {real + "/user/home/below", false},
  };
  ASSERT_EQ(mkdir((real + "/user/home/below").c_str(), 0700), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directory);
    const std::string why = WhyNotRecoverDirectory(c.directory);
    if (c.refused) {
      EXPECT_EQ(why, Refusal(kFmtHoldsHome, QuoteForTerminal(c.directory)));
    } else {
      EXPECT_EQ(why, "");
    }
  }
}

// A home that is not there (yet) still refuses the directories its path names above it.
TEST_F(OwnPlacesTest, AMissingHomeStillRefusesTheDirectoriesAboveIt) {
  ASSERT_EQ(mkdir((home_ + "/other").c_str(), 0700), 0);
  setenv("HOME", (home_ + "/gone/home").c_str(), 1);
  EXPECT_EQ(WhyNotRecoverDirectory(home_), Refusal(kFmtHoldsHome, QuoteForTerminal(home_)));
  EXPECT_EQ(WhyNotRecoverDirectory("/"), Refusal(kFmtHoldsHome, QuoteForTerminal("/")));
  EXPECT_EQ(WhyNotRecoverDirectory(home_ + "/other"), "");
}

// VOK's own directories, anything inside them, and the session's runtime directory that holds
// its own are refused; a directory beside them is not.
TEST_F(OwnPlacesTest, NothingInsideVoksOwnDirectoriesNorTheSessionsRuntimeDirectory) {
  const std::string config = home_ + "/config/vok", runtime = home_ + "/run/vok";
  for (const std::string& made : {config, config + "/deep", config + "/deep/er", runtime, runtime + "/bar",
                                  home_ + "/run/other"}) {
    ASSERT_EQ(mkdir(made.c_str(), 0700), 0) << made;
  }
  struct Case {
    std::string directory;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {config, kFmtVoksOwnDirectory},
      {config + "/deep/er/", kFmtInVoksOwnDirectory},
      {runtime + "/", kFmtVoksOwnDirectory},
      {runtime + "/bar/", kFmtInVoksOwnDirectory},
      {home_ + "/run", kFmtSessionRuntimeDirectory},
      {home_ + "/run/other/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(WhyNotRecoverDirectory(c.directory), c.refusal ? Refusal(c.refusal, QuoteForTerminal(c.directory)) : "");
  }
}

// Every directory above the recover directory, as written and as it really lies, may be changed
// by its owner alone, and that owner is the user or root; a sticky one is shared safely.
TEST_F(OwnPlacesTest, DirectoriesAboveThatOthersMayChangeAreRefused) {
  const std::string base = home_ + "/above";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, mode_t>> folders;  // made in order, relative to base
    std::vector<std::pair<std::string, std::string>> links;  // link, target (relative to base)
    std::string directory;  // the recover directory, relative to base
    std::string offending;  // relative to base; "" when accepted
    uid_t owner = 0;        // of the first folder, when not the user
  };
  const Case cases[] = {
      {"a private chain", {{"p", 0700}, {"p/w", 0700}}, {}, "p/w", ""},
      {"a group-writable parent", {{"g", 02775}, {"g/v", 0700}, {"g/v/w", 0700}}, {}, "g/v/w", "g"},
      {"a world-writable grandparent", {{"o", 0777}, {"o/v", 0700}, {"o/v/w", 0700}}, {}, "o/v/w", "o"},
      {"a sticky shared parent", {{"t", 01777}, {"t/w", 0700}}, {}, "t/w", ""},
      {"a parent of another user", {{"u", 0755}, {"u/w", 0700}}, {}, "u/w", "u", 65534},
      {"a link whose own folder others may change", {{"s", 0777}, {"r", 0700}, {"r/w", 0700}}, {{"s/l", "../r"}},
       "s/l/w", "s"},
      {"a link into a folder others may change", {{"q", 0700}, {"open", 0777}, {"open/w", 0700}},
       {{"q/l", "../open"}}, "q/l/w", "open"},
  };
  ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [folder, mode] : c.folders) {
      ASSERT_EQ(mkdir((base + "/" + folder).c_str(), 0700), 0);
      ASSERT_EQ(chmod((base + "/" + folder).c_str(), mode), 0);
    }
    if (c.owner != 0) {
      ASSERT_EQ(chown((base + "/" + c.folders.front().first).c_str(), c.owner, c.owner), 0);
    }
    for (const auto& [link, target] : c.links) ASSERT_EQ(symlink(target.c_str(), (base + "/" + link).c_str()), 0);
    const std::string directory = base + "/" + c.directory;
    const std::string why = WhyNotRecoverDirectory(directory);
    if (c.offending.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_EQ(why, FormatText(kFmtOthersMayChangeAbove, QuoteForTerminal(directory).c_str(),
                                QuoteForTerminal(base + "/" + c.offending).c_str()));
    }
  }
}

// The recover directory itself is closed to group and others: what is dropped there from a
// private folder must stay private. A trash's files/ that others may only read is taken: it is
// closed when it is opened.
TEST_F(OwnPlacesTest, ARecoverDirectoryOthersMayLookIntoIsRefusedWithTheMend) {
  setenv("XDG_DATA_HOME", (home_ + "/share").c_str(), 1);
  for (const std::string& made : {home_ + "/share", home_ + "/share/Trash"}) ASSERT_EQ(mkdir(made.c_str(), 0700), 0);
  struct Case {
    std::string directory;
    mode_t mode;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {home_ + "/private", 0700, nullptr},
      {home_ + "/readable", 0755, kFmtOthersMayLook},
      {home_ + "/group-readable", 0750, kFmtOthersMayLook},
      {home_ + "/searchable", 0701, kFmtOthersMayLook},
      {home_ + "/group-writable", 0770, kFmtOthersMayWrite},
      {home_ + "/share/Trash/files", 0755, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    ASSERT_EQ(mkdir(c.directory.c_str(), 0700), 0);
    ASSERT_EQ(chmod(c.directory.c_str(), c.mode), 0);
    const std::string shown = QuoteForTerminal(c.directory);
    EXPECT_EQ(WhyNotRecoverDirectory(c.directory),
              c.refusal ? FormatText(c.refusal, shown.c_str(), shown.c_str()) : std::string());
  }
  unsetenv("XDG_DATA_HOME");
}

// The configuration directory moved aside (its inode with it) and made anew: the old one is
// an ordinary directory now, and may be the recover directory.
TEST_F(OwnPlacesTest, ADirectoryThatWasVoksOwnIsJudgedAsItIsNow) {
  const std::string config = home_ + "/config/vok";
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  EXPECT_EQ(WhyNotRecoverDirectory(config), Refusal(kFmtVoksOwnDirectory, QuoteForTerminal(config)));
  const std::string former = home_ + "/former";
  ASSERT_EQ(rename(config.c_str(), former.c_str()), 0);
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  EXPECT_EQ(WhyNotRecoverDirectory(former), "");
  EXPECT_EQ(WhyNotRecoverDirectory(config), Refusal(kFmtVoksOwnDirectory, QuoteForTerminal(config)));
}

// A run without a window judges its recover directory once while it stays the very directory
// judged: a change to it is judged anew. A window, which lives long, judges anew each time, and
// sees what changed above the directory meanwhile.
TEST_F(OwnPlacesTest, ADirectoryIsJudgedAnewWhenItChangesAndEveryTimeInAWindow) {
  const std::string parent = home_ + "/shared";
  const std::string directory = parent + "/bin";
  ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  EXPECT_EQ(WhyNotRecoverDirectory(directory), "");
  ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
  EXPECT_EQ(WhyNotRecoverDirectory(directory), Refusal(kFmtOthersMayWrite, QuoteForTerminal(directory)));
  ASSERT_EQ(chmod(directory.c_str(), 0700), 0);
  EXPECT_EQ(WhyNotRecoverDirectory(directory), "");

  int window = 0;  // any window: only whether there is one counts
  ::Run.mainWindow = reinterpret_cast<HWND>(&window);
  EXPECT_EQ(WhyNotRecoverDirectory(directory), "");
  ASSERT_EQ(chmod(parent.c_str(), 0777), 0);
  EXPECT_EQ(WhyNotRecoverDirectory(directory),
            FormatText(kFmtOthersMayChangeAbove, QuoteForTerminal(directory).c_str(), QuoteForTerminal(parent).c_str()));
  ::Run.mainWindow = nullptr;
  chmod(parent.c_str(), 0700);
}

}  // namespace
