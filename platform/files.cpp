// SPDX-License-Identifier: GPL-3.0-or-later
// DOS-like file services over POSIX: the read-only test, existence, delete, and the directory
// handles every command of the store works through.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/paths.h"

namespace {

// The supplementary groups are read once: they do not change while VOK runs.
const std::vector<gid_t>& Groups() {
  static const std::vector<gid_t> groups = [] {
    int count = ::getgroups(0, nullptr);
    std::vector<gid_t> list(count > 0 ? static_cast<std::size_t>(count) : 0);
    count = count > 0 ? ::getgroups(count, list.data()) : 0;
    list.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return list;
  }();
  return groups;
}

// The effective ids are read once: VOK never changes them.
uid_t EffectiveUser() {
  static const uid_t user = ::geteuid();
  return user;
}

gid_t EffectiveGroup() {
  static const gid_t group = ::getegid();
  return group;
}

// Whether the running user is in group, as the kernel decides which permission class applies.
bool InGroup(gid_t group) {
  if (EffectiveGroup() == group) return true;
  for (gid_t g : Groups()) {
    if (g == group) return true;
  }
  return false;
}

// The write bit of the one class (owner, group or other) that applies to the running user.
// Root is not special: the bits decide, so a 0444 file is read-only for everyone.
bool WriteBitClear(const struct stat& info) {
  if (EffectiveUser() == info.st_uid) return (info.st_mode & S_IWUSR) == 0;
  if (InGroup(info.st_gid)) return (info.st_mode & S_IWGRP) == 0;
  return (info.st_mode & S_IWOTH) == 0;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

EntryFacts FactsOf(int result, const struct stat& info) {
  EntryFacts facts;
  if (result != 0) {
    facts.unknown = errno != ENOENT && errno != ENOTDIR;
    return facts;
  }
  facts.kind = KindOf(info.st_mode);
  facts.readOnly = facts.kind != EntryKind::Link && WriteBitClear(info);
  facts.ownedByUser = info.st_uid == EffectiveUser();
  facts.ownedByRoot = info.st_uid == 0;
  facts.othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  facts.mode = info.st_mode & 07777;
  facts.device = info.st_dev;
  facts.inode = info.st_ino;
  facts.size = info.st_size;
  facts.modifiedSeconds = info.st_mtim.tv_sec;
  facts.changedSeconds = info.st_ctim.tv_sec;
  facts.changedNanoseconds = info.st_ctim.tv_nsec;
  return facts;
}

EntryFacts StatAt(DirHandle directory, const std::string& name, int flags) {
  struct stat info {};
  if (directory == kNoDirectory || name.empty()) {
    errno = ENOENT;
    return FactsOf(-1, info);
  }
  return FactsOf(::fstatat(directory, name.c_str(), &info, flags), info);
}

DirHandle OpenDirectoryWith(const std::string& path, int extraFlags) {
  if (path.empty()) return kNoDirectory;
  // O_DIRECTORY refuses a file, FIFO or device without opening it for data.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | extraFlags);
  return fd >= 0 ? fd : kNoDirectory;
}

}  // namespace

bool ModeIsReadOnlyForUser(unsigned mode, unsigned owner, unsigned group) {
  struct stat info {};
  info.st_mode = mode;
  info.st_uid = owner;
  info.st_gid = group;
  return WriteBitClear(info);
}

bool ReadFileAttributes(const std::string& path, bool* readOnly) {
  struct stat info;
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return false;
  *readOnly = !S_ISLNK(info.st_mode) && WriteBitClear(info);
  return true;
}

bool ReadableAt(DirHandle directory, const std::string& name) {
  return directory != kNoDirectory && !name.empty() && ::faccessat(directory, name.c_str(), R_OK, AT_EACCESS) == 0;
}

bool OpenFileDelete(const std::string& path) {
  bool readOnly = false;
  if (!ReadFileAttributes(path, &readOnly) || readOnly) return false;
  return ::unlink(path.c_str()) == 0;
}

bool MakePrivateDirectory(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0700) == 0; }

