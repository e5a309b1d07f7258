// SPDX-License-Identifier: GPL-3.0-or-later
// The six fill states: a table of meanings, and the titles and pictures drawn from it.
#include "dropper/fill_states.h"

#include "resources/texts.h"

namespace {

constexpr const char* kTitleBeforeAnyState = "VOK";

bool IsFillState(int state) { return state >= kFirstFillState && state <= kLastFillState; }

}  // namespace

QString FillStateIcon(int state) {
  if (!IsFillState(state)) state = kFirstFillState;
  return QStringLiteral(":/dropper/VOK%1.svg").arg(state);
}

QString FillStateMeaning(int state) {
  if (!IsFillState(state)) return QString();
  return QString::fromLatin1(kFillStateMeanings[state - kFirstFillState]);
}

QString FillStateTitle(int state) {
  if (!IsFillState(state)) return QString::fromLatin1(kTitleBeforeAnyState);
  return QStringLiteral("VOK - %1 (%2)").arg(state).arg(FillStateMeaning(state));
}
