// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands in a terminal: --list, --recover and --empty, run through the store
// routines the window's refresh, Recover and Empty run.
#pragma once

#include "app/command_options.h"

class StoreCommand;

// False, after saying why, when no recover directory has been chosen.
bool RecoverDirectoryChosen();
// False, after saying why, when the command has no recover directory to work on.
bool RecoverDirectoryOpen(const StoreCommand& command);

// Each returns the run's exit status: 0 when all was done, 1 when a file was left as it was or
// the command could not run (no recover directory, a missing --to directory).
int ListCommand(const Options& options);
int RecoverCommand(const Options& options);
int EmptyCommand();
