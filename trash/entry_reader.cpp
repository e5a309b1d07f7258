// SPDX-License-Identifier: GPL-3.0-or-later
// Directory entries, small whole-file reads and flushed new files, all relative to handles.
#include "trash/entry_reader.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/posix_io.h"

bool ForEachEntryAt(DirHandle directory, const std::function<void(const char* name, unsigned char type)>& visit) {
  if (directory == kNoDirectory) return false;
  // A handle of its own, since closedir closes what it was given; read from the start.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  while (struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    visit(name, entry->d_type);
  }
  ::closedir(dir);
  return true;
}

SmallFileRead ReadSmallFileAt(DirHandle directory, const std::string& name, std::size_t limit, std::string* text,
                              EntryFacts* facts, int* keep) {
  text->clear();
  // O_NONBLOCK: a FIFO put there opens at once and is refused below, never read.
  const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return SmallFileRead::Missing;
    return errno == ELOOP || errno == ENXIO ? SmallFileRead::NotAFile : SmallFileRead::Failed;
  }
  struct stat status {};
  SmallFileRead result = SmallFileRead::Read;
  if (::fstat(fd, &status) != 0) {
    result = SmallFileRead::Failed;
  } else if (!S_ISREG(status.st_mode)) {
    result = SmallFileRead::NotAFile;
  } else if (static_cast<std::size_t>(status.st_size) > limit) {
    result = SmallFileRead::TooLong;
  }
  if (facts != nullptr) *facts = OpenFileFacts(fd);
  // One read of one byte more than the file's size says both its content and its end; a file
  // that grows meanwhile reads on until it passes the limit.
  if (result == SmallFileRead::Read) text->resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t have = 0;
  while (result == SmallFileRead::Read) {
    if (have == text->size()) text->resize(std::min(text->size() * 2, limit + 1));
    const std::size_t wanted = text->size() - have;
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, text->data() + have, wanted); });
    if (got < 0) result = SmallFileRead::Failed;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
    if (have > limit) result = SmallFileRead::TooLong;
    // A short read that brought the size fstat gave is the end: no second read to learn it.
    if (static_cast<std::size_t>(got) < wanted && have == static_cast<std::size_t>(status.st_size)) break;
  }
  text->resize(result == SmallFileRead::Read ? have : 0);
  if (keep != nullptr && result == SmallFileRead::Read) *keep = fd;
  else ::close(fd);
  return result;
}

bool WriteNewFileAt(DirHandle directory, const std::string& name, const std::string& text, EntryFacts* facts,
                    Flush flush, int* keep) {
  const int fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && (flush == Flush::No || ::fsync(fd) == 0);
  if (ok && facts != nullptr) *facts = OpenFileFacts(fd);
  int error = errno;
  if (ok && keep != nullptr) {
    *keep = fd;
  } else if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlinkat(directory, name.c_str(), 0);
    errno = error;
    return false;
  }
  if (flush == Flush::ToDisk) FlushDirectory(directory);
  return true;
}

std::string UnguessablePrefix(const char* purpose) { return std::string(".vok-") + purpose + "-"; }

std::string UnguessableName(const char* purpose) {
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy to be had: the pid and the clock still make it unique to this run.
    const unsigned long long mix = static_cast<unsigned long long>(::getpid()) * 1000003ULL ^
                                   static_cast<unsigned long long>(::time(nullptr));
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mix >> (8 * i));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string name = UnguessablePrefix(purpose);
  for (unsigned char b : bytes) {
    name.push_back(kHex[b >> 4]);
    name.push_back(kHex[b & 15]);
  }
  return name;
}
