// SPDX-License-Identifier: GPL-3.0-or-later
// The templates' texts translated where their windows and controls are made, and mnemonics of
// any letter.
#include "gui/control_texts.h"

#include <QKeyEvent>

#include <string_view>

#include "gui/button_faces.h"
#include "gui/gui_internal.h"
#include "gui/translated.h"
#include "platform/text.h"
#include "resources/names.h"

namespace vokgui {

namespace {

std::string Translated(const TemplateText& text) {
  if (text.text == nullptr || text.text[0] == '\0') return "";
  const char* translated = text.context ? TranslateInContext(text.context, text.text) : Translate(text.text);
  return text.withVersion ? FormatText(translated, kVersion) : std::string(translated);
}

// The controls whose text is words of VOK's: every one but the icons, the texts the program
// sets, the lists and the name box.
bool ShowsWords(const ControlTemplate& control) {
  const std::string kind = LowerCase(control.className);
  if (kind == "borshade" || kind == "borradio") return true;
  return kind == "static" && (control.style & 0x0F) != SS_ICON && !(control.style & SS_NOPREFIX);
}

// The letter a control's text marks, folded so that Alt+Ä finds "&ä" and Alt+Σ finds "&σ".
char32_t Folded(char32_t letter) {
  if (!QChar::isLetterOrNumber(letter)) return 0;
  return QChar::toCaseFolded(letter);
}

// The code point of text at i (a surrogate pair whole), and where the next one starts.
char32_t CodePointAt(const QString& text, qsizetype i, qsizetype* next) {
  *next = i + 1;
  if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *next = i + 2;
    return QChar::surrogateToUcs4(text[i], text[i + 1]);
  }
  return text[i].unicode();
}

// The letter after the first single '&' of text, as it is written; 0 for none.
char32_t MarkedLetter(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    qsizetype next = 0;
    return CodePointAt(text, i + 1, &next);
  }
  return 0;
}

// A picture button with a mnemonic takes its face's: "&" and the letter the label underlines.
std::string ButtonText(const ControlTemplate& control) {
  const ButtonFace* face = FindButtonFace(control.id);
  if (face == nullptr || std::string_view(control.text) != kFaceMnemonic) return Text(control.text);
  const char32_t letter = MarkedLetter(FaceLabel(*face));
  if (letter == 0) return "";
  return (QStringLiteral("&") + QString::fromUcs4(&letter, 1)).toStdString();
}

}  // namespace

std::string ControlText(const ControlTemplate& control) {
  if (LowerCase(control.className) == "borbtn") return ButtonText(control);
  return ShowsWords(control) ? Translated(control.text) : Text(control.text);
}

std::string CaptionText(const DialogTemplate& tpl) { return tpl.caption ? Translated(tpl.caption) : ""; }

QString FaceLabel(const ButtonFace& face) { return TranslatedInContext(face.label.context, face.label.text); }

QString WithoutMnemonic(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

char32_t MnemonicOf(const std::string& text) { return Folded(MarkedLetter(DisplayText(text))); }

char32_t MnemonicOf(const QKeyEvent& key) {
  // The text the key types, where the platform gives one; else the key's code, which for a
  // letter is its upper case.
  const QString typed = key.text();
  if (!typed.isEmpty()) {
    qsizetype next = 0;
    return Folded(CodePointAt(typed, 0, &next));
  }
  const auto code = static_cast<char32_t>(key.key());
  return code <= 0x10FFFF ? Folded(code) : 0;
}

}  // namespace vokgui
