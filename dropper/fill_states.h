// SPDX-License-Identifier: GPL-3.0-or-later
// The six fill states the bar can show: each one's picture and the words its title uses.
#pragma once

#include <QString>

inline constexpr int kFirstFillState = 1;
inline constexpr int kLastFillState = 6;

// The picture of a fill state, as a resource path (":/dropper/VOKn.svg").
QString FillStateIcon(int state);
// What a fill state means, in a few words ("1 to 4 files"), in the user's language.
QString FillStateMeaning(int state);
// The bar's title for a fill state, "VOK - 2 (1 to 4 files)", in the user's language; "VOK"
// before any is known.
QString FillStateTitle(int state);
// The same title in English whatever the language, as the bar reports each state on standard
// output for scripts and tests.
QString FillStateReport(int state);
