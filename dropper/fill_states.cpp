// SPDX-License-Identifier: GPL-3.0-or-later
// The six fill states: a table of meanings, and the titles and pictures drawn from it.
#include "dropper/fill_states.h"

#include <array>

namespace {

// In the order of the states, 1 first.
constexpr std::array<const char*, 6> kMeanings = {
    "empty",
    "1 to 4 files",
    "5 to 14 files",
    "15 files or more",
    "dropped files are deleted",
    "no recover directory",
};

constexpr const char* kTitleBeforeAnyState = "VOK";

bool IsFillState(int state) { return state >= kFirstFillState && state <= kLastFillState; }

}  // namespace

QString FillStateIcon(int state) {
  if (!IsFillState(state)) state = kFirstFillState;
  return QStringLiteral(":/dropper/VOK%1.svg").arg(state);
}

QString FillStateMeaning(int state) {
  if (!IsFillState(state)) return QString();
  return QString::fromLatin1(kMeanings[state - kFirstFillState]);
}

QString FillStateTitle(int state) {
  if (!IsFillState(state)) return QString::fromLatin1(kTitleBeforeAnyState);
  return QStringLiteral("VOK - %1 (%2)").arg(state).arg(FillStateMeaning(state));
}
