// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows of the limits: when each item was dropped and what it takes, in
// its tooltip, and the space kept, in the title while limits are set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

// After each refresh: the list's tooltips, and the title.
void ShowWhatLimitsSee(HWND window);

// An item's line below its path in the tooltip: "dropped DATE, SIZE", the date in the user's
// locale; "" when the date cannot be shown.
std::string ItemTipLine(std::int64_t droppedAt, std::uint64_t bytes);
