// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers of main.cpp as child processes: the window helper, held between its list and its
// command where a test needs a moment there, and another user's processes started with setpriv.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "rel_support.h"
#include "tests/support/root_powers.h"
#include "resources/texts.h"

namespace rel {

// A box as a drop run or the window helper writes it on standard error.
inline std::string Box(const std::string& text, const char* caption = kCaptionVok) {
  return std::string(caption) + ": " + text + "\n";
}

// A message of VOK's with its one path put in.
inline std::string WithPath(const char* format, const std::string& path) {
  std::string text(std::snprintf(nullptr, 0, format, path.c_str()), '\0');
  std::snprintf(text.data(), text.size() + 1, format, path.c_str());
  return text;
}

// The window helper running command ("recover", "empty" or "list"); options are the words
// main.cpp reads after it ("wait", "no", "hold").
inline Launch WindowHelperLaunch(const std::string& command, const std::vector<std::string>& options = {}) {
  Launch launch;
  launch.program = "/proc/self/exe";
  launch.args = {"--window-helper", command};
  launch.args.insert(launch.args.end(), options.begin(), options.end());
  launch.env["QT_QPA_PLATFORM"] = "offscreen";
  return launch;
}

// The lines of fd up to its end.
inline std::vector<std::string> ReadLines(int fd) {
  std::vector<std::string> lines;
  std::string text;
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c != '\n') {
      text.push_back(c);
      continue;
    }
    lines.push_back(text);
    text.clear();
  }
  return lines;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// What a window helper showed: its list as it opened, and as the command's refresh left it.
struct HelperRun {
  Ended ended;
  std::vector<std::string> before, after;
};

// A window helper from its start to "ready": its list is built and shown. Started with "wait",
// it then waits for Finish, so that the test can change things between the list and the command.
class HelperChild {
 public:
  HelperChild(const Home& home, Launch launch) {
    // Only a waiting helper reads its input; one that does not may be gone before Finish.
    launch.pipeInput = std::find(launch.args.begin(), launch.args.end(), "wait") != launch.args.end();
    launch.pipeOutput = true;
    child_ = Start(home, launch);
    std::string seen;
    ready_ = ReadUntilLine(child_.output, "ready", &seen);
    before_ = SplitLines(seen);
  }
  HelperChild(const HelperChild&) = delete;
  HelperChild& operator=(const HelperChild&) = delete;
  // A helper never let go is killed, so that its command never runs.
  ~HelperChild() {
    if (child_.pid <= 0) return;
    kill(child_.pid, SIGKILL);
    Wait(child_);
  }

  bool Ready() const { return ready_; }
  const std::vector<std::string>& Listed() const { return before_; }
  // Lets a waiting helper send its command.
  void Go() {
    if (child_.input < 0) return;
    [[maybe_unused]] ssize_t written = write(child_.input, "\n", 1);
    close(child_.input);
    child_.input = -1;
  }
  // Lets it go if need be, then reads its report and awaits its end.
  HelperRun Finish() {
    HelperRun run;
    run.before = before_;
    Go();
    if (ReadUntilLine(child_.output, "done")) run.after = ReadLines(child_.output);
    run.ended = Wait(child_);
    child_.pid = -1;
    return run;
  }

 private:
  Child child_;
  bool ready_ = false;
  std::vector<std::string> before_;
};

inline HelperRun RunWindowHelper(const Home& home, const Launch& launch) { return HelperChild(home, launch).Finish(); }

// A home with a recover directory (bin/, private as VOK asks), a folder files come from (src/)
// and VOK.INI.
struct StoreFixture {
  Home home;
  std::string src = home.dir.path + "src/";
  std::string bin = home.dir.path + "bin/";
  StoreFixture() {
    fs::create_directories(src);
    MakeRecoverDirectory(bin);
  }
  // VOK.INI naming bin, with one [RECOVER] line per entry, each name=value exactly as given.
  void WriteIni(const std::vector<std::pair<std::string, std::string>>& entries, int warn = 0) const {
    std::string text = Home::VokSection(bin, warn) + "[RECOVER]\n";
    for (const auto& [name, value] : entries) text += name + "=" + value + "\n";
    home.WriteIni(text);
  }
  std::map<std::string, std::string> Entries() const { return RecoverLines(ParseIniText(ReadFile(home.Ini()))); }
};

// ---- Another user ---------------------------------------------------------------------------

inline constexpr uid_t kOtherUser = 65534;

// Where PATH finds the program, or "".
inline std::string ProgramPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

inline std::string SetprivPath() { return ProgramPath("setpriv"); }

// Why this test process cannot start processes as another user, or "" when it can.
inline std::string WhyNoOtherUser() {
  if (geteuid() != 0) return "a second user needs root, and the tests run as uid " + std::to_string(geteuid());
  if (!test_powers::CanActAsOtherUsers()) return test_powers::kNoPowersOverOthers;
  if (SetprivPath().empty()) return "setpriv (util-linux) is not on PATH";
  return "";
}

// This test program's own path, for a command run through setpriv, where /proc/self/exe would
// name setpriv.
inline std::string SelfPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

// The command, run as kOtherUser with no supplementary groups.
inline Launch AsOtherUser(const std::vector<std::string>& command) {
  const std::string id = std::to_string(kOtherUser);
  Launch launch;
  launch.program = SetprivPath();
  launch.args = {"--reuid=" + id, "--regid=" + id, "--clear-groups"};
  launch.args.insert(launch.args.end(), command.begin(), command.end());
  return launch;
}

// ---- What lies on disk ----------------------------------------------------------------------

// Every entry under dir, links not followed: its kind, mode, owner and content (a link's
// target), keyed by its path below dir. Two equal snapshots mean nothing there changed.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) continue;
    std::string text = std::to_string(info.st_mode) + " uid " + std::to_string(info.st_uid) + " ";
    if (S_ISLNK(info.st_mode)) text += "-> " + fs::read_symlink(path, ec).string();
    if (S_ISREG(info.st_mode)) text += ReadFile(path);
    entries[path.substr(dir.size())] = text;
  }
  return entries;
}

}  // namespace rel
