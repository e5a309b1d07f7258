// The main window's procedure, registered for the class "BorDlg_VOK".
#pragma once

#include "platform/win_types.h"

LRESULT VOKDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RefreshList(HWND window);
void ResetButtons(HWND window, int id);
