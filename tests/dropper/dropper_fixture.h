// SPDX-License-Identifier: GPL-3.0-or-later
// A private tree per test (config, runtime, recover and source folders) and the processes the
// tests run on it: vok, the bar and an X server.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace dropper_test {

inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
  QDeadlineTimer deadline(milliseconds);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  return true;
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(content);
}

// Sets a variable of this process for one scope, so VOK's own code run here reads the tree.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value) : name_(name) { qputenv(name, value.toLocal8Bit()); }
  ~ScopedEnv() { qunsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

// Paths end without "/" except bin, the recover directory as VOK.INI names it.
struct Tree {
  QTemporaryDir dir{QDir::tempPath() + "/vok-dropper-test-XXXXXX"};
  QString root = dir.path();
  QString config = root + "/config";
  QString runtime = root + "/run";
  QString bin = root + "/bin/";
  QString src = root + "/src";

  Tree() {
    for (const QString& path : {config, runtime, bin, src}) QDir().mkpath(path);
    // The runtime and recover directories are private, as VOK asks of them.
    for (const QString& path : {runtime, bin}) {
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
  }

  QString Ini() const { return config + "/vok/VOK.INI"; }
  void Configure() const { WriteFile(Ini(), "[VOK]\nSafeDelete=1\nWarnDelete=1\nVOKDirectory=" + bin.toUtf8() + "\n"); }
  QString Source(const QString& name) const {
    QString path = src + "/" + name;
    WriteFile(path, name.toUtf8());
    return path;
  }
  QStringList BinNames() const { return QDir(bin).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }

  // The test's own environment with the tree's folders and no display.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* gone : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"}) env.remove(gone);
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("HOME", root);
    return env;
  }
};

struct Finished {
  int exitCode = -1;  // -1: it did not end by itself in time and was killed
  QString out;
  QString err;
};

inline Finished RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                    const QString& workingDirectory = QString(), int milliseconds = 30000) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(workingDirectory);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  Finished finished;
  if (!process.waitForFinished(milliseconds)) {
    process.kill();
    process.waitForFinished();
  } else if (process.exitStatus() == QProcess::NormalExit) {
    finished.exitCode = process.exitCode();
  }
  finished.out = QString::fromUtf8(process.readAllStandardOutput());
  finished.err = QString::fromUtf8(process.readAllStandardError());
  return finished;
}

// `cmake --install` of this build into prefix, one component after the other (vok, the Qt half
// gui, and the bar), as a distribution would put them in their packages; the files they put
// there, from their manifests.
inline QStringList InstallInto(const QString& prefix, const QProcessEnvironment& env, QString* output) {
  QStringList manifest;
  output->clear();
  for (const QString component : {"vok", "gui", "dropper"}) {
    Finished install = RunProgram("cmake", {"--install", VOK_BUILD_DIR, "--prefix", prefix, "--component", component}, env);
    *output += install.out + install.err;
    if (install.exitCode != 0) return QStringList();
    const QString manifestPath = QString(VOK_BUILD_DIR) + "/install_manifest_" + component + ".txt";
    manifest += QString::fromUtf8(ReadFile(manifestPath)).split('\n', Qt::SkipEmptyParts);
    QFile::remove(manifestPath);
  }
  return manifest;
}

// A program left running, whose standard output is read line by line; ended when it goes.
class Watched {
 public:
  ~Watched() { Stop(); }

  bool Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.start(program, arguments);
    return process_.waitForStarted(10000);
  }

  // Waits for a line equal to text among those not yet taken; takes the lines up to it.
  bool WaitForLine(const QString& text, int milliseconds = 15000) {
    QDeadlineTimer deadline(milliseconds);
    for (;;) {
      while (process_.canReadLine()) {
        QString line = QString::fromUtf8(process_.readLine()).chopped(1);
        seen_.append(line);
        if (line == text) return true;
      }
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(50);
    }
  }

  bool Running() const { return process_.state() == QProcess::Running; }
  QString Seen() const { return seen_.join('\n'); }
  QString Errors() { return err_ += QString::fromUtf8(process_.readAllStandardError()); }

  // Ends it as a session would, with SIGTERM; kills it if that is not enough.
  int Stop() {
    if (process_.state() == QProcess::NotRunning) return process_.exitCode();
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished();
      return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
  QStringList seen_;
  QString err_;
};

// Xvfb on a display number it picks itself.
class XServer {
 public:
  bool Start() {
    server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
    if (!server_.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(20000);
    while (!server_.canReadLine()) {
      if (deadline.hasExpired() || server_.state() == QProcess::NotRunning) return false;
      server_.waitForReadyRead(100);
    }
    display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
    return true;
  }
  ~XServer() {
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished();
  }
  QString Display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

// Client ids from bottom to top, as the window manager stacks them.
inline QStringList Stacking(const QProcessEnvironment& env) {
  const QString out = RunProgram("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}, env).out;
  QStringList ids;
  for (const auto& match : QRegularExpression("0x[0-9a-f]+").globalMatch(out)) ids.append(match.captured(0));
  return ids;
}

// Numbers as xwininfo prints them and as xprop does may differ in leading zeros.
inline qsizetype IndexOfId(const QStringList& ids, const QString& id) {
  for (qsizetype i = 0; i < ids.size(); ++i) {
    if (ids[i].toULongLong(nullptr, 16) == id.toULongLong(nullptr, 16)) return i;
  }
  return -1;
}

}  // namespace dropper_test
