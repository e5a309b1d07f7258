// SPDX-License-Identifier: GPL-3.0-or-later
// Hidden names, VOK's mark and the clean-up of unfinished copies.
#include "mover/partial_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "mover/file_tree.h"

namespace {

constexpr const char* kPartialPrefix = ".vok-partial-";
constexpr std::size_t kPartialPrefixLength = 13;
constexpr const char* kMarkName = "user.vok.partial";
// A partial file not written to for this long belongs to no copy that is still going on (a
// folder's copy touches its folder while it goes on).
constexpr std::int64_t kStaleSeconds = 10 * 60;

bool HasPartialForm(const std::string& name) {
  if (name.compare(0, kPartialPrefixLength, kPartialPrefix) != 0) return false;
  const std::size_t dash = name.rfind('-');
  if (dash == std::string::npos || dash <= kPartialPrefixLength || dash + 1 == name.size()) return false;
  for (std::size_t i = dash + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

// The process id the mark names, or -1 when the file carries no mark of VOK's.
long MarkedProcess(int file) {
  char value[32];
  const ssize_t length = ::fgetxattr(file, kMarkName, value, sizeof value - 1);
  if (length <= 0) return -1;
  value[length] = '\0';
  char* end = nullptr;
  const long pid = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && pid > 0 ? pid : -1;
}

// Acts on the file or folder open at name (act gets the handle and what fstat says of it).
// Files and folders only: a FIFO or device is never opened, and a link carries no mark.
template <typename Act>
bool WithOpenItem(DirHandle directory, const std::string& name, Act act) {
  if (directory == kNoDirectory || name.empty()) return false;
  struct stat info {};
  const auto markable = [&] { return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode); };
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !markable()) return false;
  const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::fstat(fd, &info) == 0 && markable() && act(fd, info);
  ::close(fd);
  return done;
}

bool ProcessIsGone(long pid) {
  // Whoever looks at a directory is not copying into it at that moment, so a copy marked with
  // this process's own id is a leftover of an earlier process that had the same id.
  if (pid == static_cast<long>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string PartialNameFor(const std::string& destinationName, const std::string& tag) {
  if (destinationName.empty()) return std::string();
  const std::string tail = tag + "-" + std::to_string(::getpid());
  std::string name = destinationName;
  const std::size_t room = NAME_MAX - kPartialPrefixLength - tail.size();
  if (name.size() > room) name.resize(room);
  return kPartialPrefix + name + tail;
}

bool MarkAsPartial(int file) {
  const std::string value = std::to_string(::getpid());
  return ::fsetxattr(file, kMarkName, value.data(), value.size(), 0) == 0;
}

void UnmarkPartial(int file) { ::fremovexattr(file, kMarkName); }

bool MarkAsPartialAt(DirHandle directory, const std::string& name) {
  return WithOpenItem(directory, name, [](int fd, const struct stat&) { return MarkAsPartial(fd); });
}

void UnmarkPartialAt(DirHandle directory, const std::string& name) {
  WithOpenItem(directory, name, [](int fd, const struct stat&) {
    UnmarkPartial(fd);
    return true;
  });
}

PartialState PartialStateAt(DirHandle directory, const std::string& name) {
  if (!HasPartialForm(name)) return PartialState::NotPartial;
  long pid = -1;
  std::int64_t modified = 0;
  bool folder = false;
  WithOpenItem(directory, name, [&](int fd, const struct stat& info) {
    pid = MarkedProcess(fd);
    modified = info.st_mtim.tv_sec;
    folder = S_ISDIR(info.st_mode);
    return true;
  });
  if (pid < 0) {
    const long named = std::strtol(name.c_str() + name.rfind('-') + 1, nullptr, 10);
    return folder && ProcessIsGone(named) ? PartialState::Unmarked : PartialState::NotPartial;
  }
  const bool untouched = static_cast<std::int64_t>(std::time(nullptr)) - modified > kStaleSeconds;
  return untouched || ProcessIsGone(pid) ? PartialState::Stale : PartialState::Live;
}

namespace {

bool RemoveStale(DirHandle directory, const std::string& name, PartialState state) {
  if (state == PartialState::Stale) return RemoveTreeAt(directory, name);
  return state == PartialState::Unmarked && ::unlinkat(directory, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

bool RemoveIfStalePartial(DirHandle directory, const std::string& name) {
  return RemoveStale(directory, name, PartialStateAt(directory, name));
}

bool FreeOfStalePartial(DirHandle directory, const std::string& name) {
  return EntryFactsAt(directory, name).kind == EntryKind::None || RemoveIfStalePartial(directory, name);
}

void RemoveStalePartials(DirHandle directory) {
  if (directory == kNoDirectory) return;
  // A handle of its own, read from the start; entries are removed only once read past.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    return;
  }
  while (const struct dirent* entry = ::readdir(dir)) {
    if (HasPartialForm(entry->d_name)) RemoveIfStalePartial(directory, entry->d_name);
  }
  ::closedir(dir);
}

void SetAsidePartialFiles(DirHandle directory, std::vector<DirectoryEntry>* entries) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const DirectoryEntry& entry = (*entries)[i];
    const PartialState state = PartialStateAt(directory, entry.name);
    const bool gone = RemoveStale(directory, entry.name, state);
    if (gone || state == PartialState::Live || state == PartialState::Stale) continue;
    if (kept != i) (*entries)[kept] = std::move((*entries)[i]);
    ++kept;
  }
  entries->resize(kept);
}
