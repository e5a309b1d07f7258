// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and fonts: button faces composed from picture and label, icons, cursors, dialog units.
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <tuple>

#include "gui/button_faces.h"
#include "gui/control_texts.h"
#include "gui/gui_internal.h"

struct HICON__ {
  std::string name;
};
struct HCURSOR__ {
  int id;
};

namespace vokgui {

namespace {

const QColor kFaceGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

QString IconPath(const char* name) { return QStringLiteral(":/resources/icons/%1.svg").arg(QString::fromLatin1(name)); }

void DrawEdges(QPainter& p, const QRect& r, FaceKind kind, int outline) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (int i = 0; i < outline; ++i) {
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(i, i, -1 - i, -1 - i));
  }
  QRect in = r.adjusted(outline, outline, -outline, -outline);
  if (kind == FaceKind::Pressed) {
    p.setPen(kDarkGrey);
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    return;
  }
  for (int i = 0; i < 2; ++i) {
    p.setPen(Qt::white);
    p.drawLine(in.left() + i, in.top() + i, in.right() - i, in.top() + i);
    p.drawLine(in.left() + i, in.top() + i, in.left() + i, in.bottom() - i);
    p.setPen(kDarkGrey);
    p.drawLine(in.left() + i + 1, in.bottom() - i, in.right() - i, in.bottom() - i);
    p.drawLine(in.right() - i, in.top() + i + 1, in.right() - i, in.bottom() - i);
  }
}

// The largest font, no larger than the dialog's, in which the label fits: the regular face
// first, then the condensed one, a half point smaller each round. Its size says how readable
// the layout is.
QFont FittingFont(const QFont& base, const QString& label, const QSize& room, qreal* points) {
  QFont font = base;
  const qreal largest = base.pointSizeF() > 0 ? base.pointSizeF() : 8;
  for (qreal size = largest; size >= 5; size -= 0.5) {
    for (int stretch : {int(QFont::Unstretched), int(QFont::SemiCondensed), int(QFont::Condensed)}) {
      font.setPointSizeF(size);
      font.setStretch(stretch);
      QFontMetrics metrics(font);
      QRect needed = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignCenter | Qt::TextShowMnemonic, label);
      if (needed.width() <= room.width() && needed.height() <= room.height()) {
        *points = size;
        return font;
      }
    }
  }
  *points = 4.5;
  return font;
}

// Where the picture and the label go on a face.
struct Layout {
  QRect picture;  // empty: no picture
  QRect label;
  QString text;   // the label, with its mnemonic marker
  QFont font;
  qreal points = 0;
};

enum class Arrangement { Side, Stacked, Bare };

// Room kept round a face's picture and label, in the face's pixels: more of them on a screen
// of more pixels to the point, so the label keeps off the edge there too.
struct Spacing {
  int gap;      // between the picture and the label
  int padding;  // the label's width less what its text may take
};
Spacing SpacingFor(qreal scale) { return {qRound(2 * scale), qRound(4 * scale)}; }

Layout Arrange(Arrangement arrangement, const QRect& inner, const QString& marked, const QFont& base, Spacing spacing) {
  Layout layout;
  layout.text = marked;
  switch (arrangement) {
    case Arrangement::Side: {
      int side = std::min(inner.height(), inner.width() * 2 / 5);
      layout.picture = QRect(inner.left(), inner.top() + (inner.height() - side) / 2, side, side);
      layout.label = inner.adjusted(side + spacing.gap, 0, 0, 0);
      break;
    }
    case Arrangement::Stacked: {
      layout.text.replace('\n', ' ');
      int textHeight = std::min(inner.height() / 2, QFontMetrics(base).height());
      int side = inner.height() - textHeight;
      layout.picture = QRect(inner.left() + (inner.width() - side) / 2, inner.top(), side, side);
      layout.label = QRect(inner.left(), inner.top() + side, inner.width(), inner.height() - side);
      break;
    }
    case Arrangement::Bare:
      layout.label = inner;
      break;
  }
  layout.font = FittingFont(base, layout.text, layout.label.size() - QSize(spacing.padding, 0), &layout.points);
  return layout;
}

// One arrangement for all faces of a size, so that a column of buttons looks alike: the picture at the left and the label at the right, as the
// faces are drawn at full size; on small buttons the label under the picture on one line; a
// library face may leave its picture out when nothing else keeps its label readable.
Arrangement ChooseArrangement(const QRect& inner, const QFont& base, bool library, Spacing spacing) {
  static std::map<std::tuple<int, int, bool, QString, int>, Arrangement> chosen;
  auto key = std::make_tuple(inner.width(), inner.height(), library, base.toString(), spacing.padding);
  if (auto it = chosen.find(key); it != chosen.end()) return it->second;
  auto smallest = [&](Arrangement arrangement) {
    qreal points = 100;
    for (const ButtonFace& face : AllButtonFaces()) {
      if (arrangement == Arrangement::Bare && !face.libraryFace) continue;
      points = std::min(points, Arrange(arrangement, inner, FaceLabel(face), base, spacing).points);
    }
    return points;
  };
  const qreal readable = 7;
  qreal side = smallest(Arrangement::Side);
  qreal stacked = smallest(Arrangement::Stacked);
  Arrangement best = side >= readable || side + 0.25 >= stacked ? Arrangement::Side : Arrangement::Stacked;
  if (library && std::max(side, stacked) < readable && smallest(Arrangement::Bare) > std::max(side, stacked)) {
    best = Arrangement::Bare;
  }
  chosen[key] = best;
  return best;
}

}  // namespace

