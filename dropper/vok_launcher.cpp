// Starting vok from the bar, detached and without a shell, with each file its own argument.
#include "dropper/vok_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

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
// would read here as "//server/x", which is "/server/x", another file altogether.
QString LocalPathOf(const QUrl& url) {
  if (!url.isLocalFile()) return QString();
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 &&
      host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
    return QString();
  QUrl local = url;
  local.setHost(QString());
  return local.toLocalFile();
}

}  // namespace

QString FindVok(const QString& besideDirectory) {
  QString beside = QDir(besideDirectory).filePath(QString::fromLatin1(kVokProgram));
  if (!besideDirectory.isEmpty() && IsExecutableFile(beside)) return beside;
  return QStandardPaths::findExecutable(QString::fromLatin1(kVokProgram));
}

QStringList DropArguments(const QList<QUrl>& urls, QStringList* refused) {
  QStringList arguments;
  for (const QUrl& url : urls) {
    QString path = LocalPathOf(url);
    if (path.isEmpty()) {
      refused->append(url.toDisplayString());
      continue;
    }
    arguments.append(path);
  }
  // A file named "setup" in the root folder, dropped alone, would be read as the word that asks
  // for the fill state and never be dropped; spelled through "/./" it names the same file.
  if (arguments.size() == 1 && arguments[0].compare(QLatin1String(kSetupWord), Qt::CaseInsensitive) == 0)
    arguments[0].insert(1, QStringLiteral("./"));
  return arguments;
}

bool StartVok(const QStringList& arguments, QString* error) {
  QString program = FindVok(QCoreApplication::applicationDirPath());
  if (program.isEmpty()) {
    *error = QStringLiteral("vok was not found beside vok-dropper or on PATH.");
    return false;
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // vok asks its questions on the terminal when its input is one; started from the bar, the
  // user is looking at the screen, not at whatever terminal started the bar.
  process.setStandardInputFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    *error = QStringLiteral("Cannot start %1: %2").arg(program, process.errorString());
    return false;
  }
  return true;
}
