// SPDX-License-Identifier: GPL-3.0-or-later
// The runtime directory's safety checks and the bar link: found only when someone listens,
// and sending never waits, even into a full queue.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host_link.h"
#include "platform/window.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;

class HostLink : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) saved_ = old;
    hadOld_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", tree_.runtime.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }
  vok_test::Tree tree_;
  std::string saved_;
  bool hadOld_ = false;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

TEST_F(HostLink, RuntimeDirectoryIsCreatedPrivate) {
  EXPECT_EQ(RuntimeDirectory(), tree_.runtime + "/vok/");
  mode_t mode = ModeOf(tree_.runtime + "/vok");
  EXPECT_TRUE(S_ISDIR(mode));
  EXPECT_EQ(mode & 0777, 0700u);
}

// A directory others can enter, a link, a plain file, or no base at all: refused.
TEST_F(HostLink, RuntimeDirectoryThatIsNotOursAndPrivateIsRefused) {
  struct Case {
    const char* what;
    bool (*make)(const std::string& base);  // false: this case cannot be built here
  };
  const Case cases[] = {
      {"open to the group", [](const std::string& base) {
         fs::create_directories(base + "/vok");
         return chmod((base + "/vok").c_str(), 0750) == 0; }},
      {"a link to a private directory", [](const std::string& base) {
         fs::create_directories(base + "/elsewhere");
         chmod((base + "/elsewhere").c_str(), 0700);
         return symlink((base + "/elsewhere").c_str(), (base + "/vok").c_str()) == 0; }},
      {"a plain file", [](const std::string& base) {
         vok_test::WriteWholeFile(base + "/vok", "");
         return true; }},
      {"owned by another user", [](const std::string& base) {
         fs::create_directories(base + "/vok");
         chmod((base + "/vok").c_str(), 0700);
         return chown((base + "/vok").c_str(), getuid() + 1, getgid()) == 0; }},
      {"a base that does not exist", [](const std::string& base) {
         fs::remove_all(base);
         return true; }},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string base = tree_.root + "/base" + std::to_string(++serial);
    fs::create_directories(base);
    if (!c.make(base)) {
      std::printf("skipped here: %s (needs root)\n", c.what);
      continue;
    }
    setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    EXPECT_EQ(RuntimeDirectory(), "");
  }
}

TEST_F(HostLink, WindowIsFoundOnlyWhileSomeoneListens) {
  EXPECT_EQ(FindWindow("Dropper", nullptr), nullptr);  // no socket at all
  HWND found = nullptr;
  {
    vok_test::Bar bar(tree_, {"Dropper"});
    found = FindWindow("Dropper", nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(IsHostWindow(found));
    EXPECT_EQ(FindWindow("Quelmo", nullptr), nullptr);
    EXPECT_EQ(FindWindow("../bar/Dropper", nullptr), nullptr);
    EXPECT_TRUE(PostHostMessage(found, WM_COMMAND, 2124, 3));
    EXPECT_EQ(bar.Received("Dropper"), std::vector<std::string>{"WM_COMMAND 2124 3"});
  }
  // The socket file is left behind by a bar that has gone: nobody is bound to it.
  EXPECT_TRUE(fs::exists(tree_.runtime + "/vok/bar/Dropper"));
  EXPECT_EQ(FindWindow("Dropper", nullptr), nullptr);
}

TEST_F(HostLink, HostHandlesAreNeverWindowPointers) {
  vok_test::Bar bar(tree_, {"Quelmo"});
  HWND found = FindWindow("Quelmo", nullptr);
  ASSERT_NE(found, nullptr);
  int onStack = 0;
  auto onHeap = std::make_unique<long>(0);
  EXPECT_FALSE(IsHostWindow(nullptr));
  EXPECT_FALSE(IsHostWindow(reinterpret_cast<HWND>(&onStack)));
  EXPECT_FALSE(IsHostWindow(reinterpret_cast<HWND>(onHeap.get())));
  EXPECT_FALSE(IsHostWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(found) + 1)));
}

// A bar that never reads: its queue fills, and each further post fails at once.
TEST_F(HostLink, FullQueueNeverBlocksTheSender) {
  vok_test::Bar bar(tree_, {"Quelmo"});
  HWND found = FindWindow("Quelmo", nullptr);
  ASSERT_NE(found, nullptr);
  alarm(20);  // a blocking send would hang the test; the alarm ends it as a failure instead
  int sent = 0;
  while (PostHostMessage(found, WM_COMMAND, 2124, 4) && sent < 1000000) ++sent;
  EXPECT_LT(sent, 1000000);
  EXPECT_FALSE(PostHostMessage(found, WM_COMMAND, 2124, 4));
  EXPECT_FALSE(PostMessage(found, WM_COMMAND, 2124, 4));
  alarm(0);
  std::vector<std::string> got = bar.Received("Quelmo");
  EXPECT_EQ(static_cast<int>(got.size()), sent);
  EXPECT_EQ(got.front(), "WM_COMMAND 2124 4");
}

}  // namespace