QImage ComposeFace(int id, const std::string& text, FaceKind kind, QSize size, const QFont& font, FaceLook look) {
  const bool isDefault = look.isDefault;
  const bool enabled = look.enabled;
  QImage image(size.expandedTo(QSize(8, 8)), QImage::Format_ARGB32_Premultiplied);
  image.fill(kFaceGrey);
  QPainter p(&image);
  const QRect all = image.rect();
  const int outline = isDefault ? 2 : 1;
  DrawEdges(p, all, kind, outline);

  const ButtonFace* face = FindButtonFace(id);
  // A button without a face of its own shows its text as the label.
  const QString label = face ? FaceLabel(*face) : DisplayText(text);
  const char* picturePath = nullptr;
  if (face) picturePath = (kind == FaceKind::Pressed && face->pressedPicture) ? face->pressedPicture : face->picture;
  QSvgRenderer renderer;
  const bool hasPicture = picturePath && renderer.load(QString::fromLatin1(picturePath));

  const int shift = kind == FaceKind::Pressed ? 2 : 0;
  const qreal scale = look.scale > 0 ? look.scale : 1;
  const Spacing spacing = SpacingFor(scale);
  const int margin = qRound((all.height() < 30 * scale ? 2 : 3) * scale);
  QRect inner = all.adjusted(outline + margin, outline + margin, -outline - margin, -outline - margin);
  // Decided on the plain outline, so that the default button looks like its neighbours.
  QRect plain = all.adjusted(1 + margin, 1 + margin, -1 - margin, -1 - margin);
  Arrangement arrangement =
      hasPicture ? ChooseArrangement(plain, font, face->libraryFace, spacing) : Arrangement::Bare;
  Layout layout = Arrange(arrangement, inner, label, font, spacing);
  if (hasPicture && !layout.picture.isEmpty()) {
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    if (!enabled) p.setOpacity(0.35);
    renderer.render(&p, QRectF(layout.picture.translated(shift, shift)));
    p.setOpacity(1.0);
  }

  p.setFont(layout.font);
  const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
  QRect textRect = layout.label.translated(shift, shift);
  if (!enabled) {
    p.setPen(Qt::white);
    p.drawText(textRect.translated(1, 1), flags, layout.text);
    p.setPen(kDarkGrey);
  } else {
    p.setPen(Qt::black);
  }
  QRect drawn;
  p.drawText(textRect, flags, layout.text, &drawn);
  if (kind != FaceKind::Normal) {
    QPen dotted(Qt::black, 1, Qt::DotLine);
    p.setPen(dotted);
    p.setBrush(Qt::NoBrush);
    QRect frame = drawn.adjusted(-2, -1, 1, 0).intersected(all.adjusted(outline + 1, outline + 1, -outline - 2, -outline - 2));
    p.drawRect(frame);
  }
  return image;
}

QImage RenderIcon(const char* name, QSize size) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer;
  if (name && renderer.load(IconPath(name))) {
    QPainter p(&image);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&p, QRectF(image.rect()));
  }
  return image;
}

QIcon IconByName(const char* name) {
  QIcon icon;
  for (int side : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(RenderIcon(name, QSize(side, side))));
  return icon;
}

QIcon IconOf(HICON icon) { return IconByName(icon ? icon->name.c_str() : "VOK1"); }

QFont TemplateFont(const DialogTemplate& tpl) {
  if (tpl.fontName == nullptr) return QApplication::font();
  QString family = QString::fromLatin1(tpl.fontName);
  QFont font;
  if (family.compare(QLatin1String("Helv"), Qt::CaseInsensitive) == 0 ||
      family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) {
    font = QFont(QStringLiteral("Sans Serif"));
  } else {
    font = QFont(family);
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(tpl.fontPoints > 0 ? tpl.fontPoints : 8);
  return font;
}

// The average character width as a dialog manager takes it: over the 52 letters, rounded.
void MeasureFont(const QFont& font, int* charWidth, int* charHeight) {
  QFontMetrics metrics(font);
  int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  *charWidth = std::max(1, (letters / 26 + 1) / 2);
  *charHeight = std::max(1, metrics.height());
}

namespace {
int Scale(int units, int base, int divisor) {
  long long product = static_cast<long long>(units) * base;
  long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}
}  // namespace

int UnitsToX(int units, int charWidth) { return Scale(units, charWidth, 4); }
int UnitsToY(int units, int charHeight) { return Scale(units, charHeight, 8); }

HICON LoadIcon(HINSTANCE, const char* name) noexcept {
  if (name == nullptr || !QFile::exists(IconPath(name))) return nullptr;
  static std::map<std::string, HICON__> icons;
  auto [it, added] = icons.try_emplace(name, HICON__{name});
  return &it->second;
}

namespace {
HCURSOR__ kArrow{IDC_ARROW};
HCURSOR__ kWait{IDC_WAIT};
HCURSOR current = &kArrow;
}  // namespace

HCURSOR LoadCursor(HINSTANCE, int id) noexcept { return id == IDC_WAIT ? &kWait : &kArrow; }

// The wait cursor is Qt's busy cursor over the whole application; any other cursor ends it.
HCURSOR SetCursor(HCURSOR cursor) noexcept {
  HCURSOR previous = current;
  bool wantWait = cursor != nullptr && cursor->id == IDC_WAIT;
  bool haveWait = current != nullptr && current->id == IDC_WAIT;
  if (wantWait && !haveWait) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!wantWait && haveWait) QApplication::restoreOverrideCursor();
  current = cursor;
  return previous;
}

}  // namespace vokgui
