// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes: on screen through the Qt module, or in the terminal when a drop run has one;
// and VOK's exclamation boxes, in one place.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

// Returns IDOK, IDYES or IDNO. With an owner the box is on screen; without one it is in the
// terminal when standard input is one, else on screen when there is a display, else on
// standard error with a question answered by one line of standard input.
int CtlMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags);

// Every later question is answered so (IDYES or IDNO) without being asked; 0 asks again.
// Messages that are not questions are still shown.
void SetStandingAnswer(int answer);
int StandingAnswer();
// Boxes without an owner stay off the screen (a terminal command): in the terminal when
// standard input is one, else on standard error with the answer read from standard input.
void KeepBoxesOffScreen(bool off);
// A box without an owner would be on screen: standard input is no terminal, boxes are not kept
// off the screen, and there is a display.
bool UnownedBoxesOnScreen();

// While a box waits on the user, this run holds nothing that another run waits for. What can be
// held so (VOK.INI's lock, see profile/profile_lock.h) tells the boxes here how to let go of it
// whole and take it again: letGo returns what it let go of (nullptr: nothing was held), which
// takeAgain is given once the answer is in.
struct ReleaseWhileWaiting {
  void* (*letGo)();
  void (*takeAgain)(void* released);
};
void SetReleaseWhileWaiting(const ReleaseWhileWaiting* release);

// The same for as long as it lives, around anything else that may wait on the user's terminal
// or a slow reader: a progress line on a terminal stopped with Ctrl-S, a line into a full pipe.
class HeldLocksLetGo {
 public:
  HeldLocksLetGo();
  ~HeldLocksLetGo();
  HeldLocksLetGo(const HeldLocksLetGo&) = delete;
  HeldLocksLetGo& operator=(const HeldLocksLetGo&) = delete;

 private:
  void* released_;
};

// VOK's exclamation boxes, owned by the run's main window (none in a drop run), under VOK's
// caption: a text in the user's language already; a format of texts.h, translated here, whose
// one %s is a path. The path is quoted as a terminal would show it, so that no name can act on
// one.
void ShowExclamation(const std::string& text);
void ShowExclamationFormatted(const char* format, const std::string& path);

// Tests install an answerer that sees every box and returns the answer; none restores the real
// boxes. It answers where the box would be shown: after what is held has been let go.
using MessageBoxAnswerer =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, unsigned flags)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
