// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a control condensed, or cut short where they end.
#include "gui/text_fitting.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>

#include "gui/control_texts.h"

namespace vokgui {

// Both functions measure words with the font that will draw them. FitOnOneLine returns at the
// first stretch that fits, so a caller must draw shown in the returned font; ElidedLines keeps its
// font and wraps over the room's height instead.
FittedText FitOnOneLine(const QFont& base, const QString& words, int width, int flags) {
  FittedText fitted{base, words, true};
  for (int stretch : kStretches) {
    fitted.font.setStretch(stretch);
    if (QFontMetrics(fitted.font).boundingRect(QRect(0, 0, 100000, 1000), flags, words).width() <= width) return fitted;
  }
  // The font still has the last stretch tried, so the cut is measured in the face returned; a
  // negative width counts as 0.
  fitted.shown = QFontMetrics(fitted.font).elidedText(words, Qt::ElideRight, std::max(width, 0), flags);
  fitted.whole = false;
  return fitted;
}

QString ElidedLines(const QString& words, const QFont& font, const QRect& room) {
  const QFontMetrics metrics(font);
  // A room 50 high with spacing 16 gets 3 lines, one 10 high still gets 1.
  const int lines = std::max(1, room.height() / metrics.lineSpacing());
  QString plain = WithoutMnemonic(words);
  // QTextLayout breaks at the separator, not at a newline; swapping one character for one keeps
  // textStart valid in plain.
  plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(plain, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList shown;
  layout.beginLayout();
  for (int i = 0; i < lines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(room.width());
    if (i == lines - 1) {
      // The rest on the last line, cut short where it no longer fits.
      QString rest = plain.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
      shown << metrics.elidedText(rest.trimmed(), Qt::ElideRight, room.width());
      break;
    }
    shown << plain.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
  }
  layout.endLayout();
  return shown.join(QLatin1Char('\n'));
}

}  // namespace vokgui
