// Installing into a fresh prefix: exactly the files that belong there, the installed programs
// working from it, a real launcher client using the desktop entry, and uninstalling again.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>
#include <QMap>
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
    "lib/vok/vok-gui.so",
    "share/applications/vok-dropper.desktop",
    "share/applications/vok.desktop",
    "share/icons/hicolor/32x32/apps/vok.png",
    "share/icons/hicolor/48x48/apps/vok.png",
    "share/icons/hicolor/64x64/apps/vok.png",
    "share/icons/hicolor/scalable/apps/vok.svg",
    "share/man/man1/vok-dropper.1",
    "share/man/man1/vok.1",
    "share/vok/autostart/vok-dropper.desktop",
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
    // Under a component of its own name the manifest goes beside, not over, the one that
    // `make uninstall` reads.
    Finished install = RunProgram("cmake", {"--install", VOK_BUILD_DIR, "--prefix", prefix_, "--component", "Unspecified"},
                           tree_.Environment());
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    const QString manifestPath = QString(VOK_BUILD_DIR) + "/install_manifest_Unspecified.txt";
    manifest_ = QString::fromUtf8(ReadFile(manifestPath)).split('\n', Qt::SkipEmptyParts);
    QFile::remove(manifestPath);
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

  Finished page = RunProgram("groff", {"-t", "-man", "-ww", "-z", prefix_ + "/share/man/man1/vok.1"}, tree_.Environment());
  EXPECT_EQ(page.exitCode, 0);
  EXPECT_EQ(page.err, "") << "the man page has faults";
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

TEST_F(InstallTest, MakeUninstallRemovesWhatWasInstalledAndNothingElse) {
  const QString mine = prefix_ + "/share/applications/someone-else.desktop";
  dropper_test::WriteFile(mine, "[Desktop Entry]\n");
  // make uninstall reads install_manifest.txt of the build folder it is given.
  const QString build = tree_.root + "/build";
  dropper_test::WriteFile(build + "/install_manifest.txt", manifest_.join('\n').toUtf8());
  Finished uninstall = RunProgram("make", {"-s", "-C", VOK_SOURCE_DIR, "uninstall", "BUILD=" + build}, tree_.Environment());
  ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err.toStdString();
  EXPECT_EQ(FilesUnder(prefix_), QStringList{"share/applications/someone-else.desktop"});
}

}  // namespace
