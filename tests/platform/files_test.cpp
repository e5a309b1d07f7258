// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS-like file services the store stands on: the read-only test, the existence test,
// delete, make writable, and rename.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "platform/files.h"
#include "tests/profile/profile_home.h"
#include "tests/support/test_files.h"
#include "tests/support/root_powers.h"

namespace {

constexpr auto* WriteTextFile = &test_files::WriteWholeFile;
constexpr auto* ReadTextFile = &test_files::ReadWholeFile;
using test_files::MakeTempDirectory;
using test_files::PathExists;
using test_files::RemoveTree;

// The profile tests' private folder, which is all these services need.
class FileServicesTest : public profile_test::ProfileHome {
 protected:
  void SetUp() override {
    ProfileHome::SetUp();
    home_ = root_;
  }
  std::string At(const std::string& name) const { return home_ + "/" + name; }
  std::string home_;
};

// The write bit of the class that applies decides, for root as for anyone: a file of another
// owner is judged by its "other" bits even though root could write it.
TEST_F(FileServicesTest, ReadOnlyComesFromTheModeBits) {
  struct Case {
    const char* label;
    unsigned mode;
    bool foreignOwner;
    bool readOnly;
  };
  const Case kCases[] = {
      {"owner may write", 0644, false, false},
      {"owner may not write", 0444, false, true},
      {"only group and other may write", 0466, false, true},
      {"another owner's file that others may write", 0606, true, false},
      {"another owner's file that only its owner may write", 0644, true, true},
  };
  const bool root = test_powers::CanActAsOtherUsers();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    if (c.foreignOwner && !root) continue;  // only root can give a file away
    const std::string path = At("file");
    WriteTextFile(path, "x");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (c.foreignOwner) {
      ASSERT_EQ(chown(path.c_str(), 54321, 54321), 0);
    }
    bool readOnly = !c.readOnly;
    EXPECT_TRUE(ReadFileAttributes(path, &readOnly));
    EXPECT_EQ(readOnly, c.readOnly);
    EXPECT_EQ(OpenFileDelete(path), !c.readOnly);
    EXPECT_EQ(PathExists(path), c.readOnly);
    unlink(path.c_str());
  }
  bool readOnly = false;
  EXPECT_FALSE(ReadFileAttributes(At("missing"), &readOnly));
  EXPECT_FALSE(ReadFileAttributes(At(std::string(300, 'n')), &readOnly));
  ASSERT_EQ(symlink("missing", At("dangling").c_str()), 0);
  EXPECT_TRUE(ReadFileAttributes(At("dangling"), &readOnly));
  EXPECT_FALSE(readOnly);
}

TEST_F(FileServicesTest, DeleteRefusesWhatDosWouldRefuse) {
  ASSERT_EQ(mkdir(At("dir").c_str(), 0700), 0);
  EXPECT_FALSE(OpenFileDelete(At("dir")));
  EXPECT_TRUE(PathExists(At("dir")));
  EXPECT_FALSE(OpenFileDelete(At("missing")));

  WriteTextFile(At("target"), "kept");
  chmod(At("target").c_str(), 0444);
  ASSERT_EQ(symlink(At("target").c_str(), At("link").c_str()), 0);
  EXPECT_TRUE(OpenFileDelete(At("link")));  // the link goes, its read-only target stays
  EXPECT_EQ(ReadTextFile(At("target")), "kept");
}

TEST_F(FileServicesTest, RenameStaysOnOneFileSystem) {
  WriteTextFile(At("a"), "moved");
  WriteTextFile(At("b"), "replaced");
  const DirHandle home = OpenDirectory(home_);
  EXPECT_TRUE(RenameAt(home, "a", home, "b"));
  EXPECT_EQ(ReadTextFile(At("b")), "moved");
  EXPECT_FALSE(RenameAt(home, "a", home, "c"));  // no source

  std::string far = MakeTempDirectory("/dev/shm");
  struct stat near {}, there {};
  if (far.empty() || stat(far.c_str(), &there) != 0 || stat(home_.c_str(), &near) != 0 || near.st_dev == there.st_dev) {
    CloseDirectory(home);
    RemoveTree(far);
    GTEST_SKIP() << "skipped: /dev/shm is not a second file system to rename onto";
  }
  const DirHandle farHandle = OpenDirectory(far);
  EXPECT_FALSE(RenameAt(home, "b", farHandle, "b"));
  CloseDirectory(farHandle);
  CloseDirectory(home);
  EXPECT_EQ(ReadTextFile(At("b")), "moved");
  EXPECT_FALSE(PathExists(far + "/b"));
  RemoveTree(far);
}

}  // namespace
