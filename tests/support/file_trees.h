// SPDX-License-Identifier: GPL-3.0-or-later
// Folder trees for the tests of folders: a sample tree with every kind of entry and hostile
// names, a fingerprint that shows any difference between two trees, and a child process that
// may have mounts of its own or be an ordinary user.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace file_trees {

inline void SetTimes(const std::string& path, time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds - 1000, 7}, {seconds, nanoseconds}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline std::string TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return "file";
  if (S_ISDIR(mode)) return "dir";
  if (S_ISLNK(mode)) return "link";
  if (S_ISFIFO(mode)) return "fifo";
  if (S_ISSOCK(mode)) return "socket";
  if (S_ISCHR(mode)) return "char";
  return "other";
}

// One line per entry below root (root itself included as "."): its kind, mode, length, last
// write to the nanosecond (not for folders that are the root) and its bytes or link target.
// Two trees with the same fingerprint hold the same things.
inline void AddFingerprint(const std::string& root, const std::string& relative, std::vector<std::string>* lines) {
  const std::string path = relative.empty() ? root : root + "/" + relative;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  std::string line = (relative.empty() ? "." : relative) + " " + TypeOf(info.st_mode) + " " +
                     std::to_string(info.st_mode & 07777) + " ";
  if (!S_ISDIR(info.st_mode)) line += std::to_string(info.st_size) + " ";
  if (!relative.empty()) line += std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " ";
  if (S_ISREG(info.st_mode)) line += std::to_string(std::hash<std::string>{}(test_files::ReadWholeFile(path)));
  if (S_ISLNK(info.st_mode)) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    line += "-> " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  if (S_ISCHR(info.st_mode)) line += std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
  lines->push_back(line);
  if (!S_ISDIR(info.st_mode)) return;
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  for (const std::string& name : names) AddFingerprint(root, relative.empty() ? name : relative + "/" + name, lines);
}

inline std::string Fingerprint(const std::string& root) {
  std::vector<std::string> lines;
  AddFingerprint(root, "", &lines);
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A link inside that leads outside it: outside/kept.txt.
inline std::string OutsideFile(const std::string& root) { return root + ".outside/kept.txt"; }

// A small tree at root with every kind of entry a folder holds: files of a few lengths and
// modes, nested and empty subfolders, a read-only subfolder, links (inside, outside, dangling),
// a FIFO, a socket made as a node, and names with a line feed, bytes that are not UTF-8, a
// leading "-" and 255 bytes. Its times are set last, to the nanosecond.
inline void MakeSampleTree(const std::string& root) {
  const std::string outside = root + ".outside";
  mkdir(outside.c_str(), 0700);
  test_files::WriteWholeFile(OutsideFile(root), "not part of the tree");
  const std::vector<std::string> folders = {"", "/sub", "/sub/deeper", "/empty", "/read-only", "/odd\nname \xE9\xFF"};
  for (const std::string& folder : folders) mkdir((root + folder).c_str(), 0755);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/a.txt", "alpha\n"},
      {"/empty-file", ""},
      {"/-leading-dash", "dash"},
      {"/" + std::string(255, 'n'), "long name"},
      {"/sub/b.bin", std::string(300000, '\x07') + "end"},
      {"/sub/deeper/c", "deep"},
      {"/read-only/r", "inside a read-only folder"},
      {"/odd\nname \xE9\xFF/x\ny", "hostile"},
  };
  for (const auto& [name, content] : files) test_files::WriteWholeFile(root + name, content);
  chmod((root + "/sub/b.bin").c_str(), 0640);
  chmod((root + "/a.txt").c_str(), 0444);
  symlink("../a.txt", (root + "/sub/inside-link").c_str());
  symlink(OutsideFile(root).c_str(), (root + "/outside-link").c_str());
  symlink("gone", (root + "/dangling").c_str());
  mkfifo((root + "/fifo").c_str(), 0620);
  mknod((root + "/socket").c_str(), S_IFSOCK | 0600, 0);
  time_t stamp = 981173106;
  for (const auto& [name, content] : files) SetTimes(root + name, stamp++, 123456789);
  for (const char* name : {"/sub/inside-link", "/outside-link", "/dangling", "/fifo", "/socket"}) {
    SetTimes(root + name, stamp++, 5);
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) SetTimes(root + *folder, stamp++, 9);
  chmod((root + "/read-only").c_str(), 0555);
}

// Names of VOK's hidden items in a directory.
inline std::vector<std::string> HiddenOfVok(const std::string& directory) {
  std::vector<std::string> found;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::string(entry->d_name).rfind(".vok-partial-", 0) == 0) found.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return found;
}

struct ChildOptions {
  bool ownMounts = false;  // a mount namespace of its own: mounts made in it vanish with it
  bool asNobody = false;   // as user and group 65534 (when the test runs as root)
};

// Runs body in a child process and returns what it returned; false when the child could not
// be set up as asked. prepare runs first, in the child's own mounts but still as the test's
// user (root, when the child is to be nobody).
inline bool InChild(const ChildOptions& options, const std::function<bool()>& body,
                    const std::function<bool()>& prepare = {}) {
  const pid_t child = fork();
  if (child == 0) {
    if (options.ownMounts && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
      _exit(2);
    }
    if (prepare && !prepare()) _exit(2);
    if (options.asNobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);
    }
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Everything under root handed to "nobody", so that a child run as nobody may work there.
inline void GiveToNobody(const std::string& root) {
  lchown(root.c_str(), 65534, 65534);
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    lchown(it->path().c_str(), 65534, 65534);
  }
}

}  // namespace file_trees
