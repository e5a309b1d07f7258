// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes in their three ways: a Qt box, the terminal, or standard error with the answer
// read from standard input.
#include "platform/message_box.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/gui_api.h"
#include "platform/display_probe.h"
#include "platform/gui_loader.h"
#include "platform/locale_formats.h"
#include "platform/posix_io.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"

namespace {

MessageBoxAnswerer& Answerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}

const ReleaseWhileWaiting* releaseWhileWaiting = nullptr;
int standingAnswer = 0;
bool offScreen = false;

bool IsQuestion(unsigned flags) { return (flags & 0x0F) == MB_YESNO; }

// One line of standard input, read a byte at a time so that nothing past the line is taken
// from a pipe that later boxes (or a later process) will read. False at end of input.
bool ReadLine(std::string& line) {
  line.clear();
  char c;
  for (;;) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(STDIN_FILENO, &c, 1); });
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    line.push_back(c);
  }
}

int AnswerFromInput(unsigned flags) {
  if (!IsQuestion(flags)) return IDOK;
  std::string line;
  if (!ReadLine(line)) return IDNO;
  return AnswerIsYes(line) ? IDYES : IDNO;
}

// "CAPTION: TEXT", as a terminal or standard error shows a box.
std::string Shown(const std::string& text, const std::string& caption) {
  return FormatText(Translate(kFmtCaptionAndText), caption.c_str(), text.c_str());
}

// The terminal: the question ends in a prompt on the same line.
int TerminalBox(const std::string& text, const std::string& caption, unsigned flags) {
  ClearProgressLine();
  const std::string shown = Shown(text, caption);
  if (IsQuestion(flags)) {
    WriteAll(STDERR_FILENO, shown + Translate(kMsgYesNoPrompt));
    return AnswerFromInput(flags);
  }
  WriteAll(STDERR_FILENO, shown + "\n");
  return IDOK;
}

// No terminal and no screen: the text on standard error, the answer from one line of input.
int StandardErrorBox(const std::string& text, const std::string& caption, unsigned flags) {
  ClearProgressLine();
  WriteAll(STDERR_FILENO, Shown(text, caption) + "\n");
  return AnswerFromInput(flags);
}

// A module that cannot be loaded has already said so; the box then goes to standard error and a
// question counts as No, since nobody was asked.
int ScreenBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
  if (const GuiApi* gui = GuiModule(); gui != nullptr && gui->MessageBox != nullptr) {
    return gui->MessageBox(owner, text.c_str(), caption.c_str(), flags);
  }
  WriteAll(STDERR_FILENO, Shown(text, caption) + "\n");
  return IsQuestion(flags) ? IDNO : IDOK;
}

}  // namespace

void SetReleaseWhileWaiting(const ReleaseWhileWaiting* release) { releaseWhileWaiting = release; }

HeldLocksLetGo::HeldLocksLetGo() : released_(releaseWhileWaiting != nullptr ? releaseWhileWaiting->letGo() : nullptr) {}

HeldLocksLetGo::~HeldLocksLetGo() {
  if (released_ != nullptr) releaseWhileWaiting->takeAgain(released_);
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { Answerer() = std::move(answerer); }

void SetStandingAnswer(int answer) { standingAnswer = answer; }

int StandingAnswer() { return standingAnswer; }

void KeepBoxesOffScreen(bool off) { offScreen = off; }

bool UnownedBoxesOnScreen() { return !::isatty(STDIN_FILENO) && !offScreen && HaveDisplay(); }

namespace {

int ShowBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
  if (owner != nullptr) return ScreenBox(owner, text, caption, flags);
  if (UnownedBoxesOnScreen()) return ScreenBox(owner, text, caption, flags);
  if (::isatty(STDIN_FILENO)) return TerminalBox(text, caption, flags);
  return StandardErrorBox(text, caption, flags);
}

}  // namespace

int CtlMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
  if (standingAnswer != 0 && IsQuestion(flags)) return standingAnswer;
  // No other run waits on VOK.INI while this one waits on the user.
  void* released = releaseWhileWaiting != nullptr ? releaseWhileWaiting->letGo() : nullptr;
  const int answer = Answerer() ? Answerer()(owner, text, caption, flags) : ShowBox(owner, text, caption, flags);
  if (released != nullptr) releaseWhileWaiting->takeAgain(released);
  return answer;
}

void ShowExclamation(const std::string& text) {
  CtlMessageBox(Run.mainWindow, text, Translate(kCaptionVok), MB_ICONEXCLAMATION | MB_OK);
}

void ShowExclamationFormatted(const char* format, const std::string& path) {
  ShowExclamation(FormatText(Translate(format), QuoteForTerminal(path).c_str()));
}
