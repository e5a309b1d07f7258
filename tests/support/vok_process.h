// SPDX-License-Identifier: GPL-3.0-or-later
// Running vok as a process on a private tree (config, runtime, recover and source directories),
// with its answers piped in or typed on a pseudo-terminal, and a stand-in bar that listens.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_environment.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace vok_test {

namespace fs = std::filesystem;

using test_files::ReadWholeFile;
using test_files::WriteWholeFile;

// A fresh tree under /tmp, removed afterwards. Paths end without "/" except bin, which is the
// recover directory as VOK.INI names it.
struct Tree {
  std::string root, config, runtime, bin, src;

  Tree() {
    char pattern[] = "/tmp/vok-app-test-XXXXXX";
    root = mkdtemp(pattern);
    config = root + "/config";
    runtime = root + "/run";
    bin = root + "/bin/";
    src = root + "/src";
    for (const std::string& d : {config, runtime, bin, src}) fs::create_directories(d);
    // The runtime and recover directories are private, as VOK asks of them.
    for (const std::string& d : {runtime, bin}) fs::permissions(d, fs::perms::owner_all, fs::perm_options::replace);
  }
  ~Tree() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  std::string Ini() const { return config + "/vok/VOK.INI"; }
  void WriteIni(const std::string& text) const {
    fs::create_directories(config + "/vok");
    WriteWholeFile(Ini(), text);
  }
  // The usual settings: a recover directory, with the two switches a drop run reads.
  void Configure(int safeDelete = 1, int warnDelete = 1) const {
    WriteIni("[VOK]\nSafeDelete=" + std::to_string(safeDelete) + "\nWarnDelete=" + std::to_string(warnDelete) +
             "\nVOKDirectory=" + bin + "\n");
  }
  std::string Source(const std::string& name, const std::string& content = "x") const {
    std::string path = src + "/" + name;
    WriteWholeFile(path, content);
    return path;
  }
  std::vector<std::string> BinNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(bin)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A recoverable file and its entry, as a drop would leave them (a line feed in the name written
// as VOK writes it, %0A).
inline void Keep(const Tree& tree, const std::string& name, const std::string& from, const std::string& content = "kept") {
  WriteWholeFile(tree.bin + name, content);
  std::string ini = ReadWholeFile(tree.Ini());
  if (ini.find("[RECOVER]\n") == std::string::npos) ini += "[RECOVER]\n";
  std::string key = name;
  if (std::size_t at = key.find('\n'); at != std::string::npos) key.replace(at, 1, "%0A");
  tree.WriteIni(ini + key + "=" + from + "\n");
}

struct Result {
  int exitCode = -1;
  std::string err;
  std::string out;  // standard output, when the run was asked to keep it
};

struct RunOptions {
  std::string input;             // what standard input gives, then end of input
  bool terminal = false;         // standard input is a pseudo-terminal the input is typed on
  std::string cwd;               // empty: the tree's source directory
  std::map<std::string, std::string> env;  // added to (or, with value "\x01", removed from) the environment
  bool keepOutput = false;       // standard output into Result::out, else to /dev/null; with
                                 // terminal, standard output is the terminal, read back as typed out
};

inline std::vector<std::string> ChildEnvironment(const Tree& tree, const RunOptions& options) {
  return test_files::ChildEnvironment(tree.config, tree.runtime, tree.root, options.env);
}

// Starts vok; the caller waits with Finish.
struct Running {
  pid_t pid = -1;
  std::string errPath;
  std::string outPath;  // empty: standard output went to /dev/null
  int terminalFd = -1;
};

inline Running StartVokProgram(const Tree& tree, const std::string& program, const std::vector<std::string>& args,
                               const RunOptions& options);

inline Running StartVok(const Tree& tree, const std::vector<std::string>& args, const RunOptions& options = {}) {
  return StartVokProgram(tree, VOK_BINARY, args, options);
}

// As StartVok, for another program run the same way (on the tree's environment and streams).
inline Running StartVokProgram(const Tree& tree, const std::string& program, const std::vector<std::string>& args,
                               const RunOptions& options) {
  Running running;
  static int serial = 0;
  running.errPath = tree.root + "/stderr-" + std::to_string(++serial);
  if (options.keepOutput && !options.terminal) running.outPath = tree.root + "/stdout-" + std::to_string(serial);
  const bool outputToTerminal = options.keepOutput && options.terminal;
  std::vector<std::string> env = ChildEnvironment(tree, options);
  std::string inPath = tree.root + "/stdin-" + std::to_string(serial);
  WriteWholeFile(inPath, options.input);
  std::string slaveName;
  if (options.terminal) {
    running.terminalFd = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(running.terminalFd);
    unlockpt(running.terminalFd);
    slaveName = ptsname(running.terminalFd);
  }
  std::string cwd = options.cwd.empty() ? tree.src : options.cwd;

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  running.pid = fork();
  if (running.pid == 0) {
    int in = options.terminal ? open(slaveName.c_str(), O_RDWR) : open(inPath.c_str(), O_RDONLY);
    int err = open(running.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int out = running.outPath.empty() ? open("/dev/null", O_WRONLY)
                                      : open(running.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (options.terminal) setsid();
    dup2(in, 0);
    dup2(outputToTerminal ? in : out, 1);
    dup2(err, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (options.terminal && !options.input.empty()) {
    ssize_t ignored = write(running.terminalFd, options.input.data(), options.input.size());
    (void)ignored;
  }
  return running;
}

inline Result Finish(Running& running, int timeoutSeconds = 30) {
  Result result;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    pid_t done = waitpid(running.pid, &status, WNOHANG);
    if (done == running.pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(running.pid, SIGKILL);
      waitpid(running.pid, &status, 0);
      result.err = "(killed: still running after " + std::to_string(timeoutSeconds) + " s)\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (running.terminalFd >= 0) {
    // What the run wrote to the terminal (with its echo of what was typed), if it was kept.
    fcntl(running.terminalFd, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(running.terminalFd, buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
    close(running.terminalFd);
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.err += ReadWholeFile(running.errPath);
  if (!running.outPath.empty()) result.out = ReadWholeFile(running.outPath);
  return result;
}

inline Result RunVok(const Tree& tree, const std::vector<std::string>& args, const RunOptions& options = {}) {
  Running running = StartVok(tree, args, options);
  return Finish(running);
}

// A stand-in launcher bar: one datagram socket per window class it plays.
struct Bar {
  std::map<std::string, int> sockets;

  Bar(const Tree& tree, const std::vector<std::string>& classes) {
    std::string dir = tree.runtime + "/vok/bar";
    fs::create_directories(dir);
    fs::permissions(tree.runtime + "/vok", fs::perms::owner_all, fs::perm_options::replace);
    for (const std::string& c : classes) {
      int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::string path = dir + "/" + c;
      std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
      unlink(path.c_str());
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
      sockets[c] = fd;
    }
  }
  ~Bar() {
    for (auto& [c, fd] : sockets) close(fd);
  }
  // Everything that arrived so far for that class.
  std::vector<std::string> Received(const std::string& windowClass) {
    std::vector<std::string> got;
    char buffer[256];
    for (;;) {
      ssize_t n = recv(sockets.at(windowClass), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0) break;
      got.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
};

}  // namespace vok_test
