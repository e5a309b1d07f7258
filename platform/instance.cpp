// The instance lock: a shared flock held for the life of every run on one file of the runtime
// directory; a window run learns of others by asking for it exclusively without waiting.
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host_link.h"

namespace {

int lockFd = -1;

int LockWithoutSignals(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool HoldInstanceLock() {
  if (lockFd >= 0) return true;
  std::string directory = RuntimeDirectory();
  if (directory.empty()) return false;
  std::string path = directory + "instance.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "vok: cannot open the instance lock %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // Waits only while another run holds it exclusively, which is the instant of its question.
  if (LockWithoutSignals(fd, LOCK_SH) != 0) {
    ::close(fd);
    return false;
  }
  lockFd = fd;
  return true;
}

// Our own shared lock is turned exclusive for a moment: that succeeds only when no other run
// holds the lock. flock drops the old lock before it tries the new one, so the shared lock is
// taken again in either case.
bool AnotherInstanceRuns() {
  if (lockFd < 0) return false;
  bool alone = LockWithoutSignals(lockFd, LOCK_EX | LOCK_NB) == 0;
  LockWithoutSignals(lockFd, LOCK_SH);
  return !alone;
}
