// SPDX-License-Identifier: GPL-3.0-or-later
// The Make-directory dialog that Options opens to create a directory inside the one it shows.
#pragma once

#include <string>

#include "platform/win_types.h"

// Runs the dialog over the Options dialog and creates the name typed inside shown. True with
// *made set to the new directory's path (ending in "/") when it was created; false when the
// dialog was cancelled or the directory could not be made, which has then been reported.
bool MakeDirectoryInside(HWND optionsDialog, const std::string& shown, std::string* made);

// A name that stays inside the directory it is made in: not empty, not absolute, and never
// climbing above its start with "..".
bool NameStaysInside(const std::string& name);
