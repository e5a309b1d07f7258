// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into vok by the fault tests: a read of a file whose path holds "read-fault" fails
// with EIO once the first part of the file has been read, as a failing disk or network source
// does part-way through a copy.
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);

bool FailsPastStart(int fd) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strstr(target, "read-fault") != nullptr && lseek(fd, 0, SEEK_CUR) > 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static ReadCall real = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
  if (FailsPastStart(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, size);
}
