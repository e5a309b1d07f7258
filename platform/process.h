// SPDX-License-Identifier: GPL-3.0-or-later
// What a VOK process sets up about itself before anything else.
#pragma once

#include <string>

// Standard input, output and error are open before anything else is: a run started with one of
// them closed (`vok FILE 2>&-`) would otherwise have its first open file take that number, and
// its messages would be written into the instance lock or VOK.INI, or a question answered by
// reading them. A closed one is opened on /dev/null.
void OpenStandardDescriptors();

// A message that cannot be printed (standard error piped into a `head` that has ended) is lost
// and the run goes on: SIGPIPE is ignored, so a write to a closed pipe fails instead of
// killing VOK halfway through its names.
void IgnoreBrokenPipes();

// Standard output and standard error as a terminal command uses them. A write returns false
// when the text could not all be written (a pipe whose reader has gone).
bool StandardOutputIsTerminal();
// Standard input is /dev/null: nobody can answer there (a launcher or the bar started the run).
bool StandardInputIsNothing();
bool WriteStandardOutput(const std::string& text);
void WriteStandardError(const std::string& text);

// The directory the running executable lies in, without a trailing "/"; empty when the system
// does not say. The Qt module and the catalogues are found from it.
std::string ExecutableDirectory();
