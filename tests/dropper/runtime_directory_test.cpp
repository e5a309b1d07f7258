// SPDX-License-Identifier: GPL-3.0-or-later
// The runtime directory with XDG_RUNTIME_DIR unset: when /tmp/vok-UID is taken, vok and the bar
// still meet, in the cache, as processes of a user of their own.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "dropper_fixture.h"
#include "tests/support/root_powers.h"

using dropper_test::Finished;
using dropper_test::RunProgram;
using dropper_test::Tree;
using dropper_test::WaitUntil;
using dropper_test::Watched;

namespace {

constexpr uid_t kSquatter = 65534;

// As root the runs are those of a user nobody else has (so /tmp/vok-UID is this test's alone)
// and the squatter is another; otherwise they are our own runs and only what we can put at
// /tmp/vok-UID ourselves is tried.
class Victim {
 public:
  Victim() {
    if (::getuid() != 0) {
      uid_ = ::getuid();
      return;
    }
    for (uid_ = 61000 + static_cast<uid_t>(::getpid() % 3000);; ++uid_) {
      if (::getpwuid(uid_) == nullptr && !QFileInfo::exists(TmpPlace()) && !QFileInfo(TmpPlace()).isSymLink()) break;
    }
  }
  bool CanHaveASquatter() const { return ::getuid() == 0; }
  uid_t Uid() const { return uid_; }
  QString TmpPlace() const { return QStringLiteral("/tmp/vok-%1").arg(uid_); }

  // The program run as this user.
  QStringList Command(const QString& program, const QStringList& arguments) const { return As(uid_, program, arguments); }
  static QStringList As(uid_t uid, const QString& program, const QStringList& arguments) {
    if (::getuid() == uid) return QStringList{program} + arguments;
    const QString id = QString::number(uid);
    return QStringList{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", program} + arguments;
  }

 private:
  uid_t uid_;
};

Finished RunCommand(const QStringList& command, const QProcessEnvironment& env, const QString& cwd = QString()) {
  return RunProgram(command[0], command.mid(1), env, cwd);
}

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode : 0;
}

uid_t OwnerOf(const QString& path) {
  struct stat st {};
  return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

struct Taken {
  const char* what;
  bool needsSquatter;
  // Puts something at /tmp/vok-UID; runs as the squatter or as the victim, never as root.
  std::function<QStringList(const Victim&, const Tree&)> take;
  // XDG_CACHE_HOME for the runs (empty: unset) and where the runtime directory must then be.
  QString cacheHome;
  QString expectedUnder;  // relative to the tree's root
};

class RuntimeDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Configure();
    if (::getuid() == 0) {
      if (!test_powers::CanActAsOtherUsers()) GTEST_SKIP() << test_powers::kNoPowersOverOthers;
      ASSERT_EQ(RunProgram("chown", {"-R", QStringLiteral("%1:%1").arg(victim_.Uid()), tree_.root}, {}).exitCode, 0);
    }
  }
  void TearDown() override { ClearTmpPlace(); }

  // Only what this test put there is removed: as an ordinary user /tmp/vok-UID may be our own
  // session's.
  void ClearTmpPlace() {
    if (!placed_) return;
    if (!QFile::remove(victim_.TmpPlace())) QDir(victim_.TmpPlace()).removeRecursively();
    if (victim_.CanHaveASquatter()) QDir(QStringLiteral("/tmp/runtime-%1").arg(victim_.Uid())).removeRecursively();
    placed_ = false;
  }
  bool Take(const QStringList& command) {
    if (QFileInfo::exists(victim_.TmpPlace()) || QFileInfo(victim_.TmpPlace()).isSymLink()) return false;
    placed_ = RunCommand(command, Environment("")).exitCode == 0;
    return placed_;
  }
  // A file to drop, the victim's own: one of root's would be read-only to it.
  QString Source(const QString& name) const {
    const QString path = tree_.Source(name);
    if (::getuid() == 0 && ::chown(path.toLocal8Bit().constData(), victim_.Uid(), victim_.Uid()) != 0) return QString();
    return path;
  }

  QProcessEnvironment Environment(const QString& cacheHome) const {
    QProcessEnvironment env = tree_.Environment();
    env.remove("XDG_RUNTIME_DIR");
    env.remove("XDG_CACHE_HOME");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    if (!cacheHome.isEmpty()) env.insert("XDG_CACHE_HOME", cacheHome);
    return env;
  }

  Tree tree_;
  Victim victim_;
  bool placed_ = false;
};

