// SPDX-License-Identifier: GPL-3.0-or-later
// A private home for one in-process test: config, runtime and recover directories in the build
// tree, the message boxes recorded and answered OK, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/run_state.h"
#include "tests/support/test_files.h"

// One message box call; the answerer set in SetUp appends these to boxes_ in the order they were
// shown.
struct RecordedBox {
  HWND owner;
  std::string text;
  std::string caption;
  unsigned flags;
};

using test_files::MakeTempDirectory;
using test_files::RemoveTree;

inline void WriteTextFile(const std::string& path, const std::string& content) {
  test_files::WriteWholeFile(path, content);
}
inline std::string ReadTextFile(const std::string& path) { return test_files::ReadWholeFile(path); }
using test_files::PathExists;

class PrivateHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = MakeTempDirectory(VOK_BUILD_DIR);
    // Stops before the paths below are built: with an empty home_, "/config" would land at the
    // filesystem root.
    ASSERT_FALSE(home_.empty());
    ASSERT_EQ(mkdir((home_ + "/config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home_ + "/run").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home_ + "/bin").c_str(), 0700), 0);
    setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home_ + "/run").c_str(), 1);
    // Ends in "/" because names are appended directly, as in PutRecoverable.
    recoverDir_ = home_ + "/bin/";
    ::Run.mainWindow = nullptr;
    // The lambda captures this, so TearDown must unset it before the fixture is destroyed.
    SetMessageBoxAnswerer([this](HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
      boxes_.push_back({owner, text, caption, flags});
      return IDOK;
    });
  }

  void TearDown() override {
    SetMessageBoxAnswerer(nullptr);
    ::Run.mainWindow = nullptr;
    // Runs even when SetUp failed; RemoveTree returns at once for an empty home_.
    RemoveTree(home_);
  }

  std::string IniPath() const { return home_ + "/config/vok/VOK.INI"; }
  void WriteIni(const std::string& content) {
    // The result is ignored, so a second call, finding the folder already there, just replaces the
    // whole file.
    mkdir((home_ + "/config/vok").c_str(), 0700);
    WriteTextFile(IniPath(), content);
  }
  // Writes only the file itself, with no entry in VOK.INI; an existing file of that name is
  // overwritten.
  void PutRecoverable(const std::string& name, const std::string& content = "x") {
    WriteTextFile(recoverDir_ + name, content);
  }

  std::string home_;
  std::string recoverDir_;
  std::vector<RecordedBox> boxes_;
};
