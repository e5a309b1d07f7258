// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into vok by the file-system tests: every open with O_TMPFILE is refused as a file
// system without unnamed files refuses it, so that ext4 and tmpfs stand in for those (FAT, many
// FUSE and network file systems) with everything else they keep.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

namespace {

using OpenAtCall = int (*)(int, const char*, int, ...);

int Refused() {
  errno = EOPNOTSUPP;
  return -1;
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int openat(int directory, const char* path, int flags, ...) {
  static OpenAtCall real = reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, "openat"));
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if ((flags & O_TMPFILE) == O_TMPFILE) return Refused();
  return real(directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return openat(directory, path, flags, mode);
}
