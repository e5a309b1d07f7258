// The arguments as VOK's command line: one text for the run decision, the names for a drop run.
#include "app/command_line.h"

namespace {

bool IsBlankOnly(const std::string& argument) {
  return argument.find_first_not_of(" \t\n") == std::string::npos;
}

}  // namespace

CommandLine MakeCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i] != nullptr ? argv[i] : "";
    if (i > 1) commandLine.text += ' ';
    commandLine.text += argument;
    if (!IsBlankOnly(argument)) commandLine.names.push_back(std::move(argument));
  }
  return commandLine;
}
