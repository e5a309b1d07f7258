// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the templates' windows and controls in the user's language, and the mnemonics
// they carry.
#pragma once

#include <QString>

#include <string>

#include "gui/dialog_template.h"

class QKeyEvent;
struct ButtonFace;

namespace vokgui {

// What a control made from the template shows first: a label's, a frame's or a radio's text
// from the catalogue (with VOK's version where the template asks for it); a picture button's
// mnemonic, from its face's label in the user's language; the names of icons and the texts the
// program sets, as they are.
std::string ControlText(const ControlTemplate& control);
// The window's caption in the user's language; empty for none.
std::string CaptionText(const DialogTemplate& tpl);
// A face's label in the user's language, with '&' before the letter it underlines.
QString FaceLabel(const ButtonFace& face);

// A text as it reads: without the '&' that marks a mnemonic ("&&" is one '&').
QString WithoutMnemonic(const QString& text);

// The letter after a single '&' (any letter of any script, or a digit), case-folded; 0 for
// none. "&&" is an '&' of the text.
char32_t MnemonicOf(const std::string& text);
// The letter of a key pressed with Alt, case-folded as MnemonicOf folds; 0 for a key that
// types no letter or digit.
char32_t MnemonicOf(const QKeyEvent& key);

}  // namespace vokgui
