// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's place: edges and how far along them, the file that keeps it, and a drag of the bar.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "dropper/bar_place.h"
#include "dropper/bar_window.h"
#include "dropper_fixture.h"
#include "platform/files.h"
#include "platform/runtime_files.h"

using dropper_test::ReadFile;
using dropper_test::Tree;
using dropper_test::WriteFile;

namespace {

const QSize kBar(72, 72);
// A screen whose free area starts below a panel of 30 pixels and left of a dock of 100.
const QRect kArea(100, 30, 1820, 1050);

TEST(BarPlaceEdges, EachPlaceGivesACornerOnItsEdgeAndThatCornerGivesThePlaceBack) {
  struct Case {
    Edge edge;
    double along;
    QPoint corner;
  };
  const Case cases[] = {
      {Edge::Top, 0.0, {100, 30}},
      {Edge::Top, 1.0, {1848, 30}},
      {Edge::Top, 0.5, {974, 30}},
      {Edge::Bottom, 0.25, {537, 1008}},
      {Edge::Left, 0.0, {100, 30}},
      {Edge::Left, 0.5, {100, 519}},
      {Edge::Right, 1.0, {1848, 1008}},
      {Edge::Right, 0.75, {1848, 764}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.edge) << " at " << c.along);
    const BarPlace place{c.edge, c.along, QString()};
    EXPECT_EQ(CornerOnEdge(place, kArea, kBar), c.corner);
    const BarPlace back = NearestPlace(QRect(c.corner, kBar), kArea);
    // A corner lies on two edges: either gives the same corner.
    EXPECT_EQ(CornerOnEdge(back, kArea, kBar), c.corner);
    if (c.along > 0.0 && c.along < 1.0) {
      EXPECT_EQ(back.edge, c.edge);
      EXPECT_NEAR(back.along, c.along, 0.001);
    }
  }
}

