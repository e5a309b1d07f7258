// SPDX-License-Identifier: GPL-3.0-or-later
// Whole writes, interrupted calls and directory flushes over POSIX descriptors.
#include "platform/posix_io.h"

#include <fcntl.h>
#include <unistd.h>

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = RetryOnInterrupt([&] { return ::write(fd, text.data(), text.size()); });
    if (put <= 0) return false;
    // A write may take only part of the text: with 4 of 10 bytes put, the next round offers the
    // remaining 6.
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void FlushDirectory(int directoryFd) {
  if (directoryFd >= 0) ::fsync(directoryFd);
}

void FlushDirectoryAt(const std::string& path) {
  // An empty path, which SplitAtLastSlash gives as the directory of a bare name, means the working
  // directory.
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
