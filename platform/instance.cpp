// SPDX-License-Identifier: GPL-3.0-or-later
// The instance lock (shared by every run) and the window lock (held by the one window run),
// both flocks on files of the runtime directory.
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host_link.h"
#include "platform/lock_wait.h"
#include "platform/posix_io.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"

namespace {

int instanceFd = -1;

constexpr const char* kForwardSocket = "window.socket";
constexpr std::string_view kForwardRequest = "COME FORWARD";

// The listening socket this run made, known by its identity so that only it is ever removed.
struct Listener {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};
Listener listener;

bool ForwardAddress(sockaddr_un* address, std::string* path) {
  const std::string directory = RuntimeDirectory();
  if (directory.empty()) return false;
  *path = directory + kForwardSocket;
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (path->size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path->c_str(), path->size() + 1);
  return true;
}

int DatagramSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Somebody is bound behind the socket at address: another window run listens there.
bool SomebodyListens(const sockaddr_un& address) {
  const int probe = DatagramSocket();
  if (probe < 0) return true;  // cannot tell: leave it be
  const int result = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  const int error = errno;
  ::close(probe);
  return result == 0 || error != ECONNREFUSED;
}

bool Bind(int fd, const sockaddr_un& address) {
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

int Lock(int fd, int operation) {
  return RetryOnInterrupt([&] { return ::flock(fd, operation); });
}

int OpenLockFile(const std::string& name) {
  const std::string directory = RuntimeDirectory();
  if (directory.empty()) return -1;
  const std::string path = directory + name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) std::fprintf(stderr, "%s\n", FormatText(Translate(kFmtLockNotOpened), path.c_str(), std::strerror(errno)).c_str());
  return fd;
}

}  // namespace

bool HoldInstanceLock() {
  if (instanceFd >= 0) return true;
  const int fd = OpenLockFile("instance.lock");
  if (fd < 0) return false;
  // Waits only while a window run holds it exclusively, which is the instant of its claim
  // (unless that run was stopped then: the wait says so).
  if (WaitForLock(fd, LOCK_SH, "instance.lock") != 0) {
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

int ListenForForwardRequests() {
  sockaddr_un address{};
  std::string path;
  if (!ForwardAddress(&address, &path)) return -1;
  const int fd = DatagramSocket();
  if (fd < 0) return -1;
  bool bound = Bind(fd, address);
  if (!bound && errno == EADDRINUSE) {
    // A socket nobody holds was left by a window run that ended without removing it.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && !SomebodyListens(address) &&
        ::unlink(path.c_str()) == 0) {
      bound = Bind(fd, address);
    }
  }
  struct stat st {};
  if (!bound || ::lstat(path.c_str(), &st) != 0) {
    ::close(fd);
    return -1;
  }
  listener = Listener{path, st.st_dev, st.st_ino};
  return fd;
}

bool IsForwardRequest(const char* datagram, long length) {
  return datagram != nullptr && length >= 0 && std::string_view(datagram, static_cast<std::size_t>(length)) == kForwardRequest;
}

void StopListeningForForwardRequests(int fd) {
  if (fd < 0) return;
  struct stat st {};
  if (!listener.path.empty() && ::lstat(listener.path.c_str(), &st) == 0 && st.st_dev == listener.device &&
      st.st_ino == listener.inode) {
    ::unlink(listener.path.c_str());
  }
  listener = Listener{};
  ::close(fd);
}

bool AskOpenWindowForward() {
  sockaddr_un address{};
  std::string path;
  if (!ForwardAddress(&address, &path)) return false;
  const int fd = DatagramSocket();
  if (fd < 0) return false;
  const ssize_t sent = ::sendto(fd, kForwardRequest.data(), kForwardRequest.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  ::close(fd);
  return sent == static_cast<ssize_t>(kForwardRequest.size());
}