TEST(BarPlaceEdges, ABarLetGoAnywhereGoesToTheNearestEdgeAndStaysOnTheScreen) {
  struct Case {
    const char* what;
    QRect bar;
    Edge edge;
    QPoint corner;
  };
  const Case cases[] = {
      {"near the top, a third along", QRect(700, 100, 72, 72), Edge::Top, {700, 30}},
      {"near the left, low down", QRect(150, 900, 72, 72), Edge::Left, {100, 900}},
      {"past the right edge", QRect(2500, 400, 72, 72), Edge::Right, {1848, 400}},
      {"further beyond the left end than above the top", QRect(-500, -300, 72, 72), Edge::Left, {100, 30}},
      {"below the bottom", QRect(1000, 1500, 72, 72), Edge::Bottom, {1000, 1008}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BarPlace place = NearestPlace(c.bar, kArea);
    EXPECT_EQ(place.edge, c.edge);
    EXPECT_GE(place.along, 0.0);
    EXPECT_LE(place.along, 1.0);
    EXPECT_EQ(CornerOnEdge(place, kArea, kBar), c.corner);
  }
  // An out-of-range fraction, as a hand-edited file may give, still keeps the bar on screen.
  EXPECT_EQ(CornerOnEdge({Edge::Bottom, 7.5, QString()}, kArea, kBar), QPoint(1848, 1008));
  EXPECT_EQ(CornerOnEdge({Edge::Left, -2.0, QString()}, kArea, kBar), QPoint(100, 30));
}

TEST(BarPlaceFile, ReadsWhatItCanAndTakesTheDefaultForTheRest) {
  const BarPlace fallback;
  struct Case {
    const char* what;
    QByteArray text;  // empty: no file at all
    BarPlace place;
  };
  const Case cases[] = {
      {"no file", "", fallback},
      {"all three", "edge=top\nalong=0.25\nscreen=HDMI-1\n", {Edge::Top, 0.25, "HDMI-1"}},
      {"blanks, CRLF, a comment and unknown keys", "# mine\r\n edge = left \r\ncolour=red\r\nalong= 0.5\r\n",
       {Edge::Left, 0.5, QString()}},
      {"an edge it does not know", "edge=middle\nalong=0.5\n", {fallback.edge, 0.5, QString()}},
      {"a fraction out of range or not a number", "edge=bottom\nalong=1.5\n", {Edge::Bottom, fallback.along, QString()}},
      {"a fraction that is text", "edge=bottom\nalong=half\n", {Edge::Bottom, fallback.along, QString()}},
      {"binary junk", QByteArray("\0\xFF=\x01\nedge\n=\n", 10), fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    const QString path = tree.config + "/vok/vok-dropper.conf";
    if (!c.text.isEmpty()) WriteFile(path, c.text);
    EXPECT_EQ(ReadBarPlace(path), c.place);
  }
}

TEST(BarPlaceFile, IsWrittenBesideVokIniInAPrivateFolderAndReadBackAsWritten) {
  Tree tree;
  dropper_test::ScopedEnv config("XDG_CONFIG_HOME", tree.config + "/new");
  const QString path = BarPlaceFile();
  EXPECT_EQ(path, tree.config + "/new/vok/vok-dropper.conf");
  const BarPlace place{Edge::Bottom, 0.125, "DP-2\nedge=top"};
  QString error;
  ASSERT_TRUE(WriteBarPlace(path, place, &error)) << error.toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(tree.config + "/new/vok").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const BarPlace back = ReadBarPlace(path);
  EXPECT_EQ(back.edge, Edge::Bottom);
  EXPECT_DOUBLE_EQ(back.along, 0.125);
  EXPECT_EQ(back.screen, "DP-2 edge=top");
  EXPECT_FALSE(QFileInfo::exists(tree.config + "/new/vok/VOK.INI"));
}

TEST(BarPlaceFile, WhatCannotBeWrittenIsToldAndTheOldFileStays) {
  struct Case {
    const char* what;
    bool needsOrdinaryUser;  // root writes into a read-only folder
    void (*spoil)(const Tree& tree);
    QString folder;  // relative to the tree's root
  };
  const Case cases[] = {
      {"a plain file where the folder should be", false,
       [](const Tree& t) { WriteFile(t.root + "/in-the-way", "keep me"); }, "/in-the-way/vok"},
      {"a read-only folder", true,
       [](const Tree& t) { ::chmod(QFile::encodeName(t.config + "/vok").constData(), 0500); }, "/config/vok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsOrdinaryUser && ::getuid() == 0) continue;
    Tree tree;
    WriteFile(tree.config + "/vok/vok-dropper.conf", "edge=top\n");
    c.spoil(tree);
    const QString path = tree.root + c.folder + "/vok-dropper.conf";
    QString error;
    EXPECT_FALSE(WriteBarPlace(path, {Edge::Left, 0.5, QString()}, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    ::chmod(QFile::encodeName(tree.config + "/vok").constData(), 0700);
    EXPECT_EQ(ReadFile(tree.config + "/vok/vok-dropper.conf"), "edge=top\n");
    EXPECT_EQ(ReadFile(tree.root + "/in-the-way"), c.folder.startsWith("/in-the-way") ? "keep me" : "");
  }
}

// Stands in for starting vok: records each start.
struct Starts {
  std::vector<QByteArrayList> calls;
  VokStarter Starter() {
    return [this](const QByteArrayList& arguments, QString*) {
      calls.push_back(arguments);
      return true;
    };
  }
};

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButtons held) {
  const QPointF local = widget->mapFromGlobal(QPointF(global));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(BarPlaceDrag, ADraggedBarSettlesOnTheNearestEdgeAndSaysWhereWhileAClickStillOpensVok) {
  Starts starts;
  BarWindow bar(starts.Starter());
  bar.KeepTo({Edge::Right, 1.0, QString()});
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  const QRect area = bar.screen()->availableGeometry();
  EXPECT_EQ(bar.pos(), QPoint(area.right() + 1 - bar.width(), area.bottom() + 1 - bar.height()));
  QSignalSpy chosen(&bar, &BarWindow::PlaceChosen);

  // Pressed in its middle, dragged to near the top, a quarter along, and let go there.
  const QPoint start = bar.mapToGlobal(bar.rect().center());
  const QPoint end(area.left() + area.width() / 4, area.top() + 50);
  SendMouse(&bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
  SendMouse(&bar, QEvent::MouseMove, (start + end) / 2, Qt::LeftButton);
  SendMouse(&bar, QEvent::MouseMove, end, Qt::LeftButton);
  SendMouse(&bar, QEvent::MouseButtonRelease, end, Qt::NoButton);
  ASSERT_EQ(chosen.count(), 1);
  const BarPlace place = chosen[0][0].value<BarPlace>();
  EXPECT_EQ(place.edge, Edge::Top);
  EXPECT_EQ(place.screen, bar.screen()->name());
  EXPECT_EQ(bar.Place(), place);
  EXPECT_EQ(bar.pos(), CornerOnEdge(place, area, bar.size()));
  EXPECT_EQ(bar.y(), area.top());
  EXPECT_TRUE(starts.calls.empty()) << "a drag is not a click";

  // A press that moves less than a drag is still a click.
  const QPoint here = bar.mapToGlobal(bar.rect().center());
  SendMouse(&bar, QEvent::MouseButtonPress, here, Qt::LeftButton);
  SendMouse(&bar, QEvent::MouseMove, here + QPoint(1, 1), Qt::LeftButton);
  SendMouse(&bar, QEvent::MouseButtonRelease, here + QPoint(1, 1), Qt::NoButton);
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(starts.calls, std::vector<QByteArrayList>{QByteArrayList()});
}

// Undo last drop is in the menu while the last drop's list names an item that still lies in
// the recover directory as it arrived; the menu looks again each time it opens, as the tray's
// menu, filled once, must.
TEST(BarMenu, OpensVokUndoesTheLastDropEmptiesItAndQuits) {
  Tree tree;
  dropper_test::ScopedEnv runtime("XDG_RUNTIME_DIR", tree.runtime);
  Starts starts;
  BarWindow bar(starts.Starter());
  QMenu menu;
  bar.FillMenu(&menu);
  auto opened = [&menu] {
    emit menu.aboutToShow();
    QStringList texts;
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator() && action->isVisible()) texts.append(action->text());
    }
    return texts;
  };
  const QStringList without{"&Open VOK", "&Empty VOK", "&Quit"};
  const QStringList with{"&Open VOK", "&Undo last drop", "&Empty VOK", "&Quit"};
  EXPECT_EQ(opened(), without) << "no drop yet";

  const std::string bin = tree.bin.toStdString();
  WriteFile(tree.bin + "a.txt", "a");
  {
    LastDropList moved;
    ASSERT_TRUE(moved.Begin(LastDropKind::Moved, bin));
    moved.Add({"a.txt", tree.src.toStdString() + "/a.txt", PathFacts(bin + "a.txt")});
  }
  ASSERT_EQ(opened(), with);
  menu.actions()[0]->trigger();
  menu.actions()[1]->trigger();
  menu.actions()[2]->trigger();
  EXPECT_EQ(starts.calls, (std::vector<QByteArrayList>{{}, {"--undo"}, {"--empty"}}));

  // Changed since (its mode, here), then recovered: nothing of that drop is left to undo. The
  // change comes a tick of the file system's clock later, so that its change time tells it.
  QThread::msleep(20);
  ASSERT_EQ(chmod((bin + "a.txt").c_str(), 0600), 0);
  EXPECT_EQ(opened(), without) << "changed since the drop";
  ASSERT_TRUE(QFile::remove(tree.bin + "a.txt"));
  EXPECT_EQ(opened(), without) << "recovered since the drop";

  WriteFile(tree.bin + "b.txt", "b");
  {
    LastDropList deleted;
    ASSERT_TRUE(deleted.Begin(LastDropKind::Deleted, bin));
  }
  EXPECT_EQ(opened(), without) << "a drop that deleted its files";
}

}  // namespace
