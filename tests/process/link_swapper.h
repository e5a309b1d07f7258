// SPDX-License-Identifier: GPL-3.0-or-later
// The link swapper: what another user who may write in the recover directory does to it while
// one of the victim's commands runs.
#pragma once

// Run as `--swap-links DIR TARGET NAME...`: says "waiting" on standard output and reads one
// line of standard input, a number of microseconds. Once the first NAME has gone from DIR (the
// command it races has begun) and that time has passed, it puts a symbolic link to TARGET in
// place of each NAME, one after the other and over again, until standard input ends. It then prints "swaps N replaced R": N links took a name, R of
// them the place of a regular file (one the command had not reached yet).
int SwapLinks(int argc, char** argv);
