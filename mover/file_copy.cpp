// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a copy across file systems, over POSIX descriptors relative to directory handles.
#include "mover/file_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "mover/partial_files.h"
#include "platform/posix_io.h"

namespace {

// Gives the unnamed file open at fd the name in directory: through /proc, which any user may
// do, else by descriptor, which needs a privilege. False when the name is taken or neither way works.
bool LinkUnnamedFile(int fd, DirHandle directory, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0;
}

// A hidden name of VOK's for the copy, made once; a leftover of a dead process that had our
// process id is removed and the name made once more.
template <typename Make>
bool MakeAtHiddenName(DirHandle directory, const std::string& name, Make make) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (make()) return true;
    if (errno != EEXIST || PartialStateAt(directory, name) != PartialState::Stale) return false;
    ::unlinkat(directory, name.c_str(), 0);
  }
  return false;
}

}  // namespace

void IgnoreFileSizeSignal() {
  static bool done = false;
  if (!done) {
    ::signal(SIGXFSZ, SIG_IGN);
    done = true;
  }
}

bool ReadLinkAt(DirHandle directory, const std::string& name, std::string* target) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
  target->assign(buffer, static_cast<std::size_t>(length));
  return true;
}

FileHandle OpenFileForReadingAt(DirHandle directory, const std::string& name) {
  if (directory == kNoDirectory || name.empty()) return kNoFileHandle;
  const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kNoFileHandle;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kNoFileHandle;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

bool TakeFileStamp(FileHandle file, FileStamp* stamp) {
  struct stat info;
  if (::fstat(file, &info) != 0) return false;
  stamp->modifiedSeconds = info.st_mtim.tv_sec;
  stamp->modifiedNanoseconds = info.st_mtim.tv_nsec;
  stamp->accessedSeconds = info.st_atim.tv_sec;
  stamp->accessedNanoseconds = info.st_atim.tv_nsec;
  stamp->permissions = info.st_mode & 0777;
  return true;
}

bool RefusesCreate(const EntryFacts& destination) {
  return destination.kind == EntryKind::Directory || destination.readOnly;
}

bool DestinationRefusedAt(DirHandle directory, const std::string& name) {
  return RefusesCreate(EntryFactsAt(directory, name));
}

bool CreatePartialFile(DirHandle directory, const std::string& destinationName, PartialFile* partial) {
  *partial = PartialFile{};
  if (directory == kNoDirectory || DestinationRefusedAt(directory, destinationName)) return false;
  IgnoreFileSizeSignal();
  partial->directory = directory;
  partial->file = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (partial->file >= 0) {
    // Marked now, while it may still be written to: the mark is what proves a hidden name
    // VOK's, should the copy need one at the end.
    MarkAsPartial(partial->file);
    return true;
  }
  // No unnamed files here: the copy is written under its hidden, marked name instead.
  const std::string hidden = PartialNameFor(destinationName);
  if (hidden.empty()) return false;
  auto create = [&] {
    partial->file = ::openat(directory, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return partial->file >= 0;
  };
  if (!MakeAtHiddenName(directory, hidden, create)) return false;
  partial->hiddenName = hidden;
  MarkAsPartial(partial->file);
  return true;
}

bool CommitPartialFile(PartialFile* partial, const std::string& destinationName, unsigned permissions) {
  if (partial->file == kNoFileHandle || destinationName.empty()) return false;
  if (partial->hiddenName.empty()) {
    // A free name takes the copy at once; a taken one is replaced through a hidden name, which
    // carries the mark so that even that instant leaves nothing mistakable behind.
    if (!LinkUnnamedFile(partial->file, partial->directory, destinationName)) {
      if (errno != EEXIST) return false;
      const std::string hidden = PartialNameFor(destinationName);
      auto link = [&] { return LinkUnnamedFile(partial->file, partial->directory, hidden); };
      if (hidden.empty() || !MakeAtHiddenName(partial->directory, hidden, link)) return false;
      partial->hiddenName = hidden;
    }
  }
  if (!partial->hiddenName.empty()) {
    if (::renameat(partial->directory, partial->hiddenName.c_str(), partial->directory, destinationName.c_str()) != 0) {
      return false;
    }
    partial->hiddenName.clear();
  }
  // The mode comes last: a read-only mode would forbid taking the mark off, and until now the
  // copy is only more private than its source, never less.
  UnmarkPartial(partial->file);
  ::fchmod(partial->file, static_cast<mode_t>(permissions & 0777));
  FlushDirectory(partial->directory);
  CloseFile(partial->file);
  partial->file = kNoFileHandle;
  return true;
}

void DiscardPartialFile(PartialFile* partial) {
  if (partial->file != kNoFileHandle) CloseFile(partial->file);
  if (!partial->hiddenName.empty()) ::unlinkat(partial->directory, partial->hiddenName.c_str(), 0);
  *partial = PartialFile{};
}

bool PlaceLinkAt(DirHandle directory, const std::string& destinationName, const std::string& target) {
  if (directory == kNoDirectory || DestinationRefusedAt(directory, destinationName)) return false;
  if (::symlinkat(target.c_str(), directory, destinationName.c_str()) == 0) {
    FlushDirectory(directory);
    return true;
  }
  if (errno != EEXIST) return false;
  const std::string hidden = PartialNameFor(destinationName);
  auto make = [&] { return ::symlinkat(target.c_str(), directory, hidden.c_str()) == 0; };
  if (hidden.empty() || !MakeAtHiddenName(directory, hidden, make)) return false;
  if (::renameat(directory, hidden.c_str(), directory, destinationName.c_str()) != 0) {
    ::unlinkat(directory, hidden.c_str(), 0);
    return false;
  }
  FlushDirectory(directory);
  return true;
}

CopyResult CopyFileData(FileHandle from, FileHandle to, bool (*eachChunk)(void* context, std::uint64_t written),
                        void* context) {
  static std::array<char, kCopyChunkSize> buffer;  // VOK has one thread; the buffer is not on the stack
  std::uint64_t written = 0;
  for (;;) {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(from, buffer.data(), buffer.size()); });
    if (got < 0) return CopyResult::kReadFailed;
    if (got == 0) return CopyResult::kComplete;
    if (!WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return CopyResult::kWriteFailed;
    written += static_cast<std::uint64_t>(got);
    if (eachChunk != nullptr && !eachChunk(context, written)) return CopyResult::kStopped;
  }
}

bool GiveFileTimes(FileHandle file, const FileStamp& stamp) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(stamp.accessedSeconds);
  times[0].tv_nsec = stamp.accessedNanoseconds;
  times[1].tv_sec = static_cast<time_t>(stamp.modifiedSeconds);
  times[1].tv_nsec = stamp.modifiedNanoseconds;
  return ::futimens(file, times) == 0;
}

bool FlushFile(FileHandle file) { return ::fsync(file) == 0; }

bool CloseFile(FileHandle file) {
  // On Linux the descriptor is released even when close reports EINTR; it must not be retried.
  return ::close(file) == 0 || errno == EINTR;
}
