// SPDX-License-Identifier: GPL-3.0-or-later
// Installing into a fresh prefix: exactly the files that belong there, each passing its own
// format's checker, the installed programs working from it, a real launcher client using the
// desktop entry; and `make uninstall` taking away what was installed, staged or not.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>
#include <QMap>
#include <QStandardPaths>
#include <memory>

#include "dropper_fixture.h"

using dropper_test::Finished;
using dropper_test::ReadFile;
using dropper_test::RunProgram;
using dropper_test::Tree;
using dropper_test::WaitUntil;
using dropper_test::Watched;

namespace {

const QStringList kInstalled = {
    "bin/vok",
    "bin/vok-dropper",
    "lib/systemd/user/vok-dropper.service",
    "lib/vok/vok-gui.so",
    "share/applications/vok-dropper.desktop",
    "share/applications/vok.desktop",
    "share/bash-completion/completions/vok",
    "share/fish/vendor_completions.d/vok.fish",
    "share/icons/hicolor/32x32/apps/vok.png",
    "share/icons/hicolor/48x48/apps/vok.png",
    "share/icons/hicolor/64x64/apps/vok.png",
    "share/icons/hicolor/scalable/apps/vok.svg",
    "share/locale/de/LC_MESSAGES/vok.mo",
    "share/man/de/man1/vok-dropper.1",
    "share/man/de/man1/vok.1",
    "share/man/man1/vok-dropper.1",
    "share/man/man1/vok.1",
    "share/metainfo/io.github.vok.vok.metainfo.xml",
    "share/vok/autostart/vok-dropper.desktop",
    "share/zsh/site-functions/_vok",
};

QStringList FilesUnder(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QDir(root).relativeFilePath(it.next()));
  files.sort();
  return files;
}

// The keys of a desktop entry's main group, read as launchers read them (no list splitting).
QMap<QString, QString> DesktopEntry(const QString& path) {
  QMap<QString, QString> keys;
  bool inMainGroup = false;
  for (const QString& line : QString::fromUtf8(ReadFile(path)).split('\n')) {
    if (line.startsWith('[')) inMainGroup = line == "[Desktop Entry]";
    qsizetype eq = line.indexOf('=');
    if (inMainGroup && eq > 0) keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
  return keys;
}

// One install per test: each test runs in its own process, and installs run one at a time.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = tree_.root + "/prefix";
    QString output;
    manifest_ = dropper_test::InstallInto(prefix_, tree_.Environment(), &output);
    ASSERT_FALSE(manifest_.isEmpty()) << output.toStdString();
    tree_.Configure();
  }

  // The installed programs first on PATH; the build folder nowhere on it.
  QProcessEnvironment InstalledEnvironment() const {
    QProcessEnvironment env = tree_.Environment();
    env.insert("PATH", prefix_ + "/bin:/usr/bin:/bin");
    return env;
  }

  Tree tree_;
  QString prefix_;
  QStringList manifest_;
};

TEST_F(InstallTest, PutsExactlyTheProgramsTheModuleTheEntryTheIconsAndTheManPage) {
  EXPECT_EQ(FilesUnder(prefix_), kInstalled);
  QStringList recorded;
  for (const QString& path : manifest_) recorded.append(QDir(prefix_).relativeFilePath(path));
  recorded.sort();
  EXPECT_EQ(recorded, kInstalled);

  for (int size : {32, 48, 64}) {
    QImage icon(QString("%1/share/icons/hicolor/%2x%2/apps/vok.png").arg(prefix_).arg(size));
    EXPECT_EQ(icon.size(), QSize(size, size)) << size;
  }
  const QMap<QString, QString> entry = DesktopEntry(prefix_ + "/share/applications/vok.desktop");
  EXPECT_EQ(entry.value("Exec"), "vok %F");
  EXPECT_EQ(entry.value("Icon"), "vok");
  EXPECT_EQ(entry.value("Type"), "Application");
  EXPECT_FALSE(entry.value("Comment").isEmpty());
}

// A warning is a fault: the man page checkers must say nothing, and appstreamcli's --strict
// fails on any warning.
TEST_F(InstallTest, TheManPageAndTheAppStreamDataPassTheirCheckersWithoutAWarning) {
  struct Check {
    QString program;
    QStringList arguments;
    bool silent;
  };
  const QString page = prefix_ + "/share/man/man1/vok.1";
  const Check kChecks[] = {
      {"groff", {"-t", "-man", "-ww", "-z", page}, true},
      {"mandoc", {"-Tlint", page}, true},
      // The installed tree as a whole, so the desktop entry the data names must be there too.
      {"appstreamcli", {"validate-tree", "--no-net", "--strict", prefix_}, false},
  };
  QStringList missing;
  for (const Check& check : kChecks) {
    SCOPED_TRACE(check.program.toStdString());
    if (QStandardPaths::findExecutable(check.program).isEmpty()) {
      missing.append(check.program);
      continue;
    }
    Finished run = RunProgram(check.program, check.arguments, tree_.Environment());
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    if (check.silent) {
      EXPECT_EQ(run.out + run.err, "");
    }
  }
  if (!missing.isEmpty()) GTEST_SKIP() << "not installed here (scripts/deps test installs them): " << missing.join(", ").toStdString();
}

