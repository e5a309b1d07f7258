// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's procedure, registered for the class "BorDlg_VOK".
#pragma once

#include "platform/win_types.h"

class Listing;

// The refresh request, always sent (wParam 0, lParam 0): the main window runs RefreshList to its end.
constexpr UINT WM_REFRESHLIST = WM_USER;
// Its wParam when it comes from the window's watch on VOK.INI and the recover directory (another
// run dropped, recovered or emptied): the list is rebuilt, and what the user had selected and
// where the keyboard was stay as they were for the items still there.
constexpr WPARAM kRefreshAfterChange = 1;

LRESULT VOKDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What the refresh request does once a recover directory has been chosen (before that it
// brings up the first run's prompt): the directory label and the list rebuilt.
void RefreshList(HWND window);
// What the list shows, as the last refresh listed it: what Recover and Empty act on.
const Listing& ShownListing();
void ResetButtons(HWND window, int id);

// A coordinate moved by whole screen sizes into 0 ... size - 1, in signed 16-bit arithmetic;
// unchanged when there is no screen to measure (size 0).
int WrapIntoScreen(int value, int size);
