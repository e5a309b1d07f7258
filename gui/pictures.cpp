// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and fonts: button faces composed from picture and label, icons, cursors, dialog units.
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <map>
#include <tuple>

#include "gui/button_faces.h"
#include "gui/control_texts.h"
#include "gui/gui_internal.h"
#include "gui/text_fitting.h"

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

// A label is never set smaller than this, whatever its language: a longer one goes onto two
// lines, or the buttons are made larger.
constexpr qreal kReadablePoints = 7;

// How a label is set in its room: the font, how readable it is, and whether it fits.
struct Setting {
  QFont font;
  qreal points = 0;    // the font's size, in points of the window (the face's scale taken out)
  bool whole = false;  // the label fits whole; otherwise it is drawn in the smallest font, cut short
};

// The largest font, no larger than the dialog's and no smaller than readable, in which the
// label fits its room with the flags given (one line, or as many as Qt::TextWordWrap and the
// label's line feeds make): the regular face first, then the condensed ones, a half point
// smaller each round.
Setting FittingFont(const QFont& base, const QString& label, const QSize& room, int flags, qreal scale) {
  Setting setting{base, 0, false};
  const qreal largest = base.pointSizeF() > 0 ? base.pointSizeF() : 8 * scale;
  const qreal smallest = kReadablePoints * scale;
  for (qreal size = largest; size >= smallest - 0.01; size -= 0.5 * scale) {
    for (int stretch : kStretches) {
      setting.font.setPointSizeF(size);
      setting.font.setStretch(stretch);
      const QRect needed = QFontMetrics(setting.font).boundingRect(QRect(0, 0, room.width(), 10000), flags, label);
      if (needed.width() <= room.width() && needed.height() <= room.height()) {
        setting.points = size / scale;
        setting.whole = true;
        return setting;
      }
    }
  }
  setting.points = kReadablePoints;
  return setting;
}

// Where the picture and the label go on a face.
struct Layout {
  QRect picture;  // empty: no picture
  QRect label;
  QString text;   // the label, with its mnemonic marker
  int flags = 0;  // how the label is drawn in its rectangle
  Setting setting;
};

// The picture at the left and the label beside it, on one line or two; the picture above and
// the label under it on one line, or on two under a smaller picture; the label alone.
enum class Arrangement { Side, Stacked, StackedTwoLines, Bare };
constexpr Arrangement kWithPicture[] = {Arrangement::Side, Arrangement::Stacked, Arrangement::StackedTwoLines};

// Room kept round a face's picture and label, in the face's pixels: more of them on a screen
// of more pixels to the point, so the label keeps off the edge there too.
struct Spacing {
  int gap;      // between the picture and the label
  int padding;  // the label's width less what its text may take
  qreal scale;  // the face's pixels to a pixel of the window
};
Spacing SpacingFor(qreal scale) { return {qRound(2 * scale), qRound(4 * scale), scale}; }

// The height two lines of a label take in the smallest readable font, as Qt sets them.
int TwoReadableLines(const QFont& base, qreal scale) {
  QFont font = base;
  font.setPointSizeF(kReadablePoints * scale);
  return QFontMetrics(font).boundingRect(QRect(0, 0, 1000, 1000), 0, QStringLiteral("Xg\nXg")).height();
}

Layout Arrange(Arrangement arrangement, const QRect& inner, const QString& marked, const QFont& base, Spacing spacing) {
  Layout layout;
  layout.text = marked;
  layout.flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextWordWrap;
  switch (arrangement) {
    case Arrangement::Side: {
      int side = std::min(inner.height(), inner.width() * 2 / 5);
      layout.picture = QRect(inner.left(), inner.top() + (inner.height() - side) / 2, side, side);
      layout.label = inner.adjusted(side + spacing.gap, 0, 0, 0);
      break;
    }
    case Arrangement::Stacked:
    case Arrangement::StackedTwoLines: {
      const bool twoLines = arrangement == Arrangement::StackedTwoLines;
      if (!twoLines) {
        layout.text.replace('\n', ' ');
        layout.flags &= ~Qt::TextWordWrap;
      }
      int textHeight = twoLines ? std::min(inner.height() * 3 / 4, TwoReadableLines(base, spacing.scale))
                                : std::min(inner.height() / 2, QFontMetrics(base).height());
      int side = inner.height() - textHeight;
      layout.picture = QRect(inner.left() + (inner.width() - side) / 2, inner.top(), side, side);
      layout.label = QRect(inner.left(), inner.top() + side, inner.width(), inner.height() - side);
      break;
    }
    case Arrangement::Bare:
      layout.label = inner;
      break;
  }
  layout.setting = FittingFont(base, layout.text, layout.label.size() - QSize(spacing.padding, 0), layout.flags,
                               spacing.scale);
  return layout;
}

// How readable an arrangement leaves the labels: how many of them do not fit, and the size of
// the least readable font among those that do.
struct Readability {
  int cutShort = 0;
  qreal points = 100;
};
using Faces = std::vector<const ButtonFace*>;

