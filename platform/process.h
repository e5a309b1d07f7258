// SPDX-License-Identifier: GPL-3.0-or-later
// What a VOK process sets up about itself before anything else.
#pragma once

#include <string>

// A message that cannot be printed (standard error piped into a `head` that has ended) is lost
// and the run goes on: SIGPIPE is ignored, so a write to a closed pipe fails instead of
// killing VOK halfway through its names.
void IgnoreBrokenPipes();

// Standard output and standard error as a terminal command uses them. A write returns false
// when the text could not all be written (a pipe whose reader has gone).
bool StandardOutputIsTerminal();
bool WriteStandardOutput(const std::string& text);
void WriteStandardError(const std::string& text);
