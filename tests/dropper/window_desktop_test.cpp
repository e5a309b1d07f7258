// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's window on an X desktop with a window manager, driven by xdotool as a user drives it
// without a mouse, and with one where the mouse goes astray: Enter, Tab, the mnemonics, a click
// on the window under a dialog, the focus after a dialog, Escape in the help, and a second
// window run that brings the open one forward.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>

#include "dropper_fixture.h"

using dropper_test::IndexOfId;
using dropper_test::RunProgram;
using dropper_test::Stacking;
using dropper_test::Tree;
using dropper_test::WaitUntil;
using dropper_test::Watched;
using dropper_test::XServer;

namespace {

constexpr const char* kMain = "VOK for Quelmo";
constexpr const char* kOptions = "VOK for Quelmo Settings";
constexpr const char* kAbout = "About VOK";
constexpr const char* kHelp = "VOK Help";

class WindowDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"openbox", "xdotool", "xmessage", "xprop"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed (scripts/deps)";
    }
    ASSERT_TRUE(x_.Start()) << "Xvfb did not start";
    tree.Configure();
    env = tree.Environment();
    env.insert("DISPLAY", x_.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(wm_.Start("openbox", {}, env));
    ASSERT_TRUE(WaitUntil([&] { return RunProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, env).out.contains("window id"); }));
  }

  QString Xdo(const QStringList& arguments) { return RunProgram("xdotool", arguments, env).out.trimmed(); }
  QString ActiveName() { return Xdo({"getactivewindow", "getwindowname"}); }
  // Once active, a moment more: on a loaded machine the window manager gives a new window the
  // keyboard before its toolkit has mapped it, and a key sent in between is lost.
  bool BecomesActive(const QString& name) {
    if (!WaitUntil([&] { return ActiveName() == name; }, 20000)) return false;
    QThread::msleep(250);
    return true;
  }
  void Keys(const QStringList& keys) {
    for (const QString& key : keys) {
      Xdo({"key", "--clearmodifiers", key});
      QThread::msleep(60);  // as fast as a quick typist, and no faster than the window's loop
    }
  }
  // The ids of the windows with exactly that name, as xdotool gives them (decimal).
  QStringList Named(const QString& name) {
    return Xdo({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(name) + "$"}).split('\n', Qt::SkipEmptyParts);
  }
  // Where a window (by the decimal id xdotool gives) stands in the window manager's stacking,
  // from the bottom.
  qsizetype Height(qulonglong id) { return IndexOfId(Stacking(env), "0x" + QString::number(id, 16)); }

  XServer x_;
  Watched wm_;
  Tree tree;
  QProcessEnvironment env;
};

TEST_F(WindowDesktop, TheKeyboardDrivesTheWindowAndItsDialogs) {
  const QString report = tree.Source("report.txt");
  ASSERT_EQ(RunProgram(VOK_BINARY, {report}, tree.Environment()).exitCode, 0);
  Watched vok;
  ASSERT_TRUE(vok.Start(VOK_BINARY, {}, env));
  ASSERT_TRUE(BecomesActive(kMain)) << vok.Errors().toStdString();
  const QString mainId = Named(kMain).value(0);

  // Tab from Exit to Options; Enter opens Options rather than closing the window.
  Keys({"Tab", "Return"});
  ASSERT_TRUE(BecomesActive(kOptions));
  // A click on the window beneath leaves Options with the keyboard.
  Xdo({"mousemove", "--window", mainId, "270", "12", "click", "1"});
  QThread::msleep(500);
  EXPECT_EQ(ActiveName(), kOptions);
  // Off under Warn - Empty, Tab on to Cancel, Enter: cancelled, nothing saved.
  Keys({"alt+e", "Down", "Tab", "Tab", "Tab", "Tab", "Return"});
  EXPECT_TRUE(BecomesActive(kMain));
  EXPECT_FALSE(dropper_test::ReadFile(tree.Ini()).contains("WarnEmpty")) << dropper_test::ReadFile(tree.Ini()).toStdString();

  // About and back: the focus is on About again, so Space opens it once more.
  Keys({"alt+o"});
  ASSERT_TRUE(BecomesActive(kOptions));
  Keys({"Tab", "Tab", "Tab", "Tab", "Return"});
  ASSERT_TRUE(BecomesActive(kAbout));
  Keys({"Return"});
  ASSERT_TRUE(BecomesActive(kOptions));
  Keys({"space"});
  EXPECT_TRUE(BecomesActive(kAbout));
  Keys({"Return"});
  ASSERT_TRUE(BecomesActive(kOptions));
  Keys({"Escape"});
  ASSERT_TRUE(BecomesActive(kMain));

  // The list by its label's letter, its file selected with Space, and Recover by its own letter.
  Keys({"alt+f", "space", "alt+r"});
  EXPECT_TRUE(WaitUntil([&] { return dropper_test::ReadFile(report) == "report.txt"; }, 10000));
  EXPECT_TRUE(tree.BinNames().isEmpty());

  // Escape closes the help.
  Keys({"alt+h"});
  ASSERT_TRUE(BecomesActive(kHelp));
  Keys({"Escape"});
  EXPECT_TRUE(WaitUntil([&] { return Named(kHelp).isEmpty(); }, 10000));

  // Exit has the focus after every command: Enter ends the run.
  ASSERT_TRUE(BecomesActive(kMain));
  Keys({"Return"});
  EXPECT_TRUE(WaitUntil([&] { return !vok.Running(); }, 10000));
}

