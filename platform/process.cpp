// SPDX-License-Identifier: GPL-3.0-or-later
// Process-wide settings of a VOK run, and its standard output and error.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include "platform/posix_io.h"

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool WriteStandardOutput(const std::string& text) { return WriteAll(STDOUT_FILENO, text); }

void WriteStandardError(const std::string& text) { WriteAll(STDERR_FILENO, text); }
