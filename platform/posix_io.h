// SPDX-License-Identifier: GPL-3.0-or-later
// The few POSIX idioms the platform files share: a call retried while a signal interrupts it,
// a whole buffer written, and a directory flushed so that a new or renamed entry is on disk.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

// Calls call() until it does not fail with EINTR; its result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// Writes all of text to fd; false on the first error (a full disk, a closed pipe).
bool WriteAll(int fd, std::string_view text);

// fsync of the directory open at fd, or of the directory at path.
void FlushDirectory(int directoryFd);
void FlushDirectoryAt(const std::string& path);
