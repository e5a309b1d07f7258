// SPDX-License-Identifier: GPL-3.0-or-later
// main(): the arguments become the command line that WinMain takes; its result is the exit code.
#include "app/win_main.h"

int main(int argc, char** argv) {
  return WinMain(nullptr, nullptr, MakeCommandLine(argc, argv), SW_SHOWNORMAL);
}
