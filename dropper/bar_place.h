// SPDX-License-Identifier: GPL-3.0-or-later
// Where the bar keeps to: an edge of a screen and how far along it, and the small file of the
// bar's own that remembers it between runs.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

enum class Edge { Top, Bottom, Left, Right };

struct BarPlace {
  Edge edge = Edge::Right;
  // 0 at the edge's left or top end, 1 at its right or bottom end.
  double along = 1.0;
  // The screen's name; empty, or a screen that is not there: the primary screen.
  QString screen;

  bool operator==(const BarPlace&) const = default;
};

// The top-left corner of a bar of that size on the place's edge of area.
QPoint CornerOnEdge(const BarPlace& place, const QRect& area, const QSize& size);
// The place on the nearest edge of area for a bar that lies at bar (say, after a drag).
BarPlace NearestPlace(const QRect& bar, const QRect& area);

// $XDG_CONFIG_HOME/vok/vok-dropper.conf: the bar's own, never VOK.INI; "" when VOK's
// configuration is not the user's own (profile/own_configuration.h).
QString BarPlaceFile();
// The place the file names; the default place for what is missing or cannot be read ("" too).
BarPlace ReadBarPlace(const QString& path);
// Replaces the file in one step; false, with the reason in error, when it could not (for "",
// why VOK's configuration is not the user's own).
bool WriteBarPlace(const QString& path, const BarPlace& place, QString* error);
