// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's command-line options, taken apart before the run is chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Command {
  Drop,        // no command: a drop, "/setup" or the window, chosen from the names as before
  List,        // --list
  Recover,     // --recover PATH...
  Empty,       // --empty
  Status,      // --status
  Undo,        // --undo
  RecoverDir,  // --recover-dir DIR
  Help,        // -h, --help
  Version,     // --version
  UsageError,  // anything that cannot be run; error says why
};

// How every question of the run is answered.
enum class Answer { Ask, Yes, No };

struct Options {
  Command command = Command::Drop;
  Answer answer = Answer::Ask;        // the last of --yes, --no, -f and -i counts
  bool askEach = false;               // -i: a question before each name is dropped
  bool missingIsNoError = false;      // -f: a name that names nothing is passed over in silence
  bool verbose = false;               // -v: a line on standard output for each name dropped
  bool nul = false;                   // -0: --list ends each path with a NUL byte
  bool haveTo = false;                // --to DIR was given
  std::string to;
  std::string recoverDirectory;       // --recover-dir DIR
  bool haveOlderThan = false;         // --older-than DAYS, with --empty
  long long olderThanDays = 0;
  bool haveLargerThan = false;        // --larger-than SIZE, with --empty
  std::uint64_t largerThanBytes = 0;
  std::vector<std::string> operands;  // the names (a drop) or the paths (--recover), in order
  std::string error;                  // UsageError: the line to print
  // UsageError for an unknown option: the argument it stood in. A file of that name is told how
  // it can be dropped (UsageErrorLine).
  std::string unknownArgument;
};

// Pure, to the rules of getopt_long: options may stand anywhere before "--"; a long option may
// be shortened to any beginning that no other long option shares, and takes its value as
// "--to=DIR" or as the next argument; short options may be bundled ("-fv"). --help and
// --version win over every other option and every mistake, the first of them given counting.
// Everything after "--", and every argument that does not start with "-", is an operand. An
// argument list without any option gives Command::Drop with every argument as an operand,
// exactly as the run would take it without this step.
Options ParseOptions(const std::vector<std::string>& args);

// The line a usage error prints: options.error, and for an unknown option whose argument is
// also the name of a file, how to drop that file.
std::string UsageErrorLine(const Options& options, bool fileOfThatNameExists);

// The one screen --help prints, drawn from the option table.
std::string UsageText();
