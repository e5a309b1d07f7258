// DOS-like file services over POSIX: the read-only test, existence, delete, rename and the
// directory search of the recover directory.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/file_copy.h"

namespace {

// Whether the running user is in group, as the kernel decides which permission class applies.
bool InGroup(gid_t group) {
  if (getegid() == group) return true;
  int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  }
  return false;
}

// The write bit of the one class (owner, group or other) that applies to the running user.
// Root is not special: the bits decide, so a 0444 file is read-only for everyone.
bool WriteBitClear(const struct stat& info) {
  if (geteuid() == info.st_uid) return (info.st_mode & S_IWUSR) == 0;
  if (InGroup(info.st_gid)) return (info.st_mode & S_IWGRP) == 0;
  return (info.st_mode & S_IWOTH) == 0;
}

}  // namespace

bool ReadFileAttributes(const std::string& path, bool* readOnly) {
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0) return false;
  *readOnly = !S_ISLNK(info.st_mode) && WriteBitClear(info);
  return true;
}

bool OpenFileExist(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // O_NONBLOCK: should the file be swapped for a FIFO after the stat, the open still returns.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  return regular;
}

bool OpenFileDelete(const std::string& path) {
  bool readOnly = false;
  if (!ReadFileAttributes(path, &readOnly) || readOnly) return false;
  return unlink(path.c_str()) == 0;
}

void MakeFileWritable(const std::string& path) {
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return;
  if ((info.st_mode & S_IWUSR) != 0) return;
  chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
}

bool RenamePath(const std::string& oldPath, const std::string& newPath) {
  if (oldPath.empty() || newPath.empty()) return false;
  return rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  if (first == second) return true;
  struct stat a;
  struct stat b;
  if (first.empty() || second.empty()) return false;
  if (lstat(first.c_str(), &a) != 0 || lstat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsNonDirectoryEntry(const std::string& path) {
  struct stat info;
  return !path.empty() && lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::vector<std::string> ListDirectoryFiles(const std::string& directory) {
  std::vector<std::string> names;
  if (directory.empty()) return names;
  // O_DIRECTORY refuses a file, FIFO or device without opening it for data.
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return names;
  }
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  while (struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isDirectory = entry->d_type == DT_DIR;
    bool partial = IsPartialFileName(name);
    struct stat info {};
    bool haveInfo = false;
    if (entry->d_type == DT_UNKNOWN || partial) {
      haveInfo = fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
      if (!haveInfo) continue;  // gone since readdir saw it
      isDirectory = S_ISDIR(info.st_mode);
    }
    if (isDirectory) continue;
    if (partial) {
      if (IsStalePartialFile(name, static_cast<std::int64_t>(info.st_mtim.tv_sec), now)) {
        unlinkat(fd, entry->d_name, 0);
      }
      continue;
    }
    names.push_back(name);
  }
  closedir(dir);
  return names;
}
