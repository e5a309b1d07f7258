// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of long work (a copy across file systems, a Recover or an Empty of many files): nothing
// while the work is over within about a second, then a window with Cancel, or a line that
// rewrites itself on the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_types.h"

enum class ProgressWork { Moving, Recovering, Emptying };
enum class ProgressUnit { Bytes, Files };

// Begins a piece of work of total bytes or files. owner is the run's main window, nullptr in a
// drop run. The window appears where a message box would be on screen (a window run, or a drop
// run with a display and no terminal), the line where standard error is a terminal and there is
// no window; neither where the work is over within about a second. Work begun while other work is
// under way is part of it: it shows in the same window or line until its end, and then the outer
// work's amount comes back.
void BeginProgress(ProgressWork work, ProgressUnit unit, std::uint64_t total, HWND owner);
// The name under way and how much of the innermost work's total is done. False once the user has
// pressed Cancel, until the outermost work ends: the caller stops after the file under way. While
// nothing is shown it costs a clock read; once something is, it lets the window's events run every
// 50 ms or so.
bool ReportProgress(std::string_view name, std::uint64_t done);
void EndProgress();
// Whether the user has pressed Cancel in the work under way (false once the outermost has ended).
bool ProgressCancelled();

// Takes the terminal line away before other text goes to standard error; the next report puts it
// back.
void ClearProgressLine();

// Bytes in binary units, cut down rather than rounded (never "4.0 GiB of 4.0 GiB" before the
// end): one decimal under ten, none from ten on ("512 B", "3.9 KiB", "120 MiB").
std::string HumanBytes(std::uint64_t bytes);

// How much is done, as the window and the line show it: "120 MiB of 4.0 GiB", "3 of 10 files".
std::string ProgressAmountText(ProgressUnit unit, std::uint64_t done, std::uint64_t total);

// For tests: the clock, in milliseconds (nullptr: the system's monotonic clock), and the progress
// window on screen now (nullptr for none).
using ProgressClock = std::int64_t (*)();
void SetProgressClock(ProgressClock clock);
HWND ProgressWindowShown();
