// SPDX-License-Identifier: GPL-3.0-or-later
// The two commands of the main window that change the recover store: Recover and Empty.
#pragma once

#include "platform/win_types.h"

void RecoverSelected(HWND window);
void EmptyWastebasket(HWND window);
