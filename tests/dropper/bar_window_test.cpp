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
  std::vector<QStringList> calls;
  QString failure;  // empty: every start succeeds

  VokStarter Starter() {
    return [this](const QStringList& arguments, QString* error) {
      calls.push_back(arguments);
      if (failure.isEmpty()) return true;
      *error = failure;
      return false;
    };
  }
};

void Drop(BarWindow* bar, QMimeData* data) {
  const QPointF middle(bar->width() / 2.0, bar->height() / 2.0);
  QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &enter);
  QDropEvent drop(middle, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &drop);
}

void DropUrls(BarWindow* bar, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  Drop(bar, &data);
}

struct DropCase {
  const char* what;
  QList<QUrl> urls;
  std::vector<QStringList> starts;  // the argument lists vok is started with
  QStringList refusedMentions;      // what the complaint must name; none: no complaint
};

TEST(BarWindowDrop, LocalFilesStartOneRunEachAsItsOwnArgumentAndTheRestIsRefused) {
  const DropCase cases[] = {
      {"local files, one with a space and shell characters",
       {QUrl::fromLocalFile("/home/u/a b.txt"), QUrl::fromLocalFile("/home/u/$(rm -rf x);`y`.txt")},
       {{"/home/u/a b.txt", "/home/u/$(rm -rf x);`y`.txt"}},
       {}},
      {"an escaped file URL", {QUrl("file:///tmp/caf%C3%A9%20menu.txt")}, {{QString::fromUtf8("/tmp/café menu.txt")}}, {}},
      {"local files mixed with remote ones",
       {QUrl("https://example.org/a.txt"), QUrl::fromLocalFile("/tmp/keep.txt"), QUrl("smb://server/share/b.txt")},
       {{"/tmp/keep.txt"}},
       {"https://example.org/a.txt", "smb://server/share/b.txt"}},
      {"file URLs naming this machine and another one",
       {QUrl("file://localhost/tmp/here.txt"), QUrl("file://" + QSysInfo::machineHostName() + "/tmp/mine.txt"),
        QUrl("file://fileserver/tmp/there.txt")},
       {{"/tmp/here.txt", "/tmp/mine.txt"}},
       {"file://fileserver/tmp/there.txt"}},
      {"remote files only", {QUrl("sftp://host/etc/passwd")}, {}, {"sftp://host/etc/passwd"}},
      {"a file named setup in the root folder, alone", {QUrl::fromLocalFile("/SETUP")}, {{"/./SETUP"}}, {}},
      {"the root folder's setup with another file",
       {QUrl::fromLocalFile("/setup"), QUrl::fromLocalFile("/tmp/x")},
       {{"/setup", "/tmp/x"}},
       {}},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    Starts starts;
    BarWindow bar(starts.Starter());
    QSignalSpy complaints(&bar, &BarWindow::Complaint);
    DropUrls(&bar, c.urls);
    EXPECT_EQ(starts.calls, c.starts);
    if (c.refusedMentions.isEmpty()) {
      EXPECT_EQ(complaints.count(), 0);
      continue;
    }
    ASSERT_EQ(complaints.count(), 1);
    const QString text = complaints[0][0].toString();
    EXPECT_TRUE(text.contains("Only local files")) << text.toStdString();
    for (const QString& mention : c.refusedMentions) EXPECT_TRUE(text.contains(mention)) << text.toStdString();
  }
}

TEST(BarWindowDrop, SomethingThatIsNotFilesGetsAMessageAndStartsNothing) {
  Starts starts;
  BarWindow bar(starts.Starter());
  QSignalSpy complaints(&bar, &BarWindow::Complaint);
  QMimeData text;
  text.setText("/tmp/looks-like-a-path.txt");
  Drop(&bar, &text);
  EXPECT_TRUE(starts.calls.empty());
  ASSERT_EQ(complaints.count(), 1);
  EXPECT_TRUE(complaints[0][0].toString().contains("Only files"));
}

TEST(BarWindowClick, ALeftClickStartsAWindowRunAndAFailedStartIsToldWhileTheBarGoesOn) {
  Starts starts;
  BarWindow bar(starts.Starter());
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  QSignalSpy complaints(&bar, &BarWindow::Complaint);

  QTest::mouseClick(&bar, Qt::LeftButton);
  ASSERT_EQ(starts.calls.size(), 1u);
  EXPECT_TRUE(starts.calls[0].isEmpty());
  EXPECT_EQ(complaints.count(), 0);

  starts.failure = "vok was not found beside vok-dropper or on PATH.";
  QTest::mouseClick(&bar, Qt::LeftButton);
  DropUrls(&bar, {QUrl::fromLocalFile("/tmp/a.txt")});
  EXPECT_EQ(starts.calls.size(), 3u);
  ASSERT_EQ(complaints.count(), 2);
  EXPECT_EQ(complaints[0][0].toString(), starts.failure);

  bar.ShowFillState(4);
  EXPECT_EQ(bar.windowTitle(), "VOK - 4 (15 files or more)");
}

TEST(BarWindowTitle, NamesTheStateItShowsAndOnlyAStateFromOneToSix) {
  struct Case {
    int state;
    int shown;
    const char* title;
  };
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
