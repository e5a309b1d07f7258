// The main window's procedure, registered for the class "BorDlg_VOK".
#pragma once

#include "platform/win_types.h"

LRESULT VOKDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What the refresh request does: the first-run prompt while no recover directory has been
// chosen yet, else the directory label and the list rebuilt.
void PromptForDirectory(HWND window);
void RefreshList(HWND window);
void ResetButtons(HWND window, int id);

// A coordinate moved by whole screen sizes into 0 ... size - 1, in signed 16-bit arithmetic;
// unchanged when there is no screen to measure (size 0).
int WrapIntoScreen(int value, int size);
