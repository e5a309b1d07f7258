// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's window: what a drop and a click start, what is refused, and the title it shows.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QSysInfo>
#include <QUrl>
#include <vector>

#include "dropper/bar_window.h"

namespace {

// Stands in for starting vok: records each start, and fails when told to.
struct Starts {
  // One entry for each call, failed ones included, so its size counts attempts and not successes.
  std::vector<QByteArrayList> calls;
  QString failure;  // empty: every start succeeds

  // The returned function holds a pointer to this object, so a Starts must outlive the bar it is
  // given to; the tests declare it first.
  VokStarter Starter() {
    return [this](const QByteArrayList& arguments, QString* error) {
      calls.push_back(arguments);
      if (failure.isEmpty()) return true;
      *error = failure;
      return false;
    };
  }
};

// What the drag source would learn from the drop event once the bar has handled it.
struct DropOutcome {
  bool accepted;
  Qt::DropAction action;
};

// Sends the enter and then the drop straight to the widget, as a real drag would arrive. Both are
// handled before sendEvent returns, so the window need not be shown, and data stays the caller's
// and only has to live through this call.
DropOutcome Drop(BarWindow* bar, QMimeData* data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF middle(bar->width() / 2.0, bar->height() / 2.0);
  QDragEnterEvent enter(middle.toPoint(), offered, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(bar, &enter);
  QDropEvent drop(middle, offered, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(bar, &drop);
  return {drop.isAccepted(), drop.dropAction()};
}

DropOutcome DropUrls(BarWindow* bar, const QList<QUrl>& urls, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMimeData data;
  data.setUrls(urls);
  return Drop(bar, &data, offered, modifiers);
}

// Read at run time, so the URL naming this machine is right wherever the tests run. It must stay
// above kUrls, since globals in one file are initialised in order.
const QString kHere = QSysInfo::machineHostName();

// The argument is kept as bytes because a path need not be valid UTF-8: %FF%FE has to reach vok as
// those two bytes. The spelling counts too: /SETUP is expected as /./SETUP, which names the same
// file.
struct UrlCase {
  QString url;
  QByteArray argument;  // empty: refused
};

// One URL at a time: the argument vok gets for it, or a refusal.
const UrlCase kUrls[] = {
    {"file:///tmp/a.txt", "/tmp/a.txt"},
    {"file://localhost/tmp/a.txt", "/tmp/a.txt"},
    {"file://LOCALHOST/tmp/a.txt", "/tmp/a.txt"},
    {"file://" + kHere + "/tmp/a.txt", "/tmp/a.txt"},
    {"file:/tmp/a.txt", "/tmp/a.txt"},
    {"FILE:///tmp/a.txt", "/tmp/a.txt"},
    {"file:///tmp/caf%C3%A9%20menu.txt", "/tmp/caf\xC3\xA9 menu.txt"},
    {"file:///tmp/%FF%FEname", "/tmp/\xFF\xFEname"},
    {"file:///tmp/100%25%0Aline", "/tmp/100%\nline"},
    {"file:///tmp/-rf", "/tmp/-rf"},
    {"file:///home/u/folder/", "/home/u/folder"},
    {"file:///home/u/folder//", "/home/u/folder"},
    {"file:///", "/"},
    {"file:///SETUP", "/./SETUP"},
    {"file:.bashrc", ""},
    {"file:../../etc/passwd", ""},
    {"file:-rf", ""},
    {"file:tmp/a.txt", ""},
    {"file:", ""},
    {"file://", ""},
    {"file://localhost", ""},
    {"file:///tmp/a%00.txt", ""},
    {"file:///tmp/%00", ""},
    {"file:///tmp/../etc/passwd", ""},
    {"file:///tmp/%2E%2E/etc/passwd", ""},
    {"file:///tmp/./a.txt", ""},
    {"file:///tmp/a.txt?x=1", ""},
    {"file:///tmp/a.txt#top", ""},
    {"file://user@localhost/tmp/a.txt", ""},
    {"file://localhost:21/tmp/a.txt", ""},
    {"file://fileserver/tmp/a.txt", ""},
    {"https://example.org/a.txt", ""},
    {"sftp://host/etc/passwd", ""},
    {"/tmp/a.txt", ""},
};

TEST(BarWindowDrop, EachUrlGivesTheBytesOfItsAbsoluteLocalPathOrIsRefused) {
  for (const UrlCase& c : kUrls) {
    SCOPED_TRACE(c.url.toStdString());
    Starts starts;
    BarWindow bar(starts.Starter());
    QSignalSpy complaints(&bar, &BarWindow::Complaint);
    const DropOutcome outcome = DropUrls(&bar, {QUrl(c.url)});
    if (c.argument.isEmpty()) {
      EXPECT_TRUE(starts.calls.empty());
      EXPECT_FALSE(outcome.accepted) << "the source was told the drop was taken";
      // Stops here if no complaint came, since the next line reads the first one.
      ASSERT_EQ(complaints.count(), 1);
      EXPECT_TRUE(complaints[0][0].toString().contains("Only local files")) << complaints[0][0].toString().toStdString();
    } else {
      // The outer list is the runs and the inner one the arguments, so this asks for exactly one
      // run with exactly one argument.
      EXPECT_EQ(starts.calls, std::vector<QByteArrayList>{{c.argument}});
      EXPECT_TRUE(outcome.accepted);
      EXPECT_EQ(complaints.count(), 0);
    }
  }
}

TEST(BarWindowDrop, ManyFilesStartOneRunWithTheLocalOnesInOrderAndTheRestAreNamed) {
  Starts starts;
  BarWindow bar(starts.Starter());
  QSignalSpy complaints(&bar, &BarWindow::Complaint);
  DropUrls(&bar, {QUrl("https://example.org/a.txt"), QUrl::fromLocalFile("/home/u/a b.txt"), QUrl("file:.profile"),
                  QUrl::fromLocalFile("/home/u/$(rm -rf x);`y`.txt"), QUrl::fromLocalFile("/setup")});
  // Of five URLs the three local ones go into a single run in the order dropped. Spaces and shell
  // characters arrive unquoted, each path being an argument of its own.
  EXPECT_EQ(starts.calls, (std::vector<QByteArrayList>{{"/home/u/a b.txt", "/home/u/$(rm -rf x);`y`.txt", "/setup"}}));
  // The two refused URLs share one complaint instead of raising one each.
  ASSERT_EQ(complaints.count(), 1);
  const QString text = complaints[0][0].toString();
  EXPECT_TRUE(text.contains("https://example.org/a.txt")) << text.toStdString();
  EXPECT_TRUE(text.contains("file:.profile")) << text.toStdString();
}

// A source told of a move deletes its original: the bar reports a copy, or nothing.
TEST(BarWindowDrop, ATakenDropIsReportedAsACopyAndOneThatStartedNothingIsNotTaken) {
  struct Case {
    const char* what;
    Qt::DropActions offered;
    Qt::KeyboardModifiers modifiers;
    QString failure;
    bool accepted;
  };
  // The accepted column depends on both the offer and the start: a copy must be among the offered
  // actions, and vok must have started.
  const Case cases[] = {
      {"copy or move offered", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, "", true},
      {"move proposed with Shift", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, "", true},
      {"only a move offered", Qt::MoveAction, Qt::NoModifier, "", false},
      {"vok cannot be started", Qt::CopyAction, Qt::NoModifier, "vok was not found beside vok-dropper or on PATH.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Starts starts;
    starts.failure = c.failure;
    BarWindow bar(starts.Starter());
    const DropOutcome outcome = DropUrls(&bar, {QUrl::fromLocalFile("/tmp/a.txt")}, c.offered, c.modifiers);
    // One attempt is expected in each case. With only a move offered vok still gets the file, but
    // the drop is reported as not taken, so the source has no cause to delete its original.
    EXPECT_EQ(starts.calls.size(), 1u);
    EXPECT_EQ(outcome.accepted, c.accepted);
    if (outcome.accepted) {
      EXPECT_EQ(outcome.action, Qt::CopyAction);
    }
  }
}

TEST(BarWindowDrop, SomethingThatIsNotFilesGetsAMessageAndStartsNothing) {
  Starts starts;
  BarWindow bar(starts.Starter());
  QSignalSpy complaints(&bar, &BarWindow::Complaint);
  QMimeData text;
  // The text reads like a path, but the data holds no URLs, and only those count as files.
  text.setText("/tmp/looks-like-a-path.txt");
  EXPECT_FALSE(Drop(&bar, &text).accepted);
  EXPECT_TRUE(starts.calls.empty());
  ASSERT_EQ(complaints.count(), 1);
  EXPECT_TRUE(complaints[0][0].toString().contains("Only files"));
}

TEST(BarWindowClick, ALeftClickStartsAWindowRunAndAFailedStartIsToldWhileTheBarGoesOn) {
  Starts starts;
  BarWindow bar(starts.Starter());
  bar.show();
  // The click is meant for a window on screen, so the test waits until it is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  QSignalSpy complaints(&bar, &BarWindow::Complaint);

  QTest::mouseClick(&bar, Qt::LeftButton);
  ASSERT_EQ(starts.calls.size(), 1u);
  // A click passes no arguments at all, which sets its run apart from that of a drop.
  EXPECT_TRUE(starts.calls[0].isEmpty());
  EXPECT_EQ(complaints.count(), 0);

  // The starter reads this at each call, so the change takes effect for the bar that already holds
  // it.
  starts.failure = "vok was not found beside vok-dropper or on PATH.";
  QTest::mouseClick(&bar, Qt::LeftButton);
  DropUrls(&bar, {QUrl::fromLocalFile("/tmp/a.txt")});
  // One click that worked, then a click and a drop that failed; the two failures give the two
  // complaints below.
  EXPECT_EQ(starts.calls.size(), 3u);
  ASSERT_EQ(complaints.count(), 2);
  EXPECT_EQ(complaints[0][0].toString(), starts.failure);

  // After two failed starts the bar must still take a new state.
  bar.ShowFillState(4);
  EXPECT_EQ(bar.windowTitle(), "VOK - 4 (15 files or more)");
}

TEST(BarWindowTitle, NamesTheStateItShowsAndOnlyAStateFromOneToSix) {
  struct Case {
    int state;
    // 0 stands for no state shown, which goes with the bare title.
    int shown;
    const char* title;
  };
  // One bar runs through the rows in order, so 7 comes while 6 is showing: a state out of range
  // must clear the earlier one, not leave it standing.
  const Case cases[] = {
      {1, 1, "VOK - 1 (empty)"},
      {2, 2, "VOK - 2 (1 to 4 files)"},
      {3, 3, "VOK - 3 (5 to 14 files)"},
      {4, 4, "VOK - 4 (15 files or more)"},
      {5, 5, "VOK - 5 (dropped files are deleted)"},
      {6, 6, "VOK - 6 (no recover directory)"},
      {7, 0, "VOK"},
      {0, 0, "VOK"},
  };
  Starts starts;
  BarWindow bar(starts.Starter());
  EXPECT_EQ(bar.windowTitle(), "VOK");
  for (const Case& c : cases) {
    bar.ShowFillState(c.state);
    EXPECT_EQ(bar.ShownFillState(), c.shown) << c.state;
    EXPECT_EQ(bar.windowTitle(), c.title) << c.state;
  }
}

}  // namespace
