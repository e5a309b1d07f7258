// SPDX-License-Identifier: GPL-3.0-or-later
// The arguments as VOK's command line: the options, one text for the run decision, the names
// for a drop run.
#include "app/command_line.h"

namespace {

bool IsBlankOnly(const std::string& argument) {
  return argument.find_first_not_of(" \t\n") == std::string::npos;
}

}  // namespace

CommandLine MakeCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(argv[i] != nullptr ? argv[i] : "");
    if (i > 1) commandLine.text += ' ';
    commandLine.text += arguments.back();
  }
  commandLine.options = ParseOptions(arguments);
  for (const std::string& operand : commandLine.options.operands) {
    if (!IsBlankOnly(operand)) commandLine.names.push_back(operand);
  }
  return commandLine;
}
