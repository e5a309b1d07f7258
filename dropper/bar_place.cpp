// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's place: the arithmetic of edges, and reading and writing the file that keeps it.
#include "dropper/bar_place.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <array>

#include "dropper/bar_texts.h"
#include "platform/files.h"
#include "profile/own_configuration.h"
#include "profile/profile.h"

namespace {

constexpr char kPlaceFileName[] = "vok-dropper.conf";

// These words are the file's format. After a rename, files written earlier would no longer match
// and would fall back to the default edge.
struct EdgeName {
  Edge edge;
  const char* name;
};
constexpr std::array<EdgeName, 4> kEdgeNames = {{
    {Edge::Top, "top"},
    {Edge::Bottom, "bottom"},
    {Edge::Left, "left"},
    {Edge::Right, "right"},
}};

// An edge outside the table gets the last name, "right", which is also the default of BarPlace.
const char* NameOf(Edge edge) {
  for (const EdgeName& e : kEdgeNames) {
    if (e.edge == edge) return e.name;
  }
  return kEdgeNames.back().name;
}

// The match is exact, case included. On no match *edge is left alone, so ReadBarPlace keeps the
// edge it had.
bool ReadEdge(const QByteArray& text, Edge* edge) {
  for (const EdgeName& e : kEdgeNames) {
    if (text == e.name) {
      *edge = e.edge;
      return true;
    }
  }
  return false;
}

bool IsHorizontal(Edge edge) { return edge == Edge::Top || edge == Edge::Bottom; }

// How far along free room a start of offset is, from 0 to 1; a bar as long as the edge has
// no room to move and sits at its start.
double Fraction(int offset, int room) { return room > 0 ? std::clamp(double(offset) / room, 0.0, 1.0) : 0.0; }

}  // namespace

// In an area of 1920 by 1080 at 0,0, a bar of 60 by 400 on the right edge with along 0.5 has 680
// pixels of room, so y is 340 and x is 1920 - 60 = 1860. A bar longer than the area has room 0 and
// starts at the area's left or top.
QPoint CornerOnEdge(const BarPlace& place, const QRect& area, const QSize& size) {
  const double along = std::clamp(place.along, 0.0, 1.0);
  const int x = area.left() + qRound(along * std::max(0, area.width() - size.width()));
  const int y = area.top() + qRound(along * std::max(0, area.height() - size.height()));
  switch (place.edge) {
    case Edge::Top:
      return {x, area.top()};
    case Edge::Bottom:
      // Adds the height instead of using bottom(), which in a QRect is top + height - 1 and would
      // put the bar one pixel too high.
      return {x, area.top() + area.height() - size.height()};
    case Edge::Left:
      return {area.left(), y};
    case Edge::Right:
      break;
  }
  return {area.left() + area.width() - size.width(), y};
}

// The inverse of CornerOnEdge. The bar of 60 by 400 at 1860,340 has its centre at 1889,539, which
// is 539, 540, 1889 and 30 from top, bottom, left and right; right wins, and along is 340 / 680 =
// 0.5.
BarPlace NearestPlace(const QRect& bar, const QRect& area) {
  const QPoint centre = bar.center();
  const std::array<std::pair<Edge, int>, 4> distances = {{
      {Edge::Top, centre.y() - area.top()},
      {Edge::Bottom, area.bottom() - centre.y()},
      {Edge::Left, centre.x() - area.left()},
      {Edge::Right, area.right() - centre.x()},
  }};
  // min_element returns the first of equal distances, so ties go by the order of the table: top,
  // bottom, left, right.
  const auto nearest = std::min_element(distances.begin(), distances.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
  // The screen stays empty, since neither rectangle names one.
  BarPlace place;
  place.edge = nearest->first;
  place.along = IsHorizontal(place.edge) ? Fraction(bar.left() - area.left(), area.width() - bar.width())
                                         : Fraction(bar.top() - area.top(), area.height() - bar.height());
  return place;
}

QString BarPlaceFile() {
  // Kept only among settings of the user's own, as vok keeps VOK.INI.
  if (!WhyNotOwnConfiguration().empty()) return QString();
  // Nothing is put between the two parts, so the directory has to come with its final slash.
  return QFile::decodeName(QByteArray::fromStdString(GetWindowsDirectory())) + kPlaceFileName;
}

// Each value is checked by itself, so one bad line costs only its own setting. When a key is
// repeated, the last valid value counts.
BarPlace ReadBarPlace(const QString& path) {
  BarPlace place;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return place;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Splits at the first equals sign, so a screen's name may hold others. Lines without one, such
    // as the comment WriteBarPlace puts first, are skipped.
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QByteArray key = line.left(eq).trimmed();
    const QByteArray value = line.mid(eq + 1).trimmed();
    bool numeric = false;
    if (key == "edge") {
      ReadEdge(value, &place.edge);
    } else if (key == "along") {
      const double along = value.toDouble(&numeric);
      // A value such as 1.5 is dropped, not clamped, and NaN fails both comparisons.
      if (numeric && along >= 0.0 && along <= 1.0) place.along = along;
    } else if (key == "screen") {
      place.screen = QString::fromUtf8(value);
    }
  }
  return place;
}

bool WriteBarPlace(const QString& path, const BarPlace& place, QString* error) {
  if (path.isEmpty()) {
    *error = QString::fromStdString(WhyNotOwnConfiguration());
    return false;
  }
  // QSaveFile does not create missing directories, so the parent has to exist before the open.
  if (!MakePrivateDirectories(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString())) {
    *error = BarFormatted(kFmtCannotCreateFolderOf, QFile::encodeName(path).constData());
    return false;
  }
  QSaveFile file(path);
  QByteArray text = "# Where vok-dropper keeps to, written by the bar when it is moved.\n";
  text += "edge=" + QByteArray(NameOf(place.edge)) + "\n";
  // Three decimals are off by at most 0.0005: with 680 pixels of room that is 0.34, which rounds
  // back to the same pixel, while with 1,860 it can be one pixel off.
  text += "along=" + QByteArray::number(std::clamp(place.along, 0.0, 1.0), 'f', 3) + "\n";
  // A screen's name is the system's; a line break in it would end the line early.
  if (!place.screen.isEmpty()) text += "screen=" + place.screen.toUtf8().replace('\n', ' ') + "\n";
  // The order matters: commit, which puts the new file in place of the old, is reached only after
  // a complete write. On a failure before that the old file stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    *error = BarFormatted(kFmtCannotWriteWhy, QFile::encodeName(path).constData(), file.errorString().toUtf8().constData());
    return false;
  }
  return true;
}
