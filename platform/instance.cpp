// SPDX-License-Identifier: GPL-3.0-or-later
// The instance lock (shared by every run) and the window lock (held by the one window run),
// both flocks on files of the runtime directory.
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host_link.h"
#include "platform/posix_io.h"

namespace {

int instanceFd = -1;

int Lock(int fd, int operation) {
  return RetryOnInterrupt([&] { return ::flock(fd, operation); });
}

int OpenLockFile(const std::string& name) {
  const std::string directory = RuntimeDirectory();
  if (directory.empty()) return -1;
  const std::string path = directory + name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) std::fprintf(stderr, "vok: cannot open the lock %s: %s\n", path.c_str(), std::strerror(errno));
  return fd;
}

}  // namespace

bool HoldInstanceLock() {
  if (instanceFd >= 0) return true;
  const int fd = OpenLockFile("instance.lock");
  if (fd < 0) return false;
  // Waits only while a window run holds it exclusively, which is the instant of its claim.
  if (Lock(fd, LOCK_SH) != 0) {
    ::close(fd);
    return false;
  }
  instanceFd = fd;
  return true;
}

bool ClaimWindowRun() {
  // Window runs first meet at the window lock, which only one of them gets; the others never
  // touch the instance lock, so they cannot make the winner see them as running instances.
  // A window lock that cannot be opened (no runtime directory, say) leaves nothing to tell
  // other runs by: the run goes on.
  const int window = OpenLockFile("window.lock");
  if (window < 0 || Lock(window, LOCK_EX | LOCK_NB) != 0) {
    if (window >= 0) ::close(window);
    return window < 0;
  }
  const int instance = instanceFd >= 0 ? instanceFd : OpenLockFile("instance.lock");
  if (instance < 0) return true;  // nothing more to tell runs by; the window lock still stands
  // Exclusive succeeds only while no drop run or terminal command holds it shared. flock
  // drops a lock this process held before it tries the new one, and it is taken back below.
  const bool alone = Lock(instance, LOCK_EX | LOCK_NB) == 0;
  Lock(instance, LOCK_SH);
  if (!alone) {
    ::close(window);
    if (instance != instanceFd) ::close(instance);
    return false;
  }
  instanceFd = instance;  // both locks are kept for the life of the run: the window fd stays open
  return true;
}
