// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a control's words into its room, as every text control does it: the font's own face
// when the words fit, else a condensed face, else the words cut short where they end, with an
// ellipsis the user sees.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace vokgui {

// The faces tried, widest first.
inline constexpr int kStretches[] = {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed};

struct FittedText {
  QFont font;
  QString shown;       // the words as drawn: whole, or cut short
  bool whole = true;
};

// Words on one line in width pixels; flags are Qt's text flags (Qt::TextShowMnemonic: an '&'
// marks the letter underlined, and stays in the words cut short).
FittedText FitOnOneLine(const QFont& base, const QString& words, int width, int flags);

// Words wrapped onto the lines of room whose last line ends in an ellipsis where the rest
// does not fit, in font. A mnemonic's '&' is taken out: a text cut short shows no underline.
QString ElidedLines(const QString& words, const QFont& font, const QRect& room);

}  // namespace vokgui