TEST_F(InstallTest, TheInstalledBarAndVokWorkFromThePrefixAndVokLoadsTheInstalledModule) {
  QProcessEnvironment env = InstalledEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  Watched bar;
  ASSERT_TRUE(bar.Start(prefix_ + "/bin/vok-dropper", {}, env));
  ASSERT_TRUE(bar.WaitForLine("VOK - 1 (empty)")) << bar.Seen().toStdString() << bar.Errors().toStdString();

  QProcessEnvironment dropEnv = InstalledEnvironment();
  Finished drop = RunProgram(prefix_ + "/bin/vok", {tree_.Source("a.txt"), tree_.Source("b.txt")}, dropEnv, tree_.src);
  ASSERT_EQ(drop.exitCode, 0) << drop.err.toStdString();
  EXPECT_TRUE(bar.WaitForLine("VOK - 2 (1 to 4 files)")) << bar.Seen().toStdString();

  // A window run needs the module: it must come from the prefix, not from the build.
  Watched window;
  ASSERT_TRUE(window.Start(prefix_ + "/bin/vok", {}, env));
  const QString maps = QString("/proc/%1/maps").arg(window.Pid());
  const QString module = QFileInfo(prefix_ + "/lib/vok/vok-gui.so").canonicalFilePath();
  EXPECT_TRUE(WaitUntil([&] { return QString::fromUtf8(ReadFile(maps)).contains(module); }, 20000))
      << window.Errors().toStdString();
  EXPECT_FALSE(QString::fromUtf8(ReadFile(maps)).contains(VOK_GUI_MODULE));
  window.Stop();
}

// The installed vok finds the installed catalogue beside bin/, and the installed entries carry
// the translations of their names.
TEST_F(InstallTest, TheInstalledProgramsAndEntriesSpeakTheInstalledLanguage) {
  QProcessEnvironment env = InstalledEnvironment();
  env.insert("LC_ALL", "C.UTF-8");
  env.insert("LANGUAGE", "de");
  Finished help = RunProgram(prefix_ + "/bin/vok", {"--help"}, env);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Aufruf: vok [OPTION]... [DATEI]...\n")) << help.out.toStdString();
  EXPECT_EQ(DesktopEntry(prefix_ + "/share/applications/vok.desktop").value("GenericName[de]"), "Papierkorb");
  EXPECT_EQ(DesktopEntry(prefix_ + "/share/applications/vok-dropper.desktop").value("Name[de]"), "VOK-Leiste");
  EXPECT_TRUE(QString::fromUtf8(ReadFile(prefix_ + "/share/metainfo/io.github.vok.vok.metainfo.xml"))
                  .contains("<summary xml:lang=\"de\">Abgelegte Dateien wiederherstellbar aufbewahren oder löschen</summary>"));
}

TEST_F(InstallTest, GioLaunchOfTheEntryWithThreeFilesMovesAndRecordsEachOfThem) {
  const QStringList names = {"first.txt", "with space.txt", "third.txt"};
  QStringList paths;
  for (const QString& name : names) paths.append(tree_.Source(name));
  Finished launch =
      RunProgram("gio", QStringList{"launch", prefix_ + "/share/applications/vok.desktop"} + paths, InstalledEnvironment(), tree_.src);
  ASSERT_EQ(launch.exitCode, 0) << launch.err.toStdString();

  QStringList expected = names;
  expected.sort();
  EXPECT_TRUE(WaitUntil([&] { return tree_.BinNames() == expected; }, 20000)) << tree_.BinNames().join('|').toStdString();
  for (const QString& name : names) {
    EXPECT_TRUE(WaitUntil([&] { return QString::fromUtf8(ReadFile(tree_.Ini())).contains(name + "=" + tree_.src + "/"); }))
        << name.toStdString() << " is not recorded in\n"
        << ReadFile(tree_.Ini()).toStdString();
  }
}

// Installs as `make install` does (scripts/install over the built tree, optionally staged
// under DESTDIR) and removes as `make uninstall` does. Removing is given a build folder that
// holds no build, as after `make clean`: it must need nothing from the build tree.
class RecordedInstallTest : public ::testing::Test {
 protected:
  Finished Install(const QString& prefix, const QString& destdir = QString()) {
    QProcessEnvironment env = tree_.Environment();
    env.remove("DESTDIR");
    if (!destdir.isEmpty()) env.insert("DESTDIR", destdir);
    return RunProgram(QString(VOK_SOURCE_DIR) + "/scripts/install", {VOK_BUILD_DIR, prefix}, env, QString(), 120000);
  }
  Finished Uninstall(const QString& prefix, const QString& destdir = QString()) {
    return RunProgram("make",
                      {"-s", "-C", VOK_SOURCE_DIR, "uninstall", "BUILD=" + tree_.root + "/cleaned",
                       "PREFIX=" + prefix, "DESTDIR=" + destdir},
                      tree_.Environment());
  }
  // Every entry under the tree, folders marked with a trailing "/", so that a folder left
  // behind or taken away shows as plainly as a file.
  QStringList Entries() const {
    QStringList entries;
    QDirIterator it(tree_.root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QFileInfo info = it.fileInfo();
      entries.append(QDir(tree_.root).relativeFilePath(path) + (info.isDir() && !info.isSymLink() ? "/" : ""));
    }
    entries.sort();
    return entries;
  }

