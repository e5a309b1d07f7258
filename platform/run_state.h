// SPDX-License-Identifier: GPL-3.0-or-later
// The global state of one run: handles, the template-name table and the start-up flags.
#pragma once

#include <array>
#include <string>

#include "platform/win_types.h"

struct RunState {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;  // 0 for a whole drop run; owner of every later message box
  HWND hostWindow = nullptr;
  int DirMissing = 0;
  int SetupMode = 0;
  // VOKMAIN, VOKABOUT, VOKSETDIR, OPTIONS, MAKEDIR, VOKWARN, with "_S" on wide screens.
  std::array<std::string, 6> templateNames{"VOKMAIN", "VOKABOUT", "VOKSETDIR", "OPTIONS", "MAKEDIR", "VOKWARN"};
};

enum TemplateIndex { kMainTemplate, kAboutTemplate, kSetDirTemplate, kOptionsTemplate, kMakeDirTemplate, kWarnTemplate };

extern RunState Run;
