// SPDX-License-Identifier: GPL-3.0-or-later
// main(): the locale set up, then the arguments become the command line that WinMain takes; its
// result is the exit code.
#include "app/win_main.h"
#include "platform/process.h"
#include "platform/translate.h"

int main(int argc, char** argv) {
  // Before the locale's files are opened: a closed standard descriptor would be given to one.
  OpenStandardDescriptors();
  // Before the command line is read, whose refusals are already words for the user.
  SetUpTranslation();
  return WinMain(nullptr, nullptr, MakeCommandLine(argc, argv), SW_SHOWNORMAL);
}
