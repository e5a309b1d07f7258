// SPDX-License-Identifier: GPL-3.0-or-later
// The [VOK] settings of a run and the two drive roots.
#pragma once

#include <string>

struct SettingsRecord {
  int SafeDelete = 1;
  int WarnDelete = 1;
  int WarnRecover = 1;
  int WarnEmpty = 1;
  int X = 10;
  int Y = 10;
  std::string VOKDirectory = "@:\\";  // the placeholder until a directory is chosen
  // The limits, 0 for none: items older than KeepDays days, and the oldest while the items
  // take more than KeepMegabytes MiB, are deleted for good at the end of a drop run.
  long long KeepDays = 0;
  long long KeepMegabytes = 0;
};

extern SettingsRecord Settings;

// "/" on this platform, which has no drive letters.
extern std::string CurrentDriveRoot;
extern std::string WindowsDriveRoot;

void LoadSettings();
void WorkOutDriveRoots();
void SaveOptions();
void SavePosition();
