// SPDX-License-Identifier: GPL-3.0-or-later
// The one record of run state.
#include "platform/run_state.h"

RunState Run;
