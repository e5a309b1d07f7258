// SPDX-License-Identifier: GPL-3.0-or-later
// The window, a dialog over it, a message box and the help under a Wayland compositor: a headless
// weston of the test's own, with the probe (tests/gui/wayland/probe.cpp) as its client. Skipped,
// with the reason, where no compositor can start.
#include <gtest/gtest.h>

#include <QLibraryInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_environment.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSocket = "vok-test";

std::string OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string candidate = dirs.substr(start, colon - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return {};
}

bool HaveQtWaylandPlugin() {
  fs::path platforms = fs::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforms";
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(platforms, ignored)) {
    if (entry.path().filename().string().rfind("libqwayland", 0) == 0) return true;
  }
  return false;
}

// Starts a program with its output in a file; the child's pid, or -1.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& environment, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return child;
}

// The child's exit status, or -1 when it had to be killed after the time given.
int WaitFor(pid_t child, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vok-wayland-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    base_ = pattern;
    for (const char* dir : {"runtime", "config", "home"}) fs::create_directory(base_ + "/" + dir);
    fs::permissions(base_ + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override {
    if (compositor_ > 0) {
      ::kill(compositor_, SIGTERM);
      if (WaitFor(compositor_, 5s) == -1) ::kill(compositor_, SIGKILL);
    }
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    return test_files::ChildEnvironment(base_ + "/config", base_ + "/runtime", base_ + "/home", changes);
  }

  // A headless weston listening at kSocket; empty when it is up, else why it is not.
  std::string StartCompositor() {
    const std::string weston = OnPath("weston");
    if (weston.empty()) return "weston is not installed";
    if (!HaveQtWaylandPlugin()) return "Qt's Wayland plugin (qt6-wayland) is not installed";
    const std::string socket = base_ + "/runtime/" + kSocket;
    // A shell and no input method that start no helper programs of their own, which would
    // outlive the compositor.
    const std::string config = base_ + "/weston.ini";
    test_files::WriteWholeFile(config, "[core]\nshell=kiosk-shell.so\n[input-method]\npath=\n");
    // Older westons name the backend by its file, newer ones by its name.
    for (const char* backend : {"--backend=headless-backend.so", "--backend=headless"}) {
      compositor_ = Start({weston, "--config=" + config, backend, std::string("--socket=") + kSocket, "--idle-time=0"},
                          Environment({}), base_ + "/weston.log");
      for (int i = 0; i < 500 && compositor_ > 0; ++i) {
        if (test_files::PathExists(socket)) return {};
        int status = 0;
        if (::waitpid(compositor_, &status, WNOHANG) == compositor_) compositor_ = -1;  // it gave up
        std::this_thread::sleep_for(20ms);
      }
      if (compositor_ > 0) break;
    }
    return "weston did not start: " + test_files::ReadWholeFile(base_ + "/weston.log");
  }

  std::string base_;
  pid_t compositor_ = -1;
};

TEST_F(WaylandTest, TheWindowADialogABoxAndTheHelpWorkAndStayQuiet) {
  if (std::string why = StartCompositor(); !why.empty()) GTEST_SKIP() << why;
  const std::string log = base_ + "/probe.log";
  pid_t probe = Start({VOK_WAYLAND_PROBE, VOK_GUI_MODULE},
                      Environment({{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", kSocket}}), log);
  ASSERT_GT(probe, 0);
  EXPECT_EQ(WaitFor(probe, 60s), 0) << test_files::ReadWholeFile(log);
}

}  // namespace
