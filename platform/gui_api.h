// The table of calls the Qt module gives vok: the one boundary between the two halves.
// The module exports `extern "C" const GuiApi* VokGuiApi(int version)`.
#pragma once

#include <string>

#include "platform/win_types.h"

constexpr int kGuiApiVersion = 1;

struct GuiApi {
  // A message box on screen; returns IDOK, IDYES or IDNO.
  int (*MessageBox)(HWND owner, const std::string& text, const std::string& caption, unsigned flags);
  // The window calls of platform/window.h follow, one member each.
};
