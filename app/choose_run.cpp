// SPDX-License-Identifier: GPL-3.0-or-later
// The decision of which run this is, from the command line, the recover directory as read and
// whether another run of VOK is alive.
#include "app/choose_run.h"

#include "platform/text.h"
#include "resources/names.h"

RunDecision ChooseRun(const std::string& commandLineText, const std::string& vokDirectoryAsRead,
                      OtherInstance otherInstance) {
  RunDecision decision;
  decision.DirMissing = vokDirectoryAsRead == kPlaceholderDirectory ? 1 : 0;
  // Untrimmed on purpose: "/setup " or "/setup name" is an ordinary drop of names.
  decision.SetupMode = SameIgnoringAsciiCase(commandLineText, "/setup") ? 1 : 0;
  decision.HaveFiles = decision.SetupMode == 0 && !commandLineText.empty() ? 1 : 0;

  if (decision.HaveFiles) {
    decision.outcome = decision.DirMissing ? RunOutcome::RefusedDrop : RunOutcome::DropRun;
  } else if (decision.SetupMode) {
    decision.outcome = RunOutcome::DropRunWithoutNames;
  } else {
    decision.outcome = otherInstance == OtherInstance::Runs ? RunOutcome::SecondInstance : RunOutcome::WindowRun;
  }
  return decision;
}
