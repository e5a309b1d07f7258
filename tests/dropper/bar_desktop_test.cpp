// SPDX-License-Identifier: GPL-3.0-or-later
// The bar on an X desktop with a window manager: the kind of window it is, the edge it keeps
// to, and VOK's questions shown above it.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPoint>
#include <QThread>
#include <QRegularExpression>
#include <QStandardPaths>

#include "dropper_fixture.h"
#include "platform/host_link.h"

using dropper_test::Finished;
using dropper_test::IndexOfId;
using dropper_test::Stacking;
using dropper_test::RunProgram;
using dropper_test::Tree;
using dropper_test::WaitUntil;
using dropper_test::Watched;
using dropper_test::XServer;

namespace {

// The id of the window with that title (and, if given, of that program), as xwininfo lists
// it; empty when there is none.
QString WindowTitled(const QProcessEnvironment& env, const QString& title, const QString& program = QString()) {
  const QString wanted = "\"" + title + "\": (" + (program.isEmpty() ? QString() : "\"" + program + "\"");
  const QString tree = RunProgram("xwininfo", {"-root", "-tree"}, env).out;
  for (const QString& line : tree.split('\n')) {
    if (line.contains(wanted)) return line.trimmed().section(' ', 0, 0);
  }
  return QString();
}

QString Property(const QProcessEnvironment& env, const QString& window, const QString& name) {
  return RunProgram("xprop", {"-id", window, name}, env).out.trimmed();
}

QPoint CornerOf(const QProcessEnvironment& env, const QString& window) {
  const QString info = RunProgram("xwininfo", {"-id", window}, env).out;
  const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
  const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
  return {x.captured(1).toInt(), y.captured(1).toInt()};
}

// An X server of its own for each test, and the tree's environment pointed at it. Without a
// session bus Qt looks for the tray on the X server itself.
class BarDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Start()) << "Xvfb did not start";
    tree.Configure();
    env = tree.Environment();
    env.insert("DISPLAY", x_.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
  }

  // openbox, then the bar on the desktop it manages, with the id of the bar's window.
  void StartBarUnderOpenbox(Watched* wm, Watched* bar, QString* barId) {
    ASSERT_TRUE(wm->Start("openbox", {}, env));
    ASSERT_TRUE(WaitUntil([&] {
      return RunProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, env).out.contains("window id");
    })) << wm->Errors().toStdString();
    ASSERT_TRUE(bar->Start(VOK_DROPPER, {}, env));
    ASSERT_TRUE(bar->WaitForLine("VOK - 1 (empty)")) << bar->Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !(*barId = WindowTitled(env, "VOK - 1 (empty)")).isEmpty(); }));
  }

  XServer x_;
  Tree tree;
  QProcessEnvironment env;
};

TEST_F(BarDesktop, AUtilityWindowAtTheRememberedEdgeThatVoksQuestionsCover) {
  if (QStandardPaths::findExecutable("openbox").isEmpty()) GTEST_SKIP() << "openbox is not installed (scripts/deps)";
  dropper_test::WriteFile(tree.config + "/vok/vok-dropper.conf", "edge=left\nalong=0.5\n");

  Watched wm;
  Watched bar;
  QString barId;
  ASSERT_NO_FATAL_FAILURE(StartBarUnderOpenbox(&wm, &bar, &barId));

  const QString type = Property(env, barId, "_NET_WM_WINDOW_TYPE");
  EXPECT_TRUE(type.contains("= _NET_WM_WINDOW_TYPE_UTILITY")) << type.toStdString();
  EXPECT_FALSE(type.contains("_NET_WM_WINDOW_TYPE_DOCK")) << type.toStdString();
  const QString state = Property(env, barId, "_NET_WM_STATE");
  EXPECT_FALSE(state.contains("_NET_WM_STATE_ABOVE")) << state.toStdString();
  EXPECT_TRUE(Property(env, barId, "WM_HINTS").contains("accepts input or input focus: False"));
  // The screen is 800 by 600 and the bar 72 square: half way down the left edge.
  EXPECT_TRUE(WaitUntil([&] { return CornerOf(env, barId) == QPoint(0, 264); }, 5000))
      << CornerOf(env, barId).x() << "," << CornerOf(env, barId).y();

  // A drop that must ask before replacing a recoverable file: its box comes above the bar.
  Finished first = RunProgram(VOK_BINARY, {tree.Source("same.txt")}, tree.Environment(), tree.src);
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  Watched question;
  ASSERT_TRUE(question.Start(VOK_BINARY, {tree.Source("same.txt")}, env));
  QString boxId;
  ASSERT_TRUE(WaitUntil([&] { return !(boxId = WindowTitled(env, "File exists")).isEmpty(); }, 20000))
      << question.Errors().toStdString();
  EXPECT_TRUE(WaitUntil([&] {
    const QStringList stacking = Stacking(env);
    const qsizetype barAt = IndexOfId(stacking, barId);
    const qsizetype boxAt = IndexOfId(stacking, boxId);
    return barAt >= 0 && boxAt > barAt;
  }, 5000)) << Stacking(env).join(' ').toStdString() << " bar " << barId.toStdString() << " box " << boxId.toStdString();
  question.Stop();
  EXPECT_EQ(bar.Stop(), 0);
}