// The bar's click or the tray's starts a second window run: the open window comes up from under
// the window that covered it, and the box says that VOK is running.
TEST_F(WindowDesktop, ASecondWindowRunBringsTheOpenWindowForward) {
  Watched vok;
  ASSERT_TRUE(vok.Start(VOK_BINARY, {}, env));
  ASSERT_TRUE(BecomesActive(kMain)) << vok.Errors().toStdString();
  const qulonglong mainId = Named(kMain).value(0).toULongLong();
  Watched cover;
  ASSERT_TRUE(cover.Start("xmessage", {"-geometry", "700x500+0+0", "covering VOK"}, env));
  ASSERT_TRUE(BecomesActive("xmessage"));
  const qulonglong coverId = Named("xmessage").value(0).toULongLong();
  ASSERT_GT(Height(coverId), Height(mainId));

  Watched second;
  ASSERT_TRUE(second.Start(VOK_BINARY, {}, env));
  EXPECT_TRUE(WaitUntil([&] { return Height(mainId) > Height(coverId); }, 10000))
      << "the open window stayed beneath";
  // The box comes too, with the main window's caption, and Enter ends that run.
  ASSERT_TRUE(WaitUntil([&] { return Named(kMain).size() == 2; }, 10000));
  ASSERT_TRUE(WaitUntil([&] {
    const qulonglong active = Xdo({"getactivewindow"}).toULongLong();
    return active != 0 && active != mainId && ActiveName() == kMain;
  }, 10000)) << "the box did not take the keyboard";
  Keys({"Return"});
  EXPECT_TRUE(WaitUntil([&] { return !second.Running(); }, 10000));
  EXPECT_EQ(second.Stop(), 1);
  EXPECT_TRUE(vok.Running());
}

}  // namespace

// The bar's and the launcher's "Empty VOK" start vok --empty with nobody on standard input: its
// question goes on screen, where the user answers it, instead of reading end of input as No.
TEST_F(WindowDesktop, EmptyStartedWithNobodyToAnswerAsksOnScreen) {
  for (const char* answer : {"Escape", "Return"}) {
    SCOPED_TRACE(answer);
    ASSERT_EQ(RunProgram(VOK_BINARY, {tree.Source("report.txt")}, tree.Environment()).exitCode, 0);
    ASSERT_EQ(tree.BinNames(), QStringList{"report.txt"});
    Watched vok;
    ASSERT_TRUE(vok.Start(VOK_BINARY, {"--empty"}, env));
    ASSERT_TRUE(BecomesActive("Empty VOK")) << vok.Errors().toStdString();
    Keys({answer});
    ASSERT_TRUE(WaitUntil([&] { return !vok.Running(); }, 10000));
    EXPECT_EQ(vok.Stop(), 0);
    EXPECT_EQ(tree.BinNames().isEmpty(), std::string(answer) == "Return");
  }
}
