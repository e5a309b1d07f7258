// The link swapper: what another user who may write in the recover directory does to it while
// one of the victim's commands runs.
#pragma once

// Run as `--swap-links DIR TARGET NAME...`: says "waiting" on standard output, waits for one line
// of standard input, then puts a symbolic link to TARGET in place of each NAME in DIR, one after
// the other and over again, until standard input ends; then prints "swaps N", N being how many
// of those links took a name.
int SwapLinks(int argc, char** argv);
