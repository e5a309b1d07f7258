// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates as data: the window and every control, in template order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "resources/translatable.h"

// A control's text as a template gives it: English, translated where the control is made
// (gui/control_texts.cpp), with the context that tells a short word apart in the catalogue
// (NC_: {NC_("warning switch", "On")}) and whether it shows VOK's version where its %s stands.
struct TemplateText {
  const char* context = nullptr;
  const char* text = "";
  bool withVersion = false;
  constexpr TemplateText(const char* english) : text(english) {}
  constexpr TemplateText(const char* contextOf, const char* english) : context(contextOf), text(english) {}
  constexpr operator const char*() const { return text; }
};

// A text that shows VOK's version where its %s stands: the version stays out of the catalogue.
constexpr TemplateText WithVersion(const char* english) {
  TemplateText text(english);
  text.withVersion = true;
  return text;
}

// A picture button's text that gives it its face's mnemonic, the letter its label underlines in
// the user's language: Alt and that letter press it. kNoMnemonic gives it none, though its face
// still underlines the letter.
inline constexpr const char* kFaceMnemonic = "&";
inline constexpr const char* kNoMnemonic = "Button";

struct ControlTemplate {
  int id;                 // -1 for a control without an id
  const char* className;  // "BorBtn", "Borshade", "borradio", "LISTBOX", "STATIC", "EDIT" (any case)
  TemplateText text;
  std::uint32_t style;    // WS_*, BS_*, SS_*, ES_*, LBS_* of platform/win_types.h; BorShade: 1 or 4 in the low bits
  int x, y, cx, cy;       // dialog units
  // A label's: the id of the control it names. Its mnemonic moves the focus there, and a screen
  // reader hears the label's text as that control's name. 0 for none.
  int labelFor = 0;
};

struct DialogTemplate {
  const char* name;       // "VOKMAIN", "VOKMAIN_S", ...
  int number;             // resource number: VOKMAIN 7, VOKMAIN_S 8, ...
  const char* className;  // "BorDlg_VOK" or "BorDlg"
  const char* caption;    // nullptr for none
  std::uint32_t style;
  int x, y, cx, cy;       // dialog units
  const char* fontName;   // nullptr: the platform's default UI font
  int fontPoints;
  std::span<const ControlTemplate> controls;
};

// nullptr for a name that no template has.
const DialogTemplate* FindDialogTemplate(std::string_view name);
std::span<const DialogTemplate> AllDialogTemplates();
