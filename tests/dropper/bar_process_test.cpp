// SPDX-License-Identifier: GPL-3.0-or-later
// The bar as a process beside real vok runs: under an X server, without vok, and fed by a drop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include "dropper/bar_window.h"
#include "dropper/vok_launcher.h"
#include "dropper_fixture.h"
#include "platform/host_link.h"

using dropper_test::Finished;
using dropper_test::RunProgram;
using dropper_test::Tree;
using dropper_test::WaitUntil;
using dropper_test::Watched;
using dropper_test::XServer;

namespace {

// The bar prints its state as a line on standard output and shows the same text as its window
// title, so one constant serves both WaitForLine and XShowsBarTitled.
const QString kEmpty = "VOK - 1 (empty)";
const QString kFew = "VOK - 2 (1 to 4 files)";

// The bar's window as the X server lists it: its title and its class.
bool XShowsBarTitled(const QProcessEnvironment& env, const QString& title) {
  // xwininfo lists a window as its quoted title, a colon, then instance and class in parentheses,
  // so only a window of the bar's own class with the whole title matches.
  const QString wanted = "\"" + title + "\": (\"vok-dropper\" \"Dropper\")";
  // The title may change a little after the line is printed, so the window tree is listed afresh
  // on each try; a timeout gives false and leaves the failure to the caller.
  return WaitUntil([&] { return RunProgram("xwininfo", {"-root", "-tree"}, env).out.contains(wanted); }, 10000);
}

TEST(BarProcess, UnderXTheTitleFollowsDropRunsAndSetupRunsAndASecondBarEnds) {
  XServer x;
  ASSERT_TRUE(x.Start()) << "Xvfb did not start";
  Tree tree;
  tree.Configure();
  // Both environments come from the same tree, so vok and the bar meet in one runtime directory;
  // only the bar's copy is given the display.
  QProcessEnvironment vokEnv = tree.Environment();
  QProcessEnvironment xEnv = vokEnv;
  xEnv.insert("DISPLAY", x.Display());
  xEnv.insert("QT_QPA_PLATFORM", "xcb");

  Watched bar;
  ASSERT_TRUE(bar.Start(VOK_DROPPER, {}, xEnv));
  ASSERT_TRUE(bar.WaitForLine(kEmpty)) << "the bar's own /setup gave: " << bar.Seen().toStdString()
                                       << bar.Errors().toStdString();
  EXPECT_TRUE(XShowsBarTitled(xEnv, kEmpty));

  Finished drop = RunProgram(VOK_BINARY, {tree.Source("one.txt"), tree.Source("two words.txt")}, vokEnv, tree.src);
  ASSERT_EQ(drop.exitCode, 0) << drop.err.toStdString();
  EXPECT_EQ(tree.BinNames(), QStringList({"one.txt", "two words.txt"}));
  ASSERT_TRUE(bar.WaitForLine(kFew)) << bar.Seen().toStdString();
  EXPECT_TRUE(XShowsBarTitled(xEnv, kFew));

  // The test deletes the files itself, without vok; the /setup run that follows is what has to
  // bring the bar back to empty.
  for (const QString& name : tree.BinNames()) QFile::remove(tree.bin + name);
  Finished setup = RunProgram(VOK_BINARY, {"/setup"}, vokEnv, tree.src);
  ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();
  ASSERT_TRUE(bar.WaitForLine(kEmpty)) << bar.Seen().toStdString();
  EXPECT_TRUE(XShowsBarTitled(xEnv, kEmpty));

  Finished second = RunProgram(VOK_DROPPER, {}, xEnv, QString(), 20000);
  EXPECT_NE(second.exitCode, 0);
  EXPECT_NE(second.exitCode, -1) << "the second bar did not end by itself";
  EXPECT_TRUE(second.err.contains("a bar is already there")) << second.err.toStdString();
  EXPECT_TRUE(bar.Running());
  // One file in the emptied directory gives state 2 again, but only if the second bar's failed
  // start left the first one reachable.
  ASSERT_EQ(RunProgram(VOK_BINARY, {tree.Source("three.txt")}, vokEnv, tree.src).exitCode, 0);
  EXPECT_TRUE(bar.WaitForLine(kFew)) << "the first bar no longer hears vok: " << bar.Seen().toStdString();

  EXPECT_EQ(bar.Stop(), 0);
  EXPECT_FALSE(QFileInfo::exists(tree.runtime + "/vok/bar/Dropper"));
}

TEST(BarProcess, WithoutAVokToStartItSaysSoAndKeepsShowingWhatItIsSent) {
  struct Case {
    const char* what;
    QByteArray vokBeside;  // empty: none
    const char* said;
  };
  // The second file has the ELF mark and nothing valid after it, so it is found but the kernel
  // refuses to run it. Its literal is split because the E would otherwise be read as part of the
  // hex escape.
  const Case cases[] = {
      {"no vok beside it or on PATH", "", "vok was not found"},
      {"a vok beside it that cannot be executed", "\x7F" "ELF but not really", "Exec format error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    // The bar looks for vok beside its own program, so it is copied to a folder where only the
    // test decides what lies next to it.
    const QString lonely = tree.root + "/lonely/vok-dropper";
    QDir().mkpath(QFileInfo(lonely).path());
    ASSERT_TRUE(QFile::copy(VOK_DROPPER, lonely));
    if (!c.vokBeside.isEmpty()) {
      const QString vok = tree.root + "/lonely/vok";
      dropper_test::WriteFile(vok, c.vokBeside);
      QFile::setPermissions(vok, QFile::permissions(vok) | QFileDevice::ExeOwner);
    }
    QProcessEnvironment env = tree.Environment();
    // PATH is replaced rather than extended, so a vok installed on the machine cannot be found
    // instead.
    env.insert("PATH", tree.root + "/no-such-folder");
    env.insert("QT_QPA_PLATFORM", "offscreen");

    Watched bar;
    ASSERT_TRUE(bar.Start(lonely, {}, env));
    ASSERT_TRUE(WaitUntil([&] { return bar.Errors().contains(c.said); })) << bar.Errors().toStdString();
    ASSERT_TRUE(bar.Running());

    // From here the test process plays vok's part: FindWindow looks under this variable, which
    // must therefore name the tree's runtime directory.
    dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree.runtime);
    HWND found = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (found = FindWindow("Dropper", nullptr)) != nullptr; }));
    EXPECT_TRUE(PostHostMessage(found, WM_COMMAND, 2124, 5));
    EXPECT_TRUE(bar.WaitForLine("VOK - 5 (dropped files are deleted)")) << bar.Seen().toStdString();
    EXPECT_EQ(bar.Stop(), 0);
  }
}

