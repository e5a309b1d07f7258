// SPDX-License-Identifier: GPL-3.0-or-later
// What installing gives the bar: its desktop entry, its autostart entry (off until the user
// copies it into place, then starting the installed bar) and its man page.
#include <signal.h>

#include <gtest/gtest.h>

#include <QDirIterator>

#include "dropper_fixture.h"
#include "platform/host_link.h"

using dropper_test::Finished;
using dropper_test::ReadFile;
using dropper_test::RunProgram;
using dropper_test::Tree;
using dropper_test::WaitUntil;

namespace {

const QString kEntry = "share/applications/vok-dropper.desktop";
const QString kAutostart = "share/vok/autostart/vok-dropper.desktop";

// The processes running that program, found by what their executable is.
QList<pid_t> ProcessesOf(const QString& program) {
  QList<pid_t> found;
  const QString wanted = QFileInfo(program).canonicalFilePath();
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    bool numeric = false;
    const pid_t id = pid.toInt(&numeric);
    if (numeric && QFileInfo("/proc/" + pid + "/exe").symLinkTarget() == wanted) found.append(id);
  }
  return found;
}

class InstallBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = tree_.root + "/prefix";
    QString output;
    manifest_ = dropper_test::InstallInto(prefix_, tree_.Environment(), &output);
    ASSERT_FALSE(manifest_.isEmpty()) << output.toStdString();
    tree_.Configure();
  }

  Tree tree_;
  QString prefix_;
  QStringList manifest_;
};

TEST_F(InstallBarTest, TheEntryAndTheAutostartEntryAreValidAndOnlyTheDesktopsOwnFoldersWouldStartIt) {
  for (const QString& entry : {kEntry, kAutostart}) {
    SCOPED_TRACE(entry.toStdString());
    const QString path = prefix_ + "/" + entry;
    EXPECT_TRUE(manifest_.contains(path));
    Finished valid = RunProgram("desktop-file-validate", {path}, tree_.Environment());
    EXPECT_EQ(valid.exitCode, 0);
    EXPECT_EQ(valid.out + valid.err, "");
    const QByteArray text = ReadFile(path);
    for (const char* line : {"\nExec=vok-dropper\n", "\nIcon=vok\n", "\nType=Application\n", "\nStartupWMClass=Dropper\n"})
      EXPECT_TRUE(text.contains(line)) << line;
    // Off until it is copied: the entry itself never says so, or the copy would stay off too.
    EXPECT_FALSE(text.contains("Hidden=true"));
    EXPECT_FALSE(text.contains("Autostart-enabled=false"));
  }
  // No file lies where a session looks for autostart entries.
  QDirIterator it(prefix_, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = QDir(prefix_).relativeFilePath(it.next());
    if (relative.contains("autostart/")) {
      EXPECT_EQ(relative, kAutostart);
    }
  }
}

TEST_F(InstallBarTest, TheManPageIsCleanForMandocAndGroff) {
  const QString page = prefix_ + "/share/man/man1/vok-dropper.1";
  ASSERT_TRUE(manifest_.contains(page));
  Finished lint = RunProgram("mandoc", {"-Tlint", page}, tree_.Environment());
  EXPECT_EQ(lint.exitCode, 0) << lint.out.toStdString();
  EXPECT_EQ(lint.out + lint.err, "");
  Finished groff = RunProgram("groff", {"-t", "-man", "-ww", "-z", page}, tree_.Environment());
  EXPECT_EQ(groff.exitCode, 0);
  EXPECT_EQ(groff.err, "");
}

// Turned on as the README says, by a copy in the user's autostart folder, the entry starts the
// installed bar, which then hears vok.
TEST_F(InstallBarTest, CopiedIntoTheAutostartFolderTheEntryStartsTheInstalledBar) {
  const QString copy = tree_.config + "/autostart/vok-dropper.desktop";
  QDir().mkpath(QFileInfo(copy).path());
  ASSERT_TRUE(QFile::copy(prefix_ + "/" + kAutostart, copy));
  QProcessEnvironment env = tree_.Environment();
  env.insert("PATH", prefix_ + "/bin:/usr/bin:/bin");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const QString bar = prefix_ + "/bin/vok-dropper";

  Finished launch = RunProgram("gio", {"launch", copy}, env, tree_.src);
  ASSERT_EQ(launch.exitCode, 0) << launch.err.toStdString();
  QList<pid_t> running;
  ASSERT_TRUE(WaitUntil([&] { return !(running = ProcessesOf(bar)).isEmpty(); }, 20000));
  dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree_.runtime);
  HWND found = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (found = FindWindow("Dropper", nullptr)) != nullptr; }, 20000));
  for (pid_t pid : running) ::kill(pid, SIGTERM);
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(bar).isEmpty(); }, 10000));
  EXPECT_FALSE(QFileInfo::exists(tree_.runtime + "/vok/bar/Dropper"));
}

}  // namespace
