// Hidden names, VOK's mark and the clean-up of unfinished copies.
#include "platform/partial_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kPartialPrefix = ".vok-partial-";
constexpr std::size_t kPartialPrefixLength = 13;
constexpr const char* kMarkName = "user.vok.partial";
// A partial file not written to for this long belongs to no copy that is still going on.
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

bool ProcessIsGone(long pid) {
  // Whoever looks at a directory is not copying into it at that moment, so a copy marked with
  // this process's own id is a leftover of an earlier process that had the same id.
  if (pid == static_cast<long>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string PartialNameFor(const std::string& destinationName) {
  if (destinationName.empty()) return std::string();
  const std::string tail = "-" + std::to_string(::getpid());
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

PartialState PartialStateAt(DirHandle directory, const std::string& name) {
  if (directory == kNoDirectory || !HasPartialForm(name)) return PartialState::NotPartial;
  const int file = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return PartialState::NotPartial;
  struct stat info {};
  const long pid = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? MarkedProcess(file) : -1;
  ::close(file);
  if (pid < 0) return PartialState::NotPartial;
  const bool untouched = static_cast<std::int64_t>(std::time(nullptr)) - info.st_mtim.tv_sec > kStaleSeconds;
  return untouched || ProcessIsGone(pid) ? PartialState::Stale : PartialState::Live;
}

void SetAsidePartialFiles(DirHandle directory, std::vector<std::string>* names) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < names->size(); ++i) {
    const std::string& name = (*names)[i];
    const PartialState state = PartialStateAt(directory, name);
    if (state == PartialState::Stale) ::unlinkat(directory, name.c_str(), 0);
    if (state != PartialState::NotPartial) continue;
    if (kept != i) (*names)[kept] = std::move((*names)[i]);
    ++kept;
  }
  names->resize(kept);
}
