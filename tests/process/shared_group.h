// SPDX-License-Identifier: GPL-3.0-or-later
// Two users who share a group, as a team shares a project folder: the victim, whose vok runs
// the tests watch, and the other user, who attacks through whatever the group may write. Both
// are started through setpriv by this test program, which runs as root.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "helper_support.h"
#include "rel_support.h"

namespace rel {

inline constexpr uid_t kVictim = 61001;
inline constexpr gid_t kSharedGroup = 61000;

// The command as user (with a group of the same number), the shared group its one other group.
inline Launch AsMemberOfTheGroup(uid_t user, const std::vector<std::string>& command) {
  const std::string id = std::to_string(user);
  Launch launch;
  launch.program = SetprivPath();
  launch.args = {"--reuid=" + id, "--regid=" + id, "--groups=" + std::to_string(kSharedGroup)};
  launch.args.insert(launch.args.end(), command.begin(), command.end());
  return launch;
}

// Gives path and all it holds to the user, links themselves included.
inline void GiveTo(const std::string& path, uid_t user) {
  std::error_code ec;
  lchown(path.c_str(), user, user);
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    lchown(it->path().c_str(), user, user);
  }
}

inline std::string WithTrailingSlashText(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path : path + "/";
}

// A folder of the group's, as a team's project folder is: root's, group-writable and set-gid.
inline std::string MakeGroupFolder(const std::string& path, mode_t mode = 02775) {
  fs::create_directories(path);
  chown(path.c_str(), 0, kSharedGroup);
  chmod(path.c_str(), mode);
  return WithTrailingSlashText(path);
}

// A folder or file of the victim's in a folder of the group's: the victim's, of the group.
inline void VictimsInTheGroup(const std::string& path, mode_t mode) {
  lchown(path.c_str(), kVictim, kSharedGroup);
  chmod(path.c_str(), mode);
}

// The names in dir that begin with prefix, sorted.
inline std::vector<std::string> NamesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The launch under strace, which makes the first call of syscall (in any of its processes) do
// what inject says: "signal=KILL" kills the run at that very step, "delay_enter=2000000" holds it
// there for two seconds, as a run stopped with Ctrl-Z is held. Its launch.program is "" when
// strace is not installed.
inline Launch AtFirst(const std::string& syscall, const std::string& inject, const Launch& launch) {
  Launch traced = launch;
  traced.program = ProgramPath("strace");
  traced.args = {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + syscall, "-e",
                 "inject=" + syscall + ":" + inject + ":when=1", launch.program};
  traced.args.insert(traced.args.end(), launch.args.begin(), launch.args.end());
  return traced;
}

// The victim's home (VOK.INI, its runtime directory and HOME), in a folder both users may
// search, and what the victim and the other user run.
class SharedGroup {
 public:
  SharedGroup() {
    chmod(home_.dir.path.c_str(), 0711);
    GiveTo(home_.dir.path, kVictim);
  }

  const Home& home() const { return home_; }
  // A folder of the victim's home, made theirs (private unless mode says otherwise).
  std::string VictimFolder(const std::string& name, mode_t mode = 0700) const {
    const std::string path = home_.dir.path + name;
    fs::create_directories(path);
    chmod(path.c_str(), mode);
    GiveTo(path, kVictim);
    return WithTrailingSlashText(path);
  }
  // VOK.INI as the tests write it, the victim's.
  void WriteIni(const std::string& text) const {
    home_.WriteIni(text);
    GiveTo(home_.config, kVictim);
  }

  // vok as the victim, with the launch's other settings as given.
  Launch Victim(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {VOK_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return AsMemberOfTheGroup(kVictim, command);
  }
  Ended RunVictim(const std::vector<std::string>& args) const { return Run(home_, Victim(args)); }
  // A shell script as the other user; $1, $2 ... are the words given.
  Ended RunOther(const std::string& script, const std::vector<std::string>& words = {}) const {
    std::vector<std::string> command = {"/bin/sh", "-c", script, "sh"};
    command.insert(command.end(), words.begin(), words.end());
    return Run(home_, AsMemberOfTheGroup(kOtherUser, command));
  }

  // Why the two users cannot play here, or "".
  std::string WhyNot() const {
    if (std::string why = WhyNoOtherUser(); !why.empty()) return why;
    const Ended probe = RunVictim({"--version"});
    if (probe.code != 0) return "the victim's uid cannot run " + std::string(VOK_BINARY) + ": " + probe.err;
    return std::string();
  }

 private:
  Home home_;
};

}  // namespace rel
