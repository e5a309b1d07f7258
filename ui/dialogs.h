// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog procedures the main window runs, and the small helpers they share.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"
#include "platform/run_state.h"

LRESULT OPTIONSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MAKEDIRPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SETDIRPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GENERICDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WARNDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog of the run's template table modally over owner; its EndDialog result.
LRESULT RunDialog(TemplateIndex which, HWND owner, DLGPROC proc);

// Lists directory (absolute, or relative to the directory the dialog shows) into listId and
// labelId with the given file types; 0 when it cannot be listed.
int ListDirectory(HWND dialog, const std::string& directory, int listId, int labelId, unsigned fileType);
// The listing of subdirectories and drives the directory dialogs show.
constexpr unsigned kDirectoriesAndDrives = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

// The positions of the items selected in the main window's list, in list order, all of them.
std::vector<int> SelectedItems(HWND mainWindow);

// Room for a path of this platform and its terminator, for GetDlgItemText.
constexpr int kPathRoom = 4096;