// The tray icon: an XEmbed client window of the tray, whose picture follows the fill state.
// A tray and its client come up in well under a second, but a machine running the whole suite
// at once has been seen to need more than ten.
constexpr int kSlowStart = 30000;

TEST_F(BarDesktop, WithASystemTrayTheFillStateShowsThereToo) {
  for (const char* tool : {"trayer", "import", "compare"}) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed (scripts/deps)";
  }

  Watched tray;
  ASSERT_TRUE(tray.Start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                    "--height", "32", "--transparent", "false"}, env));
  ASSERT_TRUE(WaitUntil([&] { return RunProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, env).exitCode == 0 &&
                                     RunProgram("xwininfo", {"-root", "-tree"}, env).out.contains("(\"panel\" \"trayer\")"); },
                          kSlowStart))
      << tray.Errors().toStdString();

  Watched bar;
  ASSERT_TRUE(bar.Start(VOK_DROPPER, {}, env));
  ASSERT_TRUE(bar.WaitForLine("VOK - 1 (empty)")) << bar.Errors().toStdString();
  // The tray's client is the bar's one window titled by its class rather than by its state.
  QString iconId;
  ASSERT_TRUE(WaitUntil([&] { return !(iconId = WindowTitled(env, "Dropper", "vok-dropper")).isEmpty(); }, kSlowStart))
      << bar.Errors().toStdString();
  const QString before = tree.root + "/icon-1.png";
  const QString after = tree.root + "/icon-4.png";
  ASSERT_EQ(RunProgram("import", {"-window", iconId, before}, env).exitCode, 0);

  dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree.runtime);
  HWND found = FindWindow("Dropper", nullptr);
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(PostHostMessage(found, WM_COMMAND, 2124, 4));
  ASSERT_TRUE(bar.WaitForLine("VOK - 4 (15 files or more)"));
  // compare prints how many pixels differ, on standard error.
  EXPECT_TRUE(WaitUntil([&] {
    RunProgram("import", {"-window", iconId, after}, env);
    return RunProgram("compare", {"-metric", "AE", before, after, "null:"}, env).err.trimmed().toInt() > 0;
  }, 5000)) << "the tray icon still shows the empty bin";
  EXPECT_EQ(bar.Stop(), 0);
}

// The bar's menu under a real X server and window manager, opened with the mouse and answered
// with its mnemonic: before any drop it has no Undo last drop; after one it has (a row more), and
// "u" starts vok --undo, which puts the file back.
TEST_F(BarDesktop, UndoLastDropInTheMenuPutsTheDropBack) {
  for (const char* tool : {"openbox", "xdotool"}) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed (scripts/deps)";
  }
  Watched wm;
  Watched bar;
  QString barId;
  ASSERT_NO_FATAL_FAILURE(StartBarUnderOpenbox(&wm, &bar, &barId));

  // The menu is the bar's one other window on the screen: its height, 0 while none is shown.
  auto menuHeight = [&] {
    const QString tree = RunProgram("xwininfo", {"-root", "-tree"}, env).out;
    for (const QString& line : tree.split('\n')) {
      if (!line.contains("(\"vok-dropper\" \"Dropper\")") || line.trimmed().startsWith(barId)) continue;
      const auto size = QRegularExpression("\\) +\\d+x(\\d+)\\+").match(line);
      if (size.hasMatch()) return size.captured(1).toInt();
    }
    return 0;
  };
  auto openMenu = [&] {
    RunProgram("xdotool", {"mousemove", "--window", barId, "30", "30", "click", "3"}, env);
    int height = 0;
    WaitUntil([&] { return (height = menuHeight()) > 0; });
    // It takes the keyboard as it comes up: on a loaded machine a key sent at once is lost.
    QThread::msleep(400);
    return height;
  };
  const int withoutUndo = openMenu();
  ASSERT_GT(withoutUndo, 0) << "no menu came up";
  RunProgram("xdotool", {"key", "--clearmodifiers", "Escape"}, env);
  ASSERT_TRUE(WaitUntil([&] { return menuHeight() == 0; }));

  const QString report = tree.Source("report.txt");
  Finished drop = RunProgram(VOK_BINARY, {report}, tree.Environment(), tree.src);
  ASSERT_EQ(drop.exitCode, 0) << drop.err.toStdString();
  ASSERT_TRUE(bar.WaitForLine("VOK - 2 (1 to 4 files)")) << bar.Errors().toStdString();
  EXPECT_GT(openMenu(), withoutUndo) << "Undo last drop is a row more";
  RunProgram("xdotool", {"key", "--clearmodifiers", "u"}, env);
  EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(report) && tree.BinNames().isEmpty(); }, 20000))
      << bar.Errors().toStdString();
  EXPECT_TRUE(bar.WaitForLine("VOK - 1 (empty)")) << "vok --undo told the bar";
  EXPECT_EQ(bar.Stop(), 0);
}

}  // namespace
