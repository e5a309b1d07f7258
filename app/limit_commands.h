// SPDX-License-Identifier: GPL-3.0-or-later
// The limits and Undo from a shell: vok --undo, vok --empty --older-than DAYS --larger-than
// SIZE, and what vok --status says of the limits.
#pragma once

#include <string>

#include "app/command_options.h"
#include "store/limits.h"

// Puts back the last drop's items (store/undo.h); 1 when there was nothing to undo, the last drop
// was a deletion, or an item stayed.
int UndoCommand();
// Empties the items older than DAYS and larger than SIZE, after the Empty question; 1 when an
// item could not be deleted.
int EmptySomeCommand(const Options& options);
// --status's lines of the limits: each limit set, and what it would delete now.
std::string LimitsStatusLines(const Limits& limits, const LimitsLook& look);
