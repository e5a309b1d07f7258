// SPDX-License-Identifier: GPL-3.0-or-later
// Starting vok from the bar, detached and without a shell, with each file its own argument.
#include "dropper/vok_launcher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

#include "dropper/bar_texts.h"
#include "platform/paths.h"
#include "platform/posix_io.h"

namespace {

constexpr char kVokProgram[] = "vok";
// vok reads a command line of exactly this word, in any case, as a request for the fill
// state and nothing else.
constexpr char kSetupWord[] = "/setup";

bool IsExecutableFile(const QString& path) {
  QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// A file URL that names another machine ("file://server/x") is not a local file: its path
// would read here as "/x", another file altogether.
bool IsThisMachine(const QString& host) {
  return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// "." and ".." would make vok record a place it can never recover to, and a relative URL
// ("file:../x") would name a file relative to wherever vok happens to start.
bool IsPlainAbsolutePath(const QByteArray& path) {
  return path.startsWith('/') && !path.contains('\0') && !HasDotSegments(path.toStdString());
}

// The path a file URL of this machine names, decoded to its bytes: QUrl's own decoding would
// turn a byte that is not UTF-8 into U+FFFD and end the path at an escaped NUL.
std::optional<QByteArray> LocalPathOf(const QUrl& url) {
  if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
  if (!url.userInfo().isEmpty() || url.port() != -1 || url.hasQuery() || url.hasFragment()) return std::nullopt;
  if (!IsThisMachine(url.host())) return std::nullopt;
  QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (!IsPlainAbsolutePath(path)) return std::nullopt;
  // A folder's URL may end in "/"; vok names what it keeps by the last part of the path.
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path;
}

void ReportErrno(int fd, int error) { [[maybe_unused]] ssize_t written = ::write(fd, &error, sizeof error); }

// The start of vok in a grandchild that init adopts, so the bar never has to reap it. 0 when
// vok runs, else the errno of what failed. Only async-signal-safe calls follow the fork: the
// bar has threads of its own.
int SpawnDetached(const QByteArray& program, const QByteArrayList& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.constData()));
  for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.constData()));
  argv.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;

  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    pid_t grandchild = ::fork();
    if (grandchild != 0) {
      if (grandchild < 0) ReportErrno(report[1], errno);
      ::_exit(0);
    }
    // Its own session: a Ctrl-C meant for the bar's terminal must not end a drop half way.
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The bar ignores SIGPIPE, and an ignored signal stays ignored across exec.
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &usual, nullptr);
    // vok asks its questions on the terminal when its input is one; started from the bar, the
    // user is looking at the screen, not at whatever terminal started the bar.
    int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    ::execv(argv[0], argv.data());
    ReportErrno(report[1], errno);
    ::_exit(127);
  }
  int error = child < 0 ? errno : 0;
  ::close(report[1]);
  if (child > 0) {
    RetryOnInterrupt([&] { return ::waitpid(child, nullptr, 0); });
    int reported = 0;
    const ssize_t length = RetryOnInterrupt([&] { return ::read(report[0], &reported, sizeof reported); });
    if (length == sizeof reported) error = reported;
  }
  ::close(report[0]);
  return error;
}

}  // namespace

QString FindVok(const QString& besideDirectory) {
  QString beside = QDir(besideDirectory).filePath(QString::fromLatin1(kVokProgram));
  if (!besideDirectory.isEmpty() && IsExecutableFile(beside)) return beside;
  return QStandardPaths::findExecutable(QString::fromLatin1(kVokProgram));
}

QByteArrayList DropArguments(const QList<QUrl>& urls, QStringList* refused) {
  QByteArrayList arguments;
  for (const QUrl& url : urls) {
    std::optional<QByteArray> path = LocalPathOf(url);
    if (!path) {
      refused->append(url.toDisplayString());
      continue;
    }
    arguments.append(*path);
  }
  // A file named "setup" in the root folder, dropped alone, would be read as the word that asks
  // for the fill state and never be dropped; spelled through "/./" it names the same file.
  if (arguments.size() == 1 && arguments[0].compare(kSetupWord, Qt::CaseInsensitive) == 0)
    arguments[0].insert(1, "./");
  return arguments;
}

bool StartVok(const QByteArrayList& arguments, QString* error) {
  QString program = FindVok(QCoreApplication::applicationDirPath());
  if (program.isEmpty()) {
    *error = BarText(kMsgVokNotFound);
    return false;
  }
  int failure = SpawnDetached(QFile::encodeName(program), arguments);
  if (failure != 0) {
    *error = BarFormatted(kFmtCannotStart, QFile::encodeName(program).constData(), std::strerror(failure));
    return false;
  }
  return true;
}
