// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's socket: binding it safely beside a stale or a live one, and reading fill states.
#include "dropper/bar_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "dropper/bar_texts.h"
#include "platform/host_link.h"

namespace {

constexpr char kPrefix[] = "WM_COMMAND 2124 ";
// One datagram larger than this cannot be a fill state; reading one more byte shows it.
constexpr std::size_t kLongestDatagram = 64;

// Why the system refused, in the user's language as the C library gives it.
const char* ErrnoText() { return std::strerror(errno); }

// The bar folder is made private (0700) and checked as VOK checks the runtime directory:
// a real directory of ours that nobody else can enter, so no other user can stand in for a bar.
QString MakePrivateFolder(const QByteArray& path) {
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    return BarFormatted(kFmtCannotCreateWhy, path.constData(), ErrnoText());
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0)
    return BarFormatted(kFmtCannotUseWhy, path.constData(), ErrnoText());
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return BarFormatted(kFmtNotPrivate, path.constData());
  return QString();
}

bool FillAddress(const QByteArray& path, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (static_cast<std::size_t>(path.size()) >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.constData(), path.size() + 1);
  return true;
}

// True when somebody is bound behind the socket at path; false for a socket nobody holds.
// Any other answer leaves errno set for the caller.
bool SomebodyAnswers(const sockaddr_un& address, bool* known) {
  int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) {
    *known = false;
    return false;
  }
  int result = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  int error = errno;
  ::close(probe);
  errno = error;
  *known = result == 0 || error == ECONNREFUSED;
  return result == 0;
}

}  // namespace

std::optional<int> ParseFillDatagram(const QByteArray& datagram) {
  const QByteArray prefix(kPrefix);
  if (!datagram.startsWith(prefix)) return std::nullopt;
  QByteArray number = datagram.mid(prefix.size());
  // One digit: the low word is the state and the high word is 0, so 1 to 6 is all there is.
  if (number.size() != 1 || number[0] < '1' || number[0] > '6') return std::nullopt;
  return number[0] - '0';
}

BarSocket::BarSocket(QObject* parent) : QObject(parent) {}

BarSocket::~BarSocket() {
  if (fd_ >= 0) {
    // Only the socket this bar bound is removed; a newer bar's socket at the path stays.
    struct stat st {};
    QByteArray path = path_.toLocal8Bit();
    if (::lstat(path.constData(), &st) == 0 && st.st_dev == boundDevice_ && st.st_ino == boundInode_)
      ::unlink(path.constData());
    ::close(fd_);
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

BindResult BarSocket::Fail(const QString& why) {
  why_ = why;
  return BindResult::Failed;
}

BindResult BarSocket::Bind(const QString& className) {
  if (className.isEmpty() || className.contains(QLatin1Char('/')) || className.startsWith(QLatin1Char('.')))
    return Fail(BarFormatted(kFmtNotAWindowClass, className.toUtf8().constData()));
  std::string runtime = RuntimeDirectory();
  if (runtime.empty()) return Fail(BarText(kMsgNoRuntimeDirectory));
  QByteArray folder = QByteArray::fromStdString(runtime) + "bar";
  QString folderProblem = MakePrivateFolder(folder);
  if (!folderProblem.isEmpty()) return Fail(folderProblem);
  QByteArray path = folder + '/' + className.toLocal8Bit();
  path_ = QString::fromLocal8Bit(path);

  // Two bars started at once could each find the other's socket stale and remove it; the
  // lock lets only one of them look at the socket at all.
  QByteArray lockPath = path + ".lock";
  lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return Fail(BarFormatted(kFmtCannotOpenWhy, lockPath.constData(), ErrnoText()));
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return Fail(BarFormatted(kFmtCannotLockWhy, lockPath.constData(), ErrnoText()));
    why_ = BarFormatted(kFmtBarThere, path.constData());
    return BindResult::AnotherBar;
  }
  BindResult result = BindOrReplaceStale(path);
  if (result != BindResult::Bound) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return result;
  }

  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &BarSocket::ReadPending);
  return BindResult::Bound;
}

BindResult BarSocket::BindOrReplaceStale(const QByteArray& path) {
  sockaddr_un address{};
  if (!FillAddress(path, &address)) return Fail(BarFormatted(kFmtSocketPathTooLong, path.constData()));
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return Fail(BarFormatted(kFmtCannotMakeSocket, ErrnoText()));
  auto bindOnce = [&] { return ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0; };

  bool bound = bindOnce();
  if (!bound && errno == EADDRINUSE) {
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && !S_ISSOCK(st.st_mode))
      return Fail(BarFormatted(kFmtInTheWay, path.constData()));
    bool known = false;
    if (SomebodyAnswers(address, &known)) {
      why_ = BarFormatted(kFmtBarThere, path.constData());
      return BindResult::AnotherBar;
    }
    if (!known) return Fail(BarFormatted(kFmtCannotTellInUse, path.constData(), ErrnoText()));
    // Nobody is bound behind it: a bar that crashed left it.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
      return Fail(BarFormatted(kFmtCannotRemoveStale, path.constData(), ErrnoText()));
    bound = bindOnce();
  }
  if (!bound) return Fail(BarFormatted(kFmtCannotBind, path.constData(), ErrnoText()));

  struct stat st {};
  if (::lstat(path.constData(), &st) == 0) {
    boundDevice_ = st.st_dev;
    boundInode_ = st.st_ino;
  }
  return BindResult::Bound;
}

void BarSocket::ReadPending() {
  char buffer[kLongestDatagram + 1];
  for (;;) {
    ssize_t length = ::recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (length < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (static_cast<std::size_t>(length) > kLongestDatagram) continue;
    std::optional<int> state = ParseFillDatagram(QByteArray(buffer, static_cast<qsizetype>(length)));
    if (state) emit FillStateReceived(*state);
  }
}
