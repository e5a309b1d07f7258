// SPDX-License-Identifier: GPL-3.0-or-later
// The fill state posted to the launcher bar at the end of a run.
#include "app/notify_host.h"

#include "platform/host_link.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "store/recover_directory.h"
#include "store/recover_index.h"
#include "platform/run_state.h"
#include "store/settings.h"

namespace {

// The upper bounds are exclusive: 4 gives 2, 5 and 14 give 3, 15 gives 4.
int FillStateForCount(int count) {
  if (count == 0) return 1;
  if (count < 5) return 2;
  if (count < 15) return 3;
  return 4;
}

}  // namespace

// The order matters: a missing directory in a setup run wins over SafeDelete being off, and the
// items are counted only when neither applies.
int FillState() {
  if (Run.DirMissing && Run.SetupMode) return 6;
  if (Settings.SafeDelete == 0) return 5;
  const RecoverDirectory directory;
  return FillStateForCount(CountRecoverable(directory));
}

// The second class is tried only when the first finds no window; with neither, nothing is counted
// or posted.
void NotifyHost() {
  Run.hostWindow = FindWindow(kHostClassQuelmo, nullptr);
  if (Run.hostWindow == nullptr) Run.hostWindow = FindWindow(kHostClassDropper, nullptr);
  if (Run.hostWindow == nullptr) return;
  PostMessage(Run.hostWindow, WM_COMMAND, kFillStateCommand, MAKELPARAM(static_cast<std::uint16_t>(FillState()), 0));
}
