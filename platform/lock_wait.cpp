// SPDX-License-Identifier: GPL-3.0-or-later
// A wait for a lock that says, after a second, who it waits for.
#include "platform/lock_wait.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/posix_io.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"

namespace {

constexpr long kSayAfterSeconds = 1;

void Interrupt(int) {}

// A timer that interrupts one blocking call once, after a second; the signal's disposition and
// any timer the process had are put back at its end.
class OneAlarm {
 public:
  OneAlarm() {
    struct sigaction interrupting {};
    interrupting.sa_handler = Interrupt;
    ::sigemptyset(&interrupting.sa_mask);
    interrupting.sa_flags = 0;  // no SA_RESTART: the call returns EINTR
    armed_ = ::sigaction(SIGALRM, &interrupting, &old_) == 0;
    const itimerval once{{0, 0}, {kSayAfterSeconds, 0}};
    armed_ = armed_ && ::setitimer(ITIMER_REAL, &once, &oldTimer_) == 0;
  }
  ~OneAlarm() {
    const itimerval off{{0, 0}, {0, 0}};
    ::setitimer(ITIMER_REAL, armed_ ? &oldTimer_ : &off, nullptr);
    ::sigaction(SIGALRM, &old_, nullptr);
  }
  OneAlarm(const OneAlarm&) = delete;
  OneAlarm& operator=(const OneAlarm&) = delete;
  bool armed() const { return armed_; }

 private:
  struct sigaction old_ {};
  itimerval oldTimer_{};
  bool armed_ = false;
};

std::string CommandOf(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::string LockHolderOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::string();
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after its number.
    std::istringstream fields(line);
    std::string number, kind, advisory, access, device;
    long pid = 0;
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> advisory >> access >> pid >> device) || device != wanted || pid == ::getpid()) continue;
    const std::string command = CommandOf(pid);
    return command.empty() ? std::to_string(pid) : std::to_string(pid) + " (" + command + ")";
  }
  return std::string();
}

int WaitForLock(int fd, int operation, const std::string& what) {
  if (::flock(fd, operation | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK) return -1;
  {
    const OneAlarm alarm;
    if (alarm.armed()) {
      if (::flock(fd, operation) == 0) return 0;
      if (errno != EINTR) return -1;
    }
  }
  const std::string holder = LockHolderOf(fd);
  WriteStandardError((holder.empty() ? FormatText(Translate(kFmtWaitingForLock), what.c_str())
                                     : FormatText(Translate(kFmtWaitingForLockOf), what.c_str(), holder.c_str())) +
                     "\n");
  return RetryOnInterrupt([&] { return ::flock(fd, operation); });
}