Readability ReadabilityOf(Arrangement arrangement, const QRect& inner, const QFont& base, Spacing spacing,
                          const Faces& faces) {
  Readability readability;
  for (const ButtonFace* face : faces) {
    const Setting setting = Arrange(arrangement, inner, FaceLabel(*face), base, spacing).setting;
    if (setting.whole) {
      readability.points = std::min(readability.points, setting.points);
    } else {
      ++readability.cutShort;
    }
  }
  return readability;
}

// The faces the templates show at a size (in a window's pixels, each template measured in its
// own font): those of a row of OK, Cancel and Help, or of a column of VOK's buttons. Every face
// at a size no template has (a picture of a face alone).
Faces FacesShownAt(QSize size) {
  static const std::map<std::pair<int, int>, Faces> shown = [] {
    std::map<std::pair<int, int>, Faces> bySize;
    for (const DialogTemplate& tpl : AllDialogTemplates()) {
      int charWidth = 0;
      int charHeight = 0;
      MeasureFont(TemplateFont(tpl), &charWidth, &charHeight);
      for (const ControlTemplate& control : tpl.controls) {
        const ButtonFace* face = FindButtonFace(control.id);
        if (face == nullptr || LowerCase(control.className) != "borbtn") continue;
        Faces& faces = bySize[{UnitsToX(control.cx, charWidth), UnitsToY(control.cy, charHeight)}];
        if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
      }
    }
    return bySize;
  }();
  if (auto it = shown.find({size.width(), size.height()}); it != shown.end()) return it->second;
  Faces all;
  for (const ButtonFace& face : AllButtonFaces()) all.push_back(&face);
  return all;
}

// One arrangement for all faces shown at a size, so that a column of buttons looks alike: the
// picture at the left and the label at the right, as the faces are drawn at full size, while
// every label stays readable there; else the label under the picture, on one line, or on two.
Arrangement ChooseArrangement(const QRect& inner, const QFont& base, Spacing spacing, QSize shownSize) {
  static std::map<std::tuple<int, int, QString, int, int, int>, Arrangement> chosen;
  auto key = std::make_tuple(inner.width(), inner.height(), base.toString(), spacing.padding, shownSize.width(),
                             shownSize.height());
  if (auto it = chosen.find(key); it != chosen.end()) return it->second;
  const Faces faces = FacesShownAt(shownSize);
  Arrangement best = kWithPicture[0];
  Readability bestReadability = ReadabilityOf(best, inner, base, spacing, faces);
  for (Arrangement arrangement : kWithPicture) {
    const Readability readability = ReadabilityOf(arrangement, inner, base, spacing, faces);
    // A later arrangement must fit more labels, or make them clearly more readable while the
    // one before leaves them too small.
    const bool fitsMore = readability.cutShort < bestReadability.cutShort;
    const bool clearer = readability.cutShort == bestReadability.cutShort && bestReadability.points < kReadablePoints + 0.5 &&
                         readability.points >= bestReadability.points + 0.25;
    if (fitsMore || clearer) {
      best = arrangement;
      bestReadability = readability;
    }
  }
  chosen[key] = best;
  return best;
}

}  // namespace

QImage ComposeFace(int id, const std::string& text, FaceKind kind, QSize size, const QFont& font, FaceLook look,
                   FaceFit* fit) {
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
  // Laid out on the plain outline, so that the default button looks like its neighbours: its
  // thicker outline takes a pixel of the margin.
  QRect plain = all.adjusted(1 + margin, 1 + margin, -1 - margin, -1 - margin);
  const QSize shownSize = (QSizeF(all.size()) / scale).toSize();
  Arrangement arrangement = hasPicture ? ChooseArrangement(plain, font, spacing, shownSize) : Arrangement::Bare;
  Layout layout = Arrange(arrangement, plain, label, font, spacing);
  // A library face whose own label is not readable beside its picture leaves the picture out;
  // the other faces keep theirs.
  if (hasPicture && face->libraryFace && !layout.setting.whole) {
    Layout bare = Arrange(Arrangement::Bare, plain, label, font, spacing);
    if (bare.setting.whole) layout = bare;
  }
  if (fit) *fit = FaceFit{layout.setting.whole, layout.setting.points, hasPicture && !layout.picture.isEmpty()};
  if (hasPicture && !layout.picture.isEmpty()) {
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    if (!enabled) p.setOpacity(0.35);
    renderer.render(&p, QRectF(layout.picture.translated(shift, shift)));
    p.setOpacity(1.0);
  }

  p.setFont(layout.setting.font);
  QRect textRect = layout.label.translated(shift, shift);
  if (!enabled) {
    p.setPen(Qt::white);
    p.drawText(textRect.translated(1, 1), layout.flags, layout.text);
    p.setPen(kDarkGrey);
  } else {
    p.setPen(Qt::black);
  }
  QRect drawn;
  p.drawText(textRect, layout.flags, layout.text, &drawn);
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
