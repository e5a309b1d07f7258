// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the Qt module vok-gui.so on first need: beside the executable in the build tree, or
// in the install's library directory (lib/vok/ beside bin/).
#pragma once

#include <string>

struct GuiApi;

// The module's calls; nullptr, after one clear line on standard error, when it cannot be loaded.
const GuiApi* GuiModule();
// True once the module has been loaded; never loads it.
bool GuiModuleLoaded();
// Tests name the module to load before its first use.
void SetGuiModulePath(const std::string& path);