bool MakePrivateDirectories(const std::string& directory) {
  if (directory.empty()) return false;
  struct stat st {};
  if (::stat(directory.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
    if (::mkdir(directory.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DirHandle OpenDirectory(const std::string& path) { return OpenDirectoryWith(path, 0); }

DirHandle OpenDirectoryNoFollow(const std::string& path) {
  // O_NOFOLLOW looks at the last step only, and "dir/" would make the kernel follow a link at
  // that step, so the trailing "/" goes first.
  return OpenDirectoryWith(WithoutTrailingSlashes(path), O_NOFOLLOW);
}

void CloseDirectory(DirHandle directory) {
  if (directory != kNoDirectory) ::close(directory);
}

namespace {

// Only root or the user may rename or replace what the directory holds: a sticky directory
// (/tmp) lets nobody touch what is not theirs.
bool OnlyOwnersMayChange(const EntryFacts& directory) {
  return (directory.ownedByUser || directory.ownedByRoot) && (!directory.othersMayWrite || (directory.mode & 01000) != 0);
}

bool OthersMayChange(const std::string& directory) {
  const EntryFacts facts = FollowedPathFacts(directory);
  if (facts.kind == EntryKind::None && !facts.unknown) return false;  // not there yet
  return !OnlyOwnersMayChange(facts);
}

std::string RealPathOf(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string real = resolved;
  std::free(resolved);
  return real;
}

}  // namespace

std::string DirectoryOthersMayChangeAbove(const std::string& path) {
  std::vector<std::string> spellings = {RealPathOf(path), WithoutTrailingSlashes(path)};
  if (spellings[0] == spellings[1]) spellings.pop_back();  // no link on the way: one walk
  for (const std::string& spelling : spellings) {
    for (std::size_t slash = spelling.rfind('/'); slash != std::string::npos && slash > 0;
         slash = spelling.rfind('/', slash - 1)) {
      const std::string above = spelling.substr(0, slash);
      if (OthersMayChange(above)) return above;
    }
    if (!spelling.empty() && spelling.front() == '/' && OthersMayChange("/")) return "/";
  }
  return std::string();
}

bool CloseToOthers(DirHandle directory) {
  struct stat info {};
  return directory != kNoDirectory && ::fstat(directory, &info) == 0 && ::fchmod(directory, info.st_mode & 07700) == 0;
}

DirHandle DuplicateDirectory(DirHandle directory) {
  if (directory == kNoDirectory) return kNoDirectory;
  const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
  return copy >= 0 ? copy : kNoDirectory;
}

EntryFacts EntryFactsAt(DirHandle directory, const std::string& name) {
  return StatAt(directory, name, AT_SYMLINK_NOFOLLOW);
}

EntryFacts FollowedFactsAt(DirHandle directory, const std::string& name) { return StatAt(directory, name, 0); }

EntryFacts DirectoryFacts(DirHandle directory) { return OpenFileFacts(directory); }

EntryFacts OpenFileFacts(int fd) {
  struct stat info {};
  if (fd < 0) {
    errno = ENOENT;
    return FactsOf(-1, info);
  }
  return FactsOf(::fstat(fd, &info), info);
}

EntryFacts PathFacts(const std::string& path) { return StatAt(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW); }

EntryFacts FollowedPathFacts(const std::string& path) { return StatAt(AT_FDCWD, path, 0); }

bool SameInode(const EntryFacts& a, const EntryFacts& b) {
  return a.kind != EntryKind::None && b.kind != EntryKind::None && a.device == b.device && a.inode == b.inode;
}

bool SameUnchangedInode(const EntryFacts& a, const EntryFacts& b) {
  return SameInode(a, b) && a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
}

bool RenameAt(DirHandle fromDirectory, const std::string& fromName, DirHandle toDirectory, const std::string& toName) {
  if (fromDirectory == kNoDirectory || toDirectory == kNoDirectory || fromName.empty() || toName.empty()) return false;
  return ::renameat(fromDirectory, fromName.c_str(), toDirectory, toName.c_str()) == 0;
}

RenameResult RenameNoReplaceAt(DirHandle fromDirectory, const std::string& fromName, DirHandle toDirectory,
                               const std::string& toName) {
  if (fromDirectory == kNoDirectory || toDirectory == kNoDirectory || fromName.empty() || toName.empty()) {
    return RenameResult::Failed;
  }
  int result = ::renameat2(fromDirectory, fromName.c_str(), toDirectory, toName.c_str(), RENAME_NOREPLACE);
  // A file system without the flag: looked at first, which leaves only an instant in which an
  // empty folder made at the destination could be replaced.
  if (result != 0 && errno == EINVAL && EntryFactsAt(toDirectory, toName).kind == EntryKind::None) {
    result = ::renameat(fromDirectory, fromName.c_str(), toDirectory, toName.c_str());
  }
  if (result == 0) return RenameResult::Renamed;
  if (errno == EXDEV) return RenameResult::CrossDevice;
  if (errno == EEXIST || errno == ENOTEMPTY || errno == EINVAL) return RenameResult::Taken;
  return RenameResult::Failed;
}

bool DeleteFileAt(DirHandle directory, const std::string& name) {
  const EntryFacts facts = EntryFactsAt(directory, name);
  if (facts.kind == EntryKind::None || facts.kind == EntryKind::Directory || facts.readOnly) return false;
  return ::unlinkat(directory, name.c_str(), 0) == 0;
}

bool RemoveFileAt(DirHandle directory, const std::string& name) {
  if (directory == kNoDirectory || name.empty()) return false;
  return ::unlinkat(directory, name.c_str(), 0) == 0;
}

std::vector<DirectoryEntry> ListEntriesAt(DirHandle directory) {
  std::vector<DirectoryEntry> entries;
  if (directory == kNoDirectory) return entries;
  // A copy of the handle, since closedir closes what it was given; read from the start.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return entries;
  }
  while (struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since readdir saw it
      isDirectory = S_ISDIR(info.st_mode);
    }
    entries.push_back({name, isDirectory});
  }
  ::closedir(dir);
  return entries;
}

namespace {

// One level of the walk: the folder open at fd (taken over, and closed), on the device of the top.
std::uint64_t SpaceInFolder(int fd, dev_t device) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return 0;
  }
  std::uint64_t space = 0;
  while (struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_dev != device) continue;
    space += static_cast<std::uint64_t>(info.st_blocks) * 512;
    if (!S_ISDIR(info.st_mode)) continue;
    const int below = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (below >= 0) space += SpaceInFolder(below, device);
  }
  ::closedir(dir);
  return space;
}

}  // namespace

std::uint64_t SpaceTakenAt(DirHandle directory, const std::string& name) {
  struct stat info {};
  if (directory == kNoDirectory || ::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  const std::uint64_t itself = static_cast<std::uint64_t>(info.st_blocks) * 512;
  if (!S_ISDIR(info.st_mode)) return itself;
  const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd >= 0 ? itself + SpaceInFolder(fd, info.st_dev) : itself;
}
