// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's entry point: prepares the run, carries out the run chosen, and tells the bar.
#pragma once

#include "app/command_line.h"
#include "platform/win_types.h"

// The process's exit status: 0 when the run did all it was asked, 1 when a named file was left
// as it was because of a failure or the window could not run.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const CommandLine& commandLine, int showCommand);