// Started by a launcher that has ended, the bar writes its states into a pipe nobody reads.
TEST(BarProcess, AClosedStandardOutputDoesNotEndTheBar) {
  Tree tree;
  QProcessEnvironment env = tree.Environment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess bar;
  QProcess reader;
  // The pipe is set before either process starts, and the reader has ended before the bar begins.
  // Whatever the bar prints then meets a pipe without a reader, where a write raises SIGPIPE,
  // which by default ends the process.
  bar.setStandardOutputProcess(&reader);
  bar.setProcessEnvironment(env);
  reader.start("true");
  ASSERT_TRUE(reader.waitForFinished());
  bar.start(VOK_DROPPER);
  ASSERT_TRUE(bar.waitForStarted());

  dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree.runtime);
  // The bar's output cannot be read here, so being found is the sign that it is up.
  ASSERT_TRUE(WaitUntil([] { return FindWindow("Dropper", nullptr) != nullptr; }));
  for (int state : {2, 3, 4}) {
    // Looked up anew for each state, so that a bar ended by an earlier write is noticed, and the
    // message tells at which state.
    HWND found = FindWindow("Dropper", nullptr);
    ASSERT_NE(found, nullptr) << "the bar went before state " << state;
    EXPECT_TRUE(PostHostMessage(found, WM_COMMAND, 2124, state));
    QThread::msleep(100);
  }
  EXPECT_EQ(bar.state(), QProcess::Running);
  bar.terminate();
  EXPECT_TRUE(bar.waitForFinished());
  // QProcess reports a death by signal as CrashExit, so NormalExit means the bar caught the
  // SIGTERM and ended by itself.
  EXPECT_EQ(bar.exitStatus(), QProcess::NormalExit);
}

