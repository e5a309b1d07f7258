// SPDX-License-Identifier: GPL-3.0-or-later
// The last step of a run: the fill state posted to the launcher bar.
#pragma once

// 1 to 6 by the rules of the fill state, from the run's flags and settings as they stand.
int FillState();
void NotifyHost();
