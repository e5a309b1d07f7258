// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a display can be reached, asked before anything of Qt is loaded.
#pragma once

// A display is there: QT_QPA_PLATFORM set, or WAYLAND_DISPLAY or DISPLAY naming a display whose
// socket answers (a dead one would make Qt end the process).
bool HaveDisplay();
