// VOK's entry point and the decision of which run this is.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

// What the system hands VOK. The text is the arguments joined by single blanks (what the run
// decision looks at); the names are the arguments themselves, each used exactly as given, less
// those that are empty or only blanks, tabs and line feeds.
struct CommandLine {
  std::string text;
  std::vector<std::string> names;
};

CommandLine MakeCommandLine(int argc, const char* const* argv);

enum class RunOutcome { RefusedDrop, DropRun, DropRunWithoutNames, SecondInstance, WindowRun };

struct RunDecision {
  int DirMissing = 0;
  int SetupMode = 0;
  int HaveFiles = 0;
  RunOutcome outcome = RunOutcome::WindowRun;
};

// Pure: no service is asked anything.
RunDecision ChooseRun(const std::string& commandLineText, const std::string& vokDirectoryAsRead,
                      bool anotherInstanceRuns);

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const CommandLine& commandLine, int showCommand);
