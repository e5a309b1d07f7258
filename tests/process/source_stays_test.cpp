// SPDX-License-Identifier: GPL-3.0-or-later
// A dropped item whose source cannot be removed (immutable, append-only, on a read-only mount,
// a folder with such a file in it, a folder that is itself immutable) ends whole in exactly one
// place, where it was, with no entry and no copy left in the recover directory, and the run
// says why and exits 1: on one file system and across two.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "file_systems.h"
#include "helper_support.h"
#include "platform/text.h"
#include "rel_support.h"
#include "resources/texts.h"
#include "tests/support/file_trees.h"

namespace {

using rel::Box;
using rel::Home;

// What keeps the source where it is.
enum class Hold { Immutable, AppendOnly, ReadOnlyMount, ImmutableInside, ImmutableFolder };

struct StayCase {
  const char* what;
  bool folder;
  Hold hold;
  bool movesOnOneFileSystem = false;  // a rename there takes it whole, the held file inside too
};

const StayCase kStayCases[] = {
    {"an immutable file", false, Hold::Immutable},
    {"an append-only file", false, Hold::AppendOnly},
    {"a file on a read-only mount", false, Hold::ReadOnlyMount},
    {"a folder with an immutable file in it", true, Hold::ImmutableInside, true},
    {"an immutable folder", true, Hold::ImmutableFolder},
    {"a folder on a read-only mount", true, Hold::ReadOnlyMount},
};

// The item's fingerprint without its folders' lines: a folder put back whole has the files it
// had, with their times, but its own last write is that of the putting back.
std::string Files(const std::string& item) {
  std::istringstream lines(file_trees::Fingerprint(item));
  std::string files;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" dir ") == std::string::npos) files += line + "\n";
  }
  return files;
}

// Sets or clears one attribute flag (chattr's +i or +a), keeping the others (ext4's extents).
bool SetFlag(const std::string& path, int flag, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return set;
}

class SourceStays : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string why;
    ext4_ = rel::MountedFileSystem::Make(rel::FileSystemKind::Ext4, &why);
    if (!ext4_) GTEST_SKIP() << "ext4: " << why;
    src_ = ext4_->root() + "src/";
    bin_ = (GetParam() ? home_.dir.path : ext4_->root()) + "bin/";
    for (const std::string& dir : {src_, bin_}) {
      rel::fs::create_directories(dir);
      chmod(dir.c_str(), 0700);
    }
    home_.WriteIni(Home::VokSection(bin_));
  }

  // Lays the item, holds it as the case says, and returns what must be let go afterwards.
  std::string Lay(const StayCase& c) {
    const std::string item = src_ + "item";
    if (!c.folder) {
      rel::WriteFile(item, "content");
    } else {
      rel::fs::create_directories(item + "/inner");
      for (const char* name : {"a", "b", "inner/c", "inner/d"}) rel::WriteFile(item + "/" + name, name);
    }
    switch (c.hold) {
      case Hold::Immutable:
      case Hold::ImmutableFolder:
        return SetFlag(item, FS_IMMUTABLE_FL, true) ? item : "";
      case Hold::AppendOnly:
        return SetFlag(item, FS_APPEND_FL, true) ? item : "";
      case Hold::ImmutableInside:
        return SetFlag(item + "/inner/c", FS_IMMUTABLE_FL, true) ? item + "/inner/c" : "";
      case Hold::ReadOnlyMount:
        return rel::MakeReadOnly(src_) ? src_ : "";
    }
    return "";
  }

  Home home_;
  std::unique_ptr<rel::MountedFileSystem> ext4_;
  std::string src_, bin_;
};

TEST_P(SourceStays, AnItemWhoseSourceCannotGoEndsWholeWhereItWas) {
  for (const StayCase& c : kStayCases) {
    SCOPED_TRACE(c.what);
    const std::string item = src_ + "item";
    const std::string held = Lay(c);
    ASSERT_FALSE(held.empty()) << "cannot hold the source here";
    const std::string before = Files(item);
    const rel::Ended ended = rel::Run(home_, rel::WithArgs({item}));
    const bool moves = c.movesOnOneFileSystem && !GetParam();
    if (c.hold == Hold::ReadOnlyMount) {
      rel::UndoReadOnly(src_);
    } else {
      SetFlag(moves ? bin_ + "item/inner/c" : held, FS_IMMUTABLE_FL | FS_APPEND_FL, false);
    }
    if (moves) {
      EXPECT_EQ(ended.code, 0) << ended.err;
      EXPECT_EQ(Files(bin_ + "item"), before);
      EXPECT_FALSE(rel::Exists(item));
      test_files::RemoveTree(bin_ + "item");
      home_.WriteIni(Home::VokSection(bin_));
      continue;
    }
    EXPECT_EQ(ended.code, 1);
    EXPECT_NE(ended.err, "") << "the run said nothing";
    // Said once: no copy left, nothing recorded, the item whole where it was.
    EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
    EXPECT_EQ(Files(item), before);
    EXPECT_TRUE(rel::Names(bin_).empty()) << "something was left in the recover directory";
    const std::string ini = rel::ReadFile(home_.Ini());
    EXPECT_TRUE(ini.starts_with(Home::VokSection(bin_))) << ini;
    EXPECT_TRUE(rel::RecoverLines(rel::ParseIniText(ini)).empty()) << "an entry was left: " << ini;
    test_files::RemoveTree(item);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SourceStays, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AcrossFileSystems" : "OnOneFileSystem";
                         });

}  // namespace
