// SPDX-License-Identifier: GPL-3.0-or-later
// The path helpers: absolute names from the working directory, splits and trailing slashes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

// AbsoluteName from a scratch working directory, with $PWD as a shell would leave it.
class AbsoluteNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/vok-paths-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ + "/deep/inside");
    fs::create_directories(root_ + "/docs");
    // The link sits directly under the root but leads two levels down, so its spelled parent and
    // its real parent differ.
    fs::create_directory_symlink(root_ + "/deep/inside", root_ + "/linked");
    char cwd[4096];
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    const char* pwd = getenv("PWD");
    oldPwd_ = pwd ? pwd : "";
  }
  void TearDown() override {
    // The process has to leave the scratch tree before it is removed, or later tests would start
    // in a deleted directory.
    if (chdir(old_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_;
    setenv("PWD", oldPwd_.c_str(), 1);
    fs::remove_all(root_);
  }
  void GoTo(const std::string& sub, bool shellPwd) {
    ASSERT_EQ(chdir((root_ + sub).c_str()), 0);
    if (shellPwd) {
      setenv("PWD", (root_ + sub).c_str(), 1);
    } else {
      // This path does not name the working directory, so the answer has to come from the kernel.
      setenv("PWD", "/nowhere/at/all", 1);
    }
  }
  std::string root_, old_, oldPwd_;
};

TEST_F(AbsoluteNameTest, JoinsTidiesAndResolvesOnlyWhatDotDotLeaves) {
  struct Case {
    const char* cwd;
    bool shellPwd;
    std::string name;
    std::string absolute;  // "~" stands for the scratch root
  };
  // None of the named files exist, so a name need not exist to be made absolute. From "/linked",
  // "../a.txt" gives "~/deep/a.txt", the parent of the link's target; merely striking out "linked"
  // would give "~/a.txt".
  const Case kCases[] = {
      {"/docs", false, "a.txt", "~/docs/a.txt"},
      {"/docs", false, "./a.txt", "~/docs/a.txt"},
      {"/docs", false, ".//a.txt", "~/docs/a.txt"},
      {"/docs", false, "sub/", "~/docs/sub/"},
      {"/docs", false, "../docs/a.txt", "~/docs/a.txt"},
      {"/linked", true, "a.txt", "~/linked/a.txt"},
      {"/linked", false, "a.txt", "~/deep/inside/a.txt"},  // no shell spelling: the kernel's
      {"/linked", true, "../a.txt", "~/deep/a.txt"},
      {"/docs", false, "", ""},
      {"/docs", false, "/abs//x/./y", "/abs/x/y"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name + " in " + c.cwd);
    GoTo(c.cwd, c.shellPwd);
    std::string expected = c.absolute;
    // The root is known only at run time; the empty expectation has no first character to replace.
    if (!expected.empty() && expected[0] == '~') expected = root_ + expected.substr(1);
    EXPECT_EQ(AbsoluteName(c.name), expected);
  }
}

TEST(Paths, SplitAndTrailingSlash) {
  EXPECT_EQ(SplitAtLastSlash("/a/b.txt").directory, "/a/");
  EXPECT_EQ(SplitAtLastSlash("/a/b.txt").name, "b.txt");
  EXPECT_EQ(SplitAtLastSlash("bare").directory, "");
  EXPECT_EQ(WithTrailingSlash("/x"), "/x/");
  EXPECT_EQ(WithTrailingSlash("/x/"), "/x/");
  // An empty name stays empty, since a slash added to it would name the root directory.
  EXPECT_EQ(WithTrailingSlash(""), "");
  EXPECT_TRUE(HasDotSegments("/a/../b"));
  EXPECT_TRUE(HasDotSegments("./a"));
  // Only whole "." or ".." segments count, not names that merely begin with dots.
  EXPECT_FALSE(HasDotSegments("/a/..b/.c/"));
}

}  // namespace
