// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates as data: the window and every control, in template order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct ControlTemplate {
  int id;                 // -1 for a control without an id
  const char* className;  // "BorBtn", "Borshade", "borradio", "LISTBOX", "STATIC", "EDIT" (any case)
  const char* text;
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
