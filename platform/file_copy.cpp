// The steps of a copy across file systems, over POSIX descriptors; the partial file's name.
#include "platform/file_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"

namespace {

constexpr const char* kPartialPrefix = ".vok-partial-";
constexpr std::size_t kPartialPrefixLength = 13;
constexpr std::size_t kNameLimit = NAME_MAX;
// A partial file not written to for this long belongs to no copy that is still going on.
constexpr std::int64_t kStaleSeconds = 10 * 60;

// The directory part of path, "/" included, or "" for a bare name.
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// ".vok-partial-<name>-<pid>" beside destination, the name cut so the whole still fits a
// directory entry; "" when destination names no file.
std::string PartialPathFor(const std::string& destination) {
  std::string directory = DirectoryOf(destination);
  std::string name = destination.substr(directory.size());
  if (name.empty()) return std::string();
  std::string tail = "-" + std::to_string(getpid());
  std::size_t room = kNameLimit - kPartialPrefixLength - tail.size();
  if (name.size() > room) name.resize(room);
  return directory + kPartialPrefix + name + tail;
}

// A copy cut short by a file-size limit must fail its write and clean up, not be killed with
// its partial file left behind.
void IgnoreFileSizeSignal() {
  static bool done = false;
  if (!done) {
    signal(SIGXFSZ, SIG_IGN);
    done = true;
  }
}

// Runs make(path) at the partial path; a leftover of a dead process that had our process id
// is removed and the make tried once more.
template <typename Make>
bool MakeAtPartialPath(const std::string& destination, std::string* partialPath, Make make) {
  std::string path = PartialPathFor(destination);
  if (path.empty()) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (make(path)) {
      *partialPath = path;
      return true;
    }
    if (errno != EEXIST || unlink(path.c_str()) != 0) return false;
  }
  return false;
}

void FlushDirectoryOf(const std::string& path) {
  std::string directory = DirectoryOf(path);
  int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool IsSymbolicLink(const std::string& path) {
  struct stat info;
  return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool ReadLinkTarget(const std::string& path, std::string* target) {
  char buffer[PATH_MAX];
  ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
  target->assign(buffer, static_cast<std::size_t>(length));
  return true;
}

FileHandle OpenFileForReading(const std::string& path) {
  if (path.empty()) return kNoFileHandle;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kNoFileHandle;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return kNoFileHandle;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

bool TakeFileStamp(FileHandle file, FileStamp* stamp) {
  struct stat info;
  if (fstat(file, &info) != 0) return false;
  stamp->modifiedSeconds = info.st_mtim.tv_sec;
  stamp->modifiedNanoseconds = info.st_mtim.tv_nsec;
  stamp->accessedSeconds = info.st_atim.tv_sec;
  stamp->accessedNanoseconds = info.st_atim.tv_nsec;
  stamp->permissions = info.st_mode & 0777;
  return true;
}

bool DestinationRefused(const std::string& destination) {
  struct stat info;
  if (destination.empty() || lstat(destination.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return true;
  bool readOnly = false;
  return ReadFileAttributes(destination, &readOnly) && readOnly;
}

FileHandle CreatePartialFile(const std::string& destination, std::string* partialPath) {
  if (DestinationRefused(destination)) return kNoFileHandle;
  IgnoreFileSizeSignal();
  int fd = kNoFileHandle;
  auto create = [&fd](const std::string& path) {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0;
  };
  return MakeAtPartialPath(destination, partialPath, create) ? fd : kNoFileHandle;
}

bool CreatePartialLink(const std::string& destination, const std::string& target, std::string* partialPath) {
  if (DestinationRefused(destination)) return false;
  auto make = [&target](const std::string& path) { return symlink(target.c_str(), path.c_str()) == 0; };
  return MakeAtPartialPath(destination, partialPath, make);
}

long ReadFileChunk(FileHandle file, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = read(file, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

long WriteFileChunk(FileHandle file, const char* buffer, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    ssize_t n = write(file, buffer + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  return written == 0 && size > 0 ? -1 : static_cast<long>(written);
}

bool GiveFileStamp(FileHandle file, const FileStamp& stamp) {
  bool modeGiven = fchmod(file, static_cast<mode_t>(stamp.permissions & 0777)) == 0;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(stamp.accessedSeconds);
  times[0].tv_nsec = stamp.accessedNanoseconds;
  times[1].tv_sec = static_cast<time_t>(stamp.modifiedSeconds);
  times[1].tv_nsec = stamp.modifiedNanoseconds;
  bool timesGiven = futimens(file, times) == 0;
  return modeGiven && timesGiven;
}

bool FlushFile(FileHandle file) { return fsync(file) == 0; }

bool CloseFile(FileHandle file) {
  // On Linux the descriptor is released even when close reports EINTR; it must not be retried.
  return close(file) == 0 || errno == EINTR;
}

bool CommitPartialFile(const std::string& partialPath, const std::string& destination) {
  if (rename(partialPath.c_str(), destination.c_str()) != 0) return false;
  FlushDirectoryOf(destination);
  return true;
}

void DiscardPartialFile(const std::string& partialPath) {
  if (!partialPath.empty()) unlink(partialPath.c_str());
}

bool IsPartialFileName(const std::string& name) {
  if (name.compare(0, kPartialPrefixLength, kPartialPrefix) != 0) return false;
  std::size_t dash = name.rfind('-');
  if (dash == std::string::npos || dash <= kPartialPrefixLength || dash + 1 == name.size()) return false;
  for (std::size_t i = dash + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

bool IsStalePartialFile(const std::string& name, std::int64_t modifiedSeconds, std::int64_t now) {
  if (now - modifiedSeconds > kStaleSeconds) return true;
  const std::string digits = name.substr(name.rfind('-') + 1);
  if (digits.size() > 9) return true;  // more than any process id
  pid_t pid = static_cast<pid_t>(std::stol(digits));
  // Whoever lists a directory is not copying into it at that moment, so a partial file with
  // this process's own id is a leftover of an earlier process that had the same id.
  if (pid <= 0 || pid == getpid()) return true;
  return kill(pid, 0) != 0 && errno == ESRCH;
}
