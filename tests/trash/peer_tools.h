// SPDX-License-Identifier: GPL-3.0-or-later
// The trash library's tests beside the real peers: a private data home (and so a private home
// trash) per test, the peers (trash-cli, gio with its daemon on a session bus of its own) run
// as processes on it, a second user through setpriv, and a loop-mounted ext4 volume.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_files.h"
#include "trash/trash_directories.h"

extern bool TestMountsArePrivate;

namespace trash_test {

namespace fs = std::filesystem;
using test_files::ReadWholeFile;
using test_files::WriteWholeFile;

inline bool Installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}
inline bool HaveTrashCli() { return Installed("trash-put") && Installed("trash-list"); }
inline bool HaveGio() {
  return Installed("gio") && Installed("dbus-run-session") && fs::exists("/usr/libexec/gvfsd-trash");
}

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

// A process started with the given environment changes, its output kept in files.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& scratch, const std::string& input = "") {
    static int serial = 0;
    const std::string stem = scratch + "/proc-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    outPath_ = stem + ".out";
    errPath_ = stem + ".err";
    const std::string inPath = stem + ".in";
    WriteWholeFile(inPath, input);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('='));
      if (env.count(key) == 0 && key != "DISPLAY" && key != "WAYLAND_DISPLAY") environment.push_back(entry);
    }
    for (const auto& [key, value] : env) environment.push_back(key + "=" + value);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const int in = open(inPath.c_str(), O_RDONLY);
      const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir(scratch.c_str()) != 0) _exit(126);
      execvpe(args[0], args.data(), envp.data());
      _exit(127);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Ran Finish(int timeoutSeconds = 60) {
    Ran ran;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        ran.err = "(killed after " + std::to_string(timeoutSeconds) + " s)\n";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The whole group goes: a session bus and its daemons end with the command.
    kill(-pid_, SIGKILL);
    pid_ = -1;
    if (WIFEXITED(status)) ran.exitCode = WEXITSTATUS(status);
    ran.out = ReadWholeFile(outPath_);
    ran.err += ReadWholeFile(errPath_);
    return ran;
  }

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};

// Each test's own world: a data home under a fresh directory (its home trash), HOME and a
// folder files come from, the environment of this process and of the peers set to them.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_files::MakeTempDirectory("/tmp");
    chmod(root_.c_str(), 0755);
    data_ = root_ + "/data";
    src_ = root_ + "/src";
    fs::create_directories(src_);
    fs::create_directories(root_ + "/home");
    saved_ = Saved("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_.second) setenv("XDG_DATA_HOME", saved_.first.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    for (const std::string& mount : mounts_) umount2(mount.c_str(), MNT_DETACH);
    test_files::RemoveTree(root_);
  }
  static std::pair<std::string, bool> Saved(const char* name) {
    const char* value = std::getenv(name);
    return {value != nullptr ? value : "", value != nullptr};
  }

  std::map<std::string, std::string> PeerEnvironment() const {
    return {{"XDG_DATA_HOME", data_}, {"HOME", root_ + "/home"}, {"LC_ALL", "C.UTF-8"}, {"TZ", TimeZone()}};
  }
  static std::string TimeZone() {
    const char* tz = std::getenv("TZ");
    return tz != nullptr ? tz : "";
  }
  Ran Peer(const std::vector<std::string>& argv, const std::string& input = "", int timeout = 60) {
    Process process(argv, PeerEnvironment(), root_, input);
    return process.Finish(timeout);
  }
  // gio's trash:// needs its daemon, on a session bus of the command's own.
  Ran Gio(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"dbus-run-session", "--", "gio"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Peer(argv);
  }

  // A file of the test's source folder (made with its parents), its path.
  std::string Source(const std::string& relative, const std::string& content = "x") const {
    const std::string path = src_ + "/" + relative;
    fs::create_directories(fs::path(path).parent_path());
    WriteWholeFile(path, content);
    return path;
  }
  std::string HomeTrash() const { return data_ + "/Trash/"; }

  // A volume of its own (ext4, or vfat: blind to case, each entry 0700 and the user's),
  // loop-mounted at ROOT/NAME in this process's mount namespace; "" (and why in *why) when it
  // cannot be made here.
  std::string MountVolume(std::string* why, const std::string& type = "ext4", const std::string& name = "vol") {
    if (!TestMountsArePrivate) {
      *why = "no private mount namespace (the tests need root)";
      return "";
    }
    if (ReadWholeFile("/proc/filesystems").find("\t" + type + "\n") == std::string::npos) {
      *why = "this kernel cannot mount " + type;
      return "";
    }
    if (!Installed("mkfs." + type)) {
      *why = "mkfs." + type + " is not installed";
      return "";
    }
    const std::string image = root_ + "/" + name + ".img";
    const std::string top = root_ + "/" + name;
    fs::create_directories(top);
    const std::string quiet = type == "ext4" ? "-q -F" : "";
    const std::string options = type == "vfat" ? "loop,uid=" + std::to_string(geteuid()) + ",umask=077" : "loop";
    const std::string make = "truncate -s 32M '" + image + "' && mkfs." + type + " " + quiet + " '" + image + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0 ||
        std::system(("mount -o " + options + " '" + image + "' '" + top + "' 2>/dev/null").c_str()) != 0) {
      *why = "a loop device could not be had";
      return "";
    }
    mounts_.push_back(top);
    fs::remove_all(top + "/lost+found");
    if (type == "ext4") chmod(top.c_str(), 0755);
    return top + "/";
  }

  // A command run as another user (uid and gid 65534, no groups) through setpriv.
  Ran AsOtherUser(const std::vector<std::string>& command) {
    std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    argv.insert(argv.end(), command.begin(), command.end());
    return Peer(argv);
  }

  std::string root_, data_, src_;
  std::pair<std::string, bool> saved_;
  std::vector<std::string> mounts_;
};

// The lines of text, each without its "\n".
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// What trash-list printed, as the set of original paths (its dates left off).
inline std::vector<std::string> TrashListPaths(const std::string& out) {
  std::vector<std::string> paths;
  for (const std::string& line : Lines(out)) {
    if (line.size() > 20) paths.push_back(line.substr(20));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// gio writes the bytes of a path that are not ASCII as \xHH: the path they spell.
inline std::string GioUnescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])) && std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// What gio trash --list printed: "trash:///NAME\tORIGINAL" lines, as original paths.
inline std::vector<std::string> GioListPaths(const std::string& out) {
  std::vector<std::string> paths;
  for (const std::string& line : Lines(out)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) paths.push_back(GioUnescaped(line.substr(tab + 1)));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace trash_test