  Tree tree_;
};

// Three installs: into a prefix that exists and already holds someone else's files and an empty
// folder the install uses too; twice into a prefix whose parent does not exist yet; and the
// first prefix again, staged into a DESTDIR that does not exist yet. Each uninstall, in another
// order, puts the tree back exactly as it was before that install.
TEST_F(RecordedInstallTest, EachInstallIsRemovedAloneAndTheTreeIsLeftAsItWas) {
  const QString usr = tree_.root + "/usr";
  const QString opt = tree_.root + "/opt/vok";
  const QString stage = tree_.root + "/stage";
  dropper_test::WriteFile(usr + "/share/applications/someone-else.desktop", "[Desktop Entry]\n");
  ASSERT_TRUE(QDir().mkpath(usr + "/share/icons/hicolor"));
  const QStringList before = Entries();

  Finished install = Install(usr);
  ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
  const QStringList withUsr = Entries();
  for (int time = 1; time <= 2; ++time) {
    install = Install(opt);
    ASSERT_EQ(install.exitCode, 0) << "install " << time << " into opt: " << install.err.toStdString();
  }
  const QStringList withOpt = Entries();
  install = Install(usr, stage);
  ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();

  QStringList staged = kInstalled;
  staged.append("share/vok/installed");
  staged.sort();
  EXPECT_EQ(FilesUnder(stage + usr), staged);

  struct Step {
    const char* what;
    QString prefix, destdir;
    const QStringList& left;
  };
  const Step kSteps[] = {
      {"the staged install, from the stage alone", usr, stage, withOpt},
      {"the install into opt, twice over, and the folders it made", opt, "", withUsr},
      {"the install into usr, and nothing that was there before it", usr, "", before},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    Finished uninstall = Uninstall(step.prefix, step.destdir);
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err.toStdString();
    EXPECT_EQ(Entries(), step.left);
  }
}

// An install cut short between copying a file under its partial name and renaming it over its
// place: uninstalling takes the partial copy and the folders away as well.
TEST_F(RecordedInstallTest, AnInstallCutShortIsTakenAwayWhole) {
  const QStringList before = Entries();
  const QString prefix = tree_.root + "/prefix";
  ASSERT_EQ(Install(prefix).exitCode, 0);
  ASSERT_TRUE(QFile::rename(prefix + "/bin/vok-dropper", prefix + "/bin/vok-dropper.installing"));
  ASSERT_TRUE(QFile::remove(prefix + "/share/man/man1/vok.1"));
  Finished uninstall = Uninstall(prefix);
  ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err.toStdString();
  EXPECT_EQ(Entries(), before);
}

// The record lies in the prefix, where others may have written: a line naming anything outside
// the prefix (or what is not a line of the record at all) stops the uninstall before it removes
// anything. Without a record there is nothing to remove, and it says so.
TEST_F(RecordedInstallTest, AnUntrustworthyOrMissingRecordRemovesNothing) {
  const QString prefix = tree_.root + "/prefix";
  Finished nothing = Uninstall(prefix);
  EXPECT_NE(nothing.exitCode, 0);
  EXPECT_TRUE(nothing.err.contains("nothing is recorded as installed")) << nothing.err.toStdString();

  dropper_test::WriteFile(tree_.root + "/outside", "kept");
  ASSERT_EQ(Install(prefix).exitCode, 0);
  const QString record = prefix + "/share/vok/installed";
  const QByteArray recorded = ReadFile(record);
  ASSERT_TRUE(recorded.contains("file bin/vok\n")) << recorded.toStdString();
  const QStringList installed = Entries();

  const QString kLines[] = {
      "file ../outside",
      "file share/../../outside",
      "file " + tree_.root + "/outside",
      "file ",
      "folder share/..",
      "folder ../../x",
      "rm -rf " + tree_.root,
  };
  for (const QString& line : kLines) {
    SCOPED_TRACE(line.toStdString());
    dropper_test::WriteFile(record, recorded + line.toUtf8() + "\n");
    Finished uninstall = Uninstall(prefix);
    EXPECT_NE(uninstall.exitCode, 0);
    EXPECT_TRUE(uninstall.err.contains("names no installed file")) << uninstall.err.toStdString();
    EXPECT_EQ(Entries(), installed);
  }
}

}  // namespace
