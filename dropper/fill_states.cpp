// SPDX-License-Identifier: GPL-3.0-or-later
// The six fill states: a table of meanings, and the titles and pictures drawn from it.
#include "dropper/fill_states.h"

#include "dropper/bar_texts.h"

namespace {

// A name, the same in every language.
constexpr const char* kTitleBeforeAnyState = "VOK";

bool IsFillState(int state) { return state >= kFirstFillState && state <= kLastFillState; }

}  // namespace

QString FillStateIcon(int state) {
  if (!IsFillState(state)) state = kFirstFillState;
  return QStringLiteral(":/dropper/VOK%1.svg").arg(state);
}

QString FillStateMeaning(int state) {
  if (!IsFillState(state)) return QString();
  return BarText(kFillStateMeanings[state - kFirstFillState]);
}

QString FillStateTitle(int state) {
  if (!IsFillState(state)) return QString::fromLatin1(kTitleBeforeAnyState);
  return BarFormatted(kFmtBarTitle, state, FillStateMeaning(state).toUtf8().constData());
}

QString FillStateReport(int state) {
  if (!IsFillState(state)) return QString::fromLatin1(kTitleBeforeAnyState);
  return QString::asprintf(kFmtBarTitle, state, kFillStateMeanings[state - kFirstFillState]);
}
