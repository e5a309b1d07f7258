// SPDX-License-Identifier: GPL-3.0-or-later
// The arguments as VOK's command line.
#pragma once

#include <string>
#include <vector>

#include "app/command_options.h"

// What the system hands VOK. The text is the arguments joined by single blanks (what the run
// decision looks at); the names are the operands, each used exactly as given, less those that
// are empty or only blanks, tabs and line feeds. The options come first out of the arguments.
struct CommandLine {
  std::string text;
  std::vector<std::string> names;
  Options options;
};

CommandLine MakeCommandLine(int argc, const char* const* argv);
