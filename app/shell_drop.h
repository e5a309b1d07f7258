// SPDX-License-Identifier: GPL-3.0-or-later
// A drop run started from a shell with rm's options: -f, -i and -v as the drop's hooks.
#pragma once

#include "app/command_options.h"
#include "store/drop_files.h"

// The hooks for these options; they refer to nothing but static state, so the result may be
// kept for the whole run.
DropHooks ShellDropHooks(const Options& options);
