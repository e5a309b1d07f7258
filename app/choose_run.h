// SPDX-License-Identifier: GPL-3.0-or-later
// The decision of which run this is.
#pragma once

#include <string>

enum class RunOutcome { RefusedDrop, DropRun, DropRunWithoutNames, SecondInstance, WindowRun };

struct RunDecision {
  int DirMissing = 0;
  int SetupMode = 0;
  int HaveFiles = 0;
  RunOutcome outcome = RunOutcome::WindowRun;
};

// Whether another run of VOK is alive, as far as the run decision must know.
enum class OtherInstance { None, Runs };

// Pure: no service is asked anything.
RunDecision ChooseRun(const std::string& commandLineText, const std::string& vokDirectoryAsRead,
                      OtherInstance otherInstance);