// Qt would abort on a display it cannot open; the bar says why and ends with 1 instead.
TEST(BarProcess, WithoutADisplayItSaysSoInOneLineAndEndsWithOne) {
  Tree tree;
  struct Case {
    const char* what;
    const char* variable;
    const char* value;
  };
  const Case cases[] = {
      {"no display named at all", nullptr, nullptr},
      {"an X display nobody serves", "DISPLAY", ":93"},
      {"a Wayland display nobody serves", "WAYLAND_DISPLAY", "wayland-93"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment env = tree.Environment();
    if (c.variable != nullptr) env.insert(c.variable, c.value);
    Finished bar = RunProgram(VOK_DROPPER, {}, env, QString(), 20000);
    EXPECT_EQ(bar.exitCode, 1);
    // The whole of standard error is compared, so an extra line from Qt would fail this too.
    EXPECT_EQ(bar.err, "vok-dropper: no display: the bar needs a graphical session\n");
    EXPECT_FALSE(QFileInfo::exists(tree.runtime + "/vok/bar/Dropper"));
  }
}

// The window's own start of vok: found beside this test program, as it is beside the bar.
TEST(BarDrop, ADropStartsVokWithEachFileIntactAndNoShellInBetween) {
  Tree tree;
  tree.Configure();
  // The window lives in this test process, so there is no child environment to pass: the
  // directories are set in the process itself, for vok to inherit.
  dropper_test::ScopedEnv config("XDG_CONFIG_HOME", tree.config);
  dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree.runtime);
  ASSERT_EQ(QFileInfo(FindVok(QCoreApplication::applicationDirPath())).canonicalFilePath(),
            QFileInfo(VOK_BINARY).canonicalFilePath());

  // A shell would squeeze the double blank, run the two touch commands or stumble over the
  // unpaired quotes.
  const QStringList names = {"plain.txt", "a b  c.txt", "$(touch pwned);`touch pwned2`&.txt", "'quote\".txt"};
  QList<QUrl> urls;
  for (const QString& name : names) urls.append(QUrl::fromLocalFile(tree.Source(name)));
  BarWindow bar(StartVok);
  QString complaint;
  QObject::connect(&bar, &BarWindow::Complaint, [&](const QString& text) { complaint = text; });
  bar.TakeDrop(urls);

  QStringList expected = names;
  expected.sort();
  EXPECT_TRUE(WaitUntil([&] { return tree.BinNames() == expected; }, 20000)) << tree.BinNames().join('|').toStdString();
  EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
  // The sources must be gone, moved rather than copied, and no file made by a touch command may
  // lie here either.
  EXPECT_TRUE(QDir(tree.src).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned")));
  EXPECT_FALSE(QFileInfo::exists(tree.src + "/pwned"));
  const QString ini = QString::fromUtf8(dropper_test::ReadFile(tree.Ini()));
  for (const QString& name : names) {
    // The condition reads the file again on each try, as an entry may come after its file has
    // moved; the copy in ini only serves the message. An entry is the name, an equals sign and the
    // source folder with a slash.
    EXPECT_TRUE(WaitUntil([&] {
      return QString::fromUtf8(dropper_test::ReadFile(tree.Ini())).contains(name + "=" + tree.src + "/");
    })) << name.toStdString() << " in " << ini.toStdString();
  }
}

// QString cannot hold a byte that is not UTF-8: the name must reach vok, and the recover
// directory, byte for byte.
TEST(BarDrop, ANameThatIsNotUtf8ReachesVokByteForByte) {
  Tree tree;
  tree.Configure();
  dropper_test::ScopedEnv config("XDG_CONFIG_HOME", tree.config);
  dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree.runtime);
  // E9 opens a multi-byte sequence that the blank breaks off, and FF occurs nowhere in UTF-8.
  const QByteArray name("caf\xE9 \xFF.txt");
  const QByteArray source = QFile::encodeName(tree.src) + "/" + name;
  // Created with the plain system call, since a QString path could not carry these bytes.
  int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);

  BarWindow bar(StartVok);
  QString complaint;
  QObject::connect(&bar, &BarWindow::Complaint, [&](const QString& text) { complaint = text; });
  // Percent-encoding carries the bytes through the URL: the name becomes caf%E9%20%FF.txt, while
  // the slashes of the path stay as they are.
  ASSERT_TRUE(bar.TakeDrop({QUrl::fromEncoded("file://" + source.toPercentEncoding("/"))}));

  const QByteArray kept = QFile::encodeName(tree.bin) + name;
  EXPECT_TRUE(WaitUntil([&] { return ::access(kept.constData(), F_OK) == 0; }, 20000)) << complaint.toStdString();
  EXPECT_NE(::access(source.constData(), F_OK), 0);
  EXPECT_TRUE(WaitUntil([&] { return dropper_test::ReadFile(tree.Ini()).contains(name + "=" + QFile::encodeName(tree.src) + "/"); }))
      << dropper_test::ReadFile(tree.Ini()).toStdString();
}

}  // namespace
