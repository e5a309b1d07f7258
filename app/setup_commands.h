// SPDX-License-Identifier: GPL-3.0-or-later
// The recover directory from a shell with no window: --status tells how it stands, and
// --recover-dir chooses it, as Options does.
#pragma once

#include "app/command_options.h"

// The recover directory (and whether it is the desktop's Trash), its items, their disk space and
// the fill state, on standard output. 1 when there is no recover directory to use.
int StatusCommand();
// Makes DIR (relative to the working directory, or absolute) the recover directory, with every
// refusal of Options: a directory that is missing or not a directory, "/", the home directory or
// one above it, VOK's own, a link, one not the user's or one others may write. 0 once VOK.INI
// names it; 1 with a line on standard error when it was refused or could not be written.
int RecoverDirCommand(const Options& options);
