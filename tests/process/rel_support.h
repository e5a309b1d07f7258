// SPDX-License-Identifier: GPL-3.0-or-later
// Private homes for vok processes, started and killed at will, and the checks run after them:
// every file whole in one of its places, VOK.INI whole.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_environment.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace rel {

namespace fs = std::filesystem;

// Set by main: the tests run in their own mount namespace, so a tmpfs or a read-only bind
// mount made here vanishes with the process whatever happens to it.
extern bool PrivateMounts;

inline std::string ReadFile(const std::string& path) { return test_files::ReadWholeFile(path); }
inline void WriteFile(const std::string& path, const std::string& text) { test_files::WriteWholeFile(path, text); }
inline bool Exists(const std::string& path) { return test_files::PathExists(path); }

inline bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Content that tells files apart and shows a cut or a mix-up: the name, then bytes derived from it.
inline std::string ContentFor(const std::string& name, std::size_t size) {
  std::string text = name + ":";
  std::uint32_t x = static_cast<std::uint32_t>(std::hash<std::string>{}(name));
  while (text.size() < size) {
    x = x * 1664525u + 1013904223u;
    text.push_back(static_cast<char>(x >> 24));
  }
  text.resize(std::max(size, name.size() + 1));
  return text;
}

// A directory made under parent and removed (made writable first) when it goes.
struct TempDir {
  std::string path;  // ends in "/"
  explicit TempDir(const std::string& parent = "/tmp") {
    std::string pattern = parent + "/vok-rel-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path = std::string(buffer.data()) + "/";
  }
  ~TempDir() {
    if (path.empty()) return;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// The one file system other than the build directory's that tests may write on, or "".
inline std::string OtherFileSystem() {
  struct stat st {};
  if (stat("/dev/shm", &st) != 0 || !S_ISDIR(st.st_mode) || access("/dev/shm", W_OK) != 0) return "";
  return SameFileSystem("/dev/shm", VOK_BUILD_DIR) ? "" : "/dev/shm";
}

// Makes dir read-only as a file system is, for root too: a read-only bind mount over it.
// Without private mounts, the write bits are cleared, which stops only other users than root.
inline bool MakeReadOnly(const std::string& dir) {
  if (PrivateMounts && mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0) {
    if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) return true;
    umount2(dir.c_str(), MNT_DETACH);
  }
  return geteuid() != 0 && chmod(dir.c_str(), 0555) == 0;
}

inline void UndoReadOnly(const std::string& dir) {
  umount2(dir.c_str(), MNT_DETACH);
  chmod(dir.c_str(), 0700);
}

// A recover directory made as VOK asks of one: private to the user (0700), its parents made
// where missing.
inline void MakeRecoverDirectory(const std::string& directory) {
  fs::create_directories(directory);
  chmod(directory.c_str(), 0700);
}

// The config and runtime folders of the runs of one test.
struct Home {
  TempDir dir{VOK_BUILD_DIR};
  std::string config = dir.path + "config";
  std::string runtime = dir.path + "run";
  Home() {
    fs::create_directories(config + "/vok");
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
  }
  std::string Ini() const { return config + "/vok/VOK.INI"; }
  void WriteIni(const std::string& text) const { WriteFile(Ini(), text); }
  // [VOK] as the tests write it: no questions unless asked for.
  static std::string VokSection(const std::string& recoverDir, int warn = 0) {
    const std::string w = std::to_string(warn);
    return "[VOK]\nSafeDelete=1\nWarnDelete=" + w + "\nWarnRecover=" + w + "\nWarnEmpty=" + w +
           "\nVOKDirectory=" + recoverDir + "\n";
  }
};

// A stand-in bar of class Dropper: with it there, every run ends by counting the recover
// directory for the fill state it posts. Returns the states received so far.
struct StandInBar {
  int fd = -1;
  explicit StandInBar(const Home& home) {
    const std::string dir = home.runtime + "/vok/bar";
    fs::create_directories(dir);
    chmod((home.runtime + "/vok").c_str(), 0700);
    chmod(dir.c_str(), 0700);
    const std::string path = dir + "/Dropper";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~StandInBar() {
    if (fd >= 0) close(fd);
  }
  StandInBar(const StandInBar&) = delete;
  StandInBar& operator=(const StandInBar&) = delete;
  std::vector<std::string> Received() {
    std::vector<std::string> got;
    char buffer[256];
    for (ssize_t n; fd >= 0 && (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) {
      got.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
};

struct Launch {
  std::vector<std::string> args;  // after the program
  std::string program = VOK_BINARY;
  std::string input;              // standard input, then its end
  bool pipeInput = false;         // standard input is a pipe the test writes to (Child::input)
  bool pipeOutput = false;        // standard output is a pipe the test reads (Child::output)
  bool terminal = false;          // standard input, output and error are a new pseudo-terminal,
                                  // the child's controlling one, whose other side the test reads
                                  // and writes as Child::output
  std::string cwd = "/";
  std::optional<rlim_t> fileSizeLimit;
  std::map<std::string, std::string> env;  // added; a value of "\x01" removes the variable
};

inline Launch WithArgs(std::vector<std::string> args) {
  Launch launch;
  launch.args = std::move(args);
  return launch;
}

struct Child {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  std::string errPath;
};

struct Ended {
  bool exited = false;
  int code = -1;
  int signal = 0;
  std::string err;
};

inline Child Start(const Home& home, const Launch& launch) {
  static int serial = 0;
  Child child;
  ++serial;
  child.errPath = home.dir.path + "stderr-" + std::to_string(serial);
  const std::string inPath = home.dir.path + "stdin-" + std::to_string(serial);
  if (!launch.pipeInput) WriteFile(inPath, launch.input);

  std::vector<std::string> envText = test_files::ChildEnvironment(home.config, home.runtime, home.dir.path, launch.env);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{launch.program};
  argText.insert(argText.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  if (launch.pipeInput && pipe2(inPipe, O_CLOEXEC) != 0) return child;
  if (launch.pipeOutput && pipe2(outPipe, O_CLOEXEC) != 0) return child;
  int terminal = -1;
  char terminalName[128] = "";
  if (launch.terminal) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 ||
        ptsname_r(terminal, terminalName, sizeof terminalName) != 0) {
      if (terminal >= 0) close(terminal);
      return child;
    }
  }
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  if (launch.fileSizeLimit) limit.rlim_cur = *launch.fileSizeLimit;

  // Only async-signal-safe calls between fork and exec: the test process may run Qt's threads.
  child.pid = fork();
  if (child.pid == 0) {
    int in, out, err;
    if (launch.terminal) {
      // The first terminal a new session's leader opens becomes its controlling terminal.
      setsid();
      in = out = err = open(terminalName, O_RDWR);
    } else {
      in = launch.pipeInput ? inPipe[0] : open(inPath.c_str(), O_RDONLY);
      out = launch.pipeOutput ? outPipe[1] : open("/dev/null", O_WRONLY);
      err = open(child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (launch.fileSizeLimit) setrlimit(RLIMIT_FSIZE, &limit);
    if (chdir(launch.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (launch.pipeInput) {
    close(inPipe[0]);
    child.input = inPipe[1];
  }
  if (launch.pipeOutput) {
    close(outPipe[1]);
    child.output = outPipe[0];
  }
  if (launch.terminal) child.output = terminal;
  return child;
}

inline Ended Wait(Child& child, int timeoutSeconds = 60) {
  Ended ended;
  // Whatever the test meant to type has been typed: the end of input answers any question left.
  if (child.input >= 0) close(child.input);
  child.input = -1;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) break;
    if (done < 0) {
      ended.err = "(not a child of this process)\n";
      return ended;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      ended.err = "(killed: still running after " + std::to_string(timeoutSeconds) + " s)\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (child.output >= 0) close(child.output);
  child.output = -1;
  ended.exited = WIFEXITED(status);
  if (ended.exited) ended.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  ended.err += ReadFile(child.errPath);
  unlink(child.errPath.c_str());
  return ended;
}

// Whether the child has not ended yet; leaves it to Wait to collect.
inline bool StillRunning(const Child& child) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

inline Ended Run(const Home& home, const Launch& launch, int timeoutSeconds = 60) {
  Child child = Start(home, launch);
  return Wait(child, timeoutSeconds);
}

// Reads the child's standard output up to and including a line equal to line; false when
// the output ends first.
inline bool ReadUntilLine(int fd, const std::string& line, std::string* seen = nullptr) {
  std::string text;
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') {
      if (text == line) return true;
      if (seen != nullptr) *seen += text + "\n";
      text.clear();
    } else {
      text.push_back(c);
    }
  }
  return false;
}

// Waits until the file at path holds text (a question a run has asked on standard error).
inline bool WaitForText(const std::string& path, const std::string& text, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The entries of a directory, directories left out, sorted.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_directory(ec) || e.is_symlink(ec)) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline bool IsPartialName(const std::string& name) { return name.rfind(".vok-partial-", 0) == 0; }

// VOK.INI split into its sections' lines, in file order; a line that is not a header, blank,
// comment or key=value is kept under "!torn".
struct IniText {
  std::map<std::string, std::vector<std::string>> sections;
  std::vector<std::string> order;
  std::vector<std::string> torn;
  bool endsInLineFeed = true;
};

inline IniText ParseIniText(const std::string& text) {
  IniText ini;
  std::string current;
  std::size_t at = 0;
  ini.endsInLineFeed = text.empty() || text.back() == '\n';
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line[0] == '[') {
      current = line;
      ini.order.push_back(line);
      ini.sections[current];
    } else if (line.find('=') == std::string::npos) {
      if (!line.empty()) ini.torn.push_back(line);
    } else {
      ini.sections[current].push_back(line);
    }
  }
  return ini;
}

// key -> value of the [RECOVER] lines, as stored (escaped).
inline std::map<std::string, std::string> RecoverLines(const IniText& ini) {
  std::map<std::string, std::string> entries;
  auto it = ini.sections.find("[RECOVER]");
  if (it == ini.sections.end()) return entries;
  for (const std::string& line : it->second) {
    std::size_t eq = line.find('=');
    entries.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return entries;
}

// A random moment up to span, from the test's own seeded generator.
inline std::chrono::microseconds RandomMoment(std::mt19937& random, std::chrono::microseconds span) {
  std::uniform_int_distribution<long> pick(0, std::max<long>(1, static_cast<long>(span.count())));
  return std::chrono::microseconds(pick(random));
}

}  // namespace rel
