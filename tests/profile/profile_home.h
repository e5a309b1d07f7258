// SPDX-License-Identifier: GPL-3.0-or-later
// A private config home for one profile test, with helpers to lay down and look at VOK.INI.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace profile_test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

inline struct stat StatOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

class ProfileHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(VOK_BUILD_DIR) + "/vok-profile-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    root_ = buffer.data();
    config_ = root_ + "/config";
    dir_ = config_ + "/vok/";
    ini_ = dir_ + "VOK.INI";
    const char* old = getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    if (hadOld_) saved_ = old;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }

  void TearDown() override {
    if (hadOld_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0700);
    }
    chmod(root_.c_str(), 0700);
    std::filesystem::remove_all(root_, error);
  }

  // A new file each time (never rewritten in place), as an editor that saves by rename would.
  void WriteIni(const std::string& text) {
    std::filesystem::create_directories(dir_);
    const std::string fresh = dir_ + ".fixture";
    {
      std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
      out << text;
    }
    ASSERT_EQ(rename(fresh.c_str(), ini_.c_str()), 0);
  }

  std::string IniText() const { return ReadBytes(ini_); }

  // The directory's entries other than VOK.INI and its lock: what a write may have left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
      std::string name = entry.path().filename().string();
      if (name != "VOK.INI" && name != "VOK.INI.lock") names.push_back(name);
    }
    return names;
  }

  std::string root_, config_, dir_, ini_;
  std::string saved_;
  bool hadOld_ = false;
};

// Gives the home and all it holds to uid.
inline void HandOver(const std::string& home, uid_t uid) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    lchown(entry.path().c_str(), uid, uid);
  }
  lchown(home.c_str(), uid, uid);
}

// The body runs in a child process as an ordinary user (when the test runs as root, the
// home is handed to "nobody" first, since root writes through any permission bits, and back
// to root afterwards, since VOK uses only a lock file of the user's own).
inline bool RunUnprivileged(const std::string& home, bool (*body)()) {
  const uid_t nobody = 65534;
  if (geteuid() == 0) HandOver(home, nobody);
  struct Back {
    const std::string& home;
    ~Back() {
      if (geteuid() == 0) HandOver(home, 0);
    }
  } back{home};
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become an ordinary user";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace profile_test
