// The arguments as VOK's command line.
#pragma once

#include <string>
#include <vector>

// What the system hands VOK. The text is the arguments joined by single blanks (what the run
// decision looks at); the names are the arguments themselves, each used exactly as given, less
// those that are empty or only blanks, tabs and line feeds.
struct CommandLine {
  std::string text;
  std::vector<std::string> names;
};

CommandLine MakeCommandLine(int argc, const char* const* argv);