TEST_F(RuntimeDirectoryTest, WhenSomeoneElseHoldsTheTmpPlaceVokAndTheBarMeetInTheCache) {
  const Taken cases[] = {
      {"a private directory of another user", true,
       [](const Victim& v, const Tree&) { return Victim::As(kSquatter, "mkdir", {"-m", "0700", v.TmpPlace()}); },
       "", "/.cache/vok/run"},
      {"a plain file of another user", true,
       [](const Victim& v, const Tree&) { return Victim::As(kSquatter, "touch", {v.TmpPlace()}); },
       "relative/cache", "/.cache/vok/run"},
      {"a link of another user to a private directory of ours", true,
       [](const Victim& v, const Tree& t) { return Victim::As(kSquatter, "ln", {"-s", t.root, v.TmpPlace()}); },
       "", "/.cache/vok/run"},
      {"our own directory, open to everyone", false,
       [](const Victim& v, const Tree&) { return v.Command("mkdir", {"-m", "0777", v.TmpPlace()}); },
       "@/deeper/cache", "/deeper/cache/vok/run"},
      {"our own plain file", false, [](const Victim& v, const Tree&) { return v.Command("touch", {v.TmpPlace()}); }, "",
       "/.cache/vok/run"},
  };
  for (const Taken& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTmpPlace();
    if (c.needsSquatter && !victim_.CanHaveASquatter()) {
      std::printf("skipped: %s (a second user needs root)\n", c.what);
      continue;
    }
    if (!Take(c.take(victim_, tree_))) {
      std::printf("skipped: %s (%s is in use)\n", c.what, qPrintable(victim_.TmpPlace()));
      continue;
    }
    QString cacheHome = c.cacheHome;
    cacheHome.replace('@', tree_.root);
    const QProcessEnvironment env = Environment(cacheHome);
    const mode_t takenMode = ModeOf(victim_.TmpPlace());
    const uid_t takenOwner = OwnerOf(victim_.TmpPlace());

    QProcessEnvironment barEnv = env;
    barEnv.insert("QT_QPA_PLATFORM", "offscreen");
    const QStringList barCommand = victim_.Command(VOK_DROPPER, {});
    Watched bar;
    ASSERT_TRUE(bar.Start(barCommand[0], barCommand.mid(1), barEnv));
    ASSERT_TRUE(bar.WaitForLine("VOK - 1 (empty)")) << bar.Seen().toStdString() << bar.Errors().toStdString();

    Finished drop = RunCommand(victim_.Command(VOK_BINARY, {Source("kept.txt")}), env, tree_.src);
    EXPECT_EQ(drop.exitCode, 0);
    EXPECT_EQ(drop.err, "");
    EXPECT_TRUE(bar.WaitForLine("VOK - 2 (1 to 4 files)")) << bar.Seen().toStdString() << bar.Errors().toStdString();
    QFile::remove(tree_.bin + "kept.txt");

    const QString run = tree_.root + c.expectedUnder;
    EXPECT_TRUE(S_ISDIR(ModeOf(run)));
    EXPECT_EQ(ModeOf(run) & 07777, 0700u);
    EXPECT_EQ(OwnerOf(run), victim_.Uid());
    EXPECT_TRUE(QFileInfo::exists(run + "/bar/Dropper"));
    EXPECT_TRUE(QFileInfo::exists(run + "/instance.lock"));
    // What the other user put there is left as it was.
    EXPECT_EQ(ModeOf(victim_.TmpPlace()), takenMode);
    EXPECT_EQ(OwnerOf(victim_.TmpPlace()), takenOwner);
    EXPECT_EQ(bar.Stop(), 0);
    EXPECT_FALSE(QFileInfo::exists(run + "/bar/Dropper"));
    QDir(tree_.root + "/.cache").removeRecursively();
    QDir(tree_.root + "/deeper").removeRecursively();
  }
}

// The lock a window run holds must be in the place the others look: a second window is refused.
TEST_F(RuntimeDirectoryTest, AWindowRunHoldsTheInstanceLockInTheCacheAndASecondOneIsRefused) {
  if (!victim_.CanHaveASquatter()) GTEST_SKIP() << "a second user needs root";
  const QProcessEnvironment env = Environment("");
  ASSERT_TRUE(Take(Victim::As(kSquatter, "mkdir", {"-m", "0700", victim_.TmpPlace()})));
  QProcessEnvironment windowEnv = env;
  windowEnv.insert("QT_QPA_PLATFORM", "offscreen");

  const QStringList first = victim_.Command(VOK_BINARY, {});
  Watched window;
  ASSERT_TRUE(window.Start(first[0], first.mid(1), windowEnv));
  const QString lock = tree_.root + "/.cache/vok/run/instance.lock";
  // flock(1) would create a missing lock file as root, where the run could not open it.
  ASSERT_TRUE(WaitUntil([&] {
    return QFileInfo::exists(lock) && RunProgram("flock", {"-n", "-x", lock, "true"}, env).exitCode == 1;
  }, 20000))
      << window.Errors().toStdString();

  // Without a display its refusal is a line on standard error, not a box that waits.
  Finished second = RunCommand(victim_.Command(VOK_BINARY, {}), env);
  EXPECT_TRUE(second.err.contains("VOK already running.")) << second.err.toStdString();
  window.Stop();
}

// With both places refused, each is named once; a drop still works, and the bar cannot start.
TEST_F(RuntimeDirectoryTest, WhenTheCachePlaceIsNotPrivateEitherBothAreNamedAndTheBarEnds) {
  if (!Take(victim_.Command("mkdir", {"-m", "0777", victim_.TmpPlace()})))
    GTEST_SKIP() << victim_.TmpPlace().toStdString() << " is in use";
  const QString run = tree_.root + "/cache/vok/run";
  ASSERT_EQ(RunCommand(victim_.Command("mkdir", {"-p", "-m", "0755", run}), Environment("")).exitCode, 0);
  const QProcessEnvironment env = Environment(tree_.root + "/cache");

  Finished drop = RunCommand(victim_.Command(VOK_BINARY, {Source("kept.txt")}), env, tree_.src);
  EXPECT_EQ(drop.exitCode, 0);
  EXPECT_TRUE(QFileInfo::exists(tree_.bin + "kept.txt"));
  const QStringList lines = drop.err.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << drop.err.toStdString();
  EXPECT_TRUE(lines[0].contains(victim_.TmpPlace())) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(run)) << lines[1].toStdString();

  QProcessEnvironment barEnv = env;
  barEnv.insert("QT_QPA_PLATFORM", "offscreen");
  Finished bar = RunCommand(victim_.Command(VOK_DROPPER, {}), barEnv);
  EXPECT_EQ(bar.exitCode, 1);
  EXPECT_TRUE(bar.err.contains("no usable runtime directory")) << bar.err.toStdString();
  EXPECT_EQ(ModeOf(run) & 07777, 0755u);
}

}  // namespace
