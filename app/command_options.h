// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's command-line options, taken apart before the run is chosen.
#pragma once

#include <string>
#include <vector>

enum class Command {
  Drop,        // no command: a drop, "/setup" or the window, chosen from the names as before
  List,        // --list
  Recover,     // --recover PATH...
  Empty,       // --empty
  Help,        // -h, --help
  Version,     // --version
  UsageError,  // anything that cannot be run; error says why
};

// How every question of the run is answered.
enum class Answer { Ask, Yes, No };

struct Options {
  Command command = Command::Drop;
  Answer answer = Answer::Ask;
  bool nul = false;                   // -0: --list ends each path with a NUL byte
  bool haveTo = false;                // --to DIR was given
  std::string to;
  std::vector<std::string> operands;  // the names (a drop) or the paths (--recover), in order
  bool anyOption = false;             // something on the line was an option, "--" included
  std::string error;                  // UsageError: the line to print
};

// Pure: options may stand anywhere before "--"; a long option's value may follow as
// "--to=DIR" or as the next argument. Everything after "--", and every argument that does not
// start with "-", is an operand. An argument list without any option gives Command::Drop with
// every argument as an operand, exactly as the run would take it without this step.
Options ParseOptions(const std::vector<std::string>& args);

// The one screen --help prints.
std::string UsageText();
