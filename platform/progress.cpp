// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of long work: when to show it, and where: the Qt module's window or the terminal line.
#include "platform/progress.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/gui_api.h"
#include "platform/gui_loader.h"
#include "platform/locale_formats.h"
#include "platform/message_box.h"
#include "platform/posix_io.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"

namespace {

constexpr std::int64_t kShowAfterMs = 1000;
// The window's events run this often, which keeps it lively without slowing the copy.
constexpr std::int64_t kWindowRefreshMs = 50;
constexpr std::int64_t kLineRefreshMs = 200;
constexpr int kMaxDepth = 4;
constexpr int kDefaultColumns = 80;
// On a narrow terminal the name keeps this much, and the amount is cut at the margin instead.
constexpr int kLeastNameColumns = 12;

// Coarse: read without a system call wherever the kernel maps its clock pages, and exact enough
// for a second's wait.
std::int64_t MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

ProgressClock clockNow = MonotonicMilliseconds;

enum class Sink { Undecided, Nothing, Window, Line };

// A run interrupted (Ctrl-C) while its line is up takes the line away first, so that the shell's
// prompt starts on a line of its own; then it ends as the signal would have ended it.
volatile sig_atomic_t lineOnScreen = 0;

void ClearLineAndEnd(int signal) {
  if (lineOnScreen) {
    static const char kClear[] = "\r\033[K";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kClear, sizeof kClear - 1);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Only where the signal would end the run: one the run was started to ignore stays ignored.
void ClearLineOnInterrupt() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : {SIGINT, SIGTERM, SIGQUIT}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction clearing {};
    clearing.sa_handler = ClearLineAndEnd;
    ::sigemptyset(&clearing.sa_mask);
    ::sigaction(signal, &clearing, nullptr);
  }
}

struct Amount {
  ProgressUnit unit = ProgressUnit::Files;
  std::uint64_t total = 0;
  std::uint64_t done = 0;
};

// One piece of work and the pieces begun inside it. Plain data, so that beginning, reporting
// and ending allocate nothing while nothing is shown.
struct Progress {
  int depth = 0;
  Amount levels[kMaxDepth];
  ProgressWork work = ProgressWork::Moving;
  HWND owner = nullptr;
  std::int64_t begunAt = 0;
  std::int64_t drawnAt = 0;
  Sink sink = Sink::Undecided;
  HWND window = nullptr;
  bool cancelled = false;
  bool lineShown = false;
};

Progress state;

// What each kind of work is called, in ProgressWork's order.
struct WorkWords {
  const char* title;       // the window's caption
  TextInContext lineWord;  // the terminal line's verb
};
constexpr WorkWords kWorkWords[] = {
    {kTitleMoving, kLineMoving},
    {kTitleRecovering, kLineRecovering},
    {kTitleEmptying, kLineEmptying},
};
const WorkWords& WordsOf(ProgressWork work) { return kWorkWords[static_cast<int>(work)]; }

// The innermost piece that has a place; deeper pieces leave its amount as it was.
Amount& Shown() { return state.levels[std::min(state.depth, kMaxDepth) - 1]; }
Amount* Innermost() { return state.depth <= kMaxDepth ? &state.levels[state.depth - 1] : nullptr; }

int Permille(const Amount& amount) {
  if (amount.total == 0) return 1000;
  const unsigned __int128 share = static_cast<unsigned __int128>(amount.done) * 1000 / amount.total;
  return static_cast<int>(std::min<unsigned __int128>(share, 1000));
}

void CancelPressed(void*) noexcept { state.cancelled = true; }

// The window where a message box would be on screen; else the line on a terminal.
void ChooseSink() {
  if (state.owner != nullptr || UnownedBoxesOnScreen()) {
    const GuiApi* gui = GuiModule();
    state.window = gui ? gui->OpenProgress(state.owner, Translate(WordsOf(state.work).title), CancelPressed, nullptr) : nullptr;
    if (state.window != nullptr) {
      state.sink = Sink::Window;
      return;
    }
  }
  state.sink = ::isatty(STDERR_FILENO) ? Sink::Line : Sink::Nothing;
}

// A job in the background leaves the terminal to the shell and the job in front.
bool InForeground() {
  const pid_t group = ::tcgetpgrp(STDERR_FILENO);
  return group < 0 || group == ::getpgrp();
}

int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kDefaultColumns;
  return size.ws_col;
}

// The longest start of text within room columns, cut between characters.
std::string_view HeadWithin(std::string_view text, int room) {
  std::size_t end = 0;
  int columns = 0;
  while (end < text.size()) {
    std::size_t next = end;
    const int width = CharacterColumns(text, end, &next);
    if (columns + width > room) break;
    columns += width;
    end = next;
  }
  return text.substr(0, end);
}

// The longest end of text within room columns.
std::string_view TailWithin(std::string_view text, int room) {
  // The characters' starts from the left, since UTF-8 is read forwards; then taken from the right.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); CharacterColumns(text, at, &at)) starts.push_back(at);
  std::size_t start = text.size();
  int columns = 0;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    std::size_t next = *it;
    const int width = CharacterColumns(text, *it, &next);
    if (columns + width > room) break;
    columns += width;
    start = *it;
  }
  return text.substr(start);
}

// Shortened in the middle, as the window shortens it: both ends of a long path stay in sight.
std::string ElideMiddle(std::string_view text, int room) {
  constexpr std::string_view kDots = "...";
  if (TextColumns(text) <= room) return std::string(text);
  if (room <= static_cast<int>(kDots.size())) return std::string(HeadWithin(text, std::max(room, 0)));
  const int head = (room - static_cast<int>(kDots.size()) + 1) / 2;
  const int tail = room - static_cast<int>(kDots.size()) - head;
  return std::string(HeadWithin(text, head)) + std::string(kDots) + std::string(TailWithin(text, tail));
}

// "vok: moving big.iso  1.2 GiB of 4.0 GiB  30%", within the terminal's width and one column to
// spare: a terminal that wraps at its last column would break the rewriting.
std::string LineText(std::string_view name, const std::string& amount, int percent) {
  const int room = TerminalColumns() - 1;
  const char* word = TranslateInContext(WordsOf(state.work).lineWord);
  const char* format = Translate(kFmtProgressLine);
  const auto shown = static_cast<unsigned>(percent);
  const int fixed = TextColumns(FormatText(format, word, "", amount.c_str(), shown));
  const std::string fitted = ElideMiddle(QuoteForTerminal(name), std::max(room - fixed, kLeastNameColumns));
  return std::string(HeadWithin(FormatText(format, word, fitted.c_str(), amount.c_str(), shown), room));
}

void DrawLine(std::string_view name, const std::string& amount, int percent) {
  if (!InForeground()) return;
  ClearLineOnInterrupt();
  const std::string line = "\r" + LineText(name, amount, percent) + "\033[K";
  // A terminal stopped with Ctrl-S blocks the write: no other run waits on VOK.INI meanwhile.
  const HeldLocksLetGo letGo;
  if (!WriteAll(STDERR_FILENO, line)) {
    state.sink = Sink::Nothing;  // a terminal that is gone: no more writes to find that out again
    state.lineShown = false;
    lineOnScreen = 0;
    return;
  }
  state.lineShown = true;
  lineOnScreen = 1;
}

void Draw(std::string_view name, std::int64_t now) {
  state.drawnAt = now;
  const Amount& amount = Shown();
  const std::string text = ProgressAmountText(amount.unit, amount.done, amount.total);
  if (state.sink == Sink::Window) {
    GuiModule()->UpdateProgress(state.window, std::string(name).c_str(), text.c_str(), Permille(amount));
  } else {
    DrawLine(name, text, Permille(amount) / 10);
  }
}

bool Due(std::int64_t now) {
  if (state.sink == Sink::Line && !state.lineShown) return true;
  return now - state.drawnAt >= (state.sink == Sink::Window ? kWindowRefreshMs : kLineRefreshMs);
}

}  // namespace

void BeginProgress(ProgressWork work, ProgressUnit unit, std::uint64_t total, HWND owner) {
  if (state.depth > 0) {
    ++state.depth;
    if (Amount* inner = Innermost()) *inner = Amount{unit, total, 0};
    return;
  }
  state = Progress{};
  state.depth = 1;
  state.levels[0] = Amount{unit, total, 0};
  state.work = work;
  state.owner = owner;
  state.begunAt = clockNow();
}

bool ReportProgress(std::string_view name, std::uint64_t done) {
  if (state.depth == 0) return true;
  if (Amount* inner = Innermost()) inner->done = done;
  if (state.sink == Sink::Nothing) return !state.cancelled;
  const std::int64_t now = clockNow();
  if (state.sink == Sink::Undecided) {
    if (now - state.begunAt < kShowAfterMs) return true;
    ChooseSink();
    if (state.sink != Sink::Nothing) Draw(name, now);
  } else if (Due(now)) {
    Draw(name, now);
  }
  return !state.cancelled;
}

void EndProgress() {
  if (state.depth == 0 || --state.depth > 0) return;
  if (state.sink == Sink::Window) GuiModule()->CloseProgress(state.window);
  ClearProgressLine();
  state = Progress{};
}

bool ProgressCancelled() { return state.depth > 0 && state.cancelled; }

void ClearProgressLine() {
  if (!state.lineShown) return;
  state.lineShown = false;
  lineOnScreen = 0;
  const HeldLocksLetGo letGo;
  WriteAll(STDERR_FILENO, "\r\033[K");
}

std::string ProgressAmountText(ProgressUnit unit, std::uint64_t done, std::uint64_t total) {
  const auto n = static_cast<unsigned long long>(done);
  if (unit == ProgressUnit::Files) {
    const auto whole = static_cast<unsigned long long>(total);
    return FormatText(TranslatePlural(kFmtFilesOf.singular, kFmtFilesOf.plural, static_cast<unsigned long>(whole)), n,
                      whole);
  }
  return FormatText(Translate(kFmtAmountOf), HumanBytes(done).c_str(), HumanBytes(total).c_str());
}

void SetProgressClock(ProgressClock clock) { clockNow = clock ? clock : MonotonicMilliseconds; }

HWND ProgressWindowShown() { return state.sink == Sink::Window ? state.window : nullptr; }

std::string HumanBytes(std::uint64_t bytes) {
  auto inUnit = [](const std::string& number, int unit) {
    return number + " " + TranslateInContext(kByteUnits[unit]);
  };
  if (bytes < 1024) return inUnit(std::to_string(bytes), 0);
  int unit = 1;
  while (unit < 6 && bytes >= (std::uint64_t{1} << (10 * (unit + 1)))) ++unit;
  const std::uint64_t scale = std::uint64_t{1} << (10 * unit);
  const std::uint64_t whole = bytes / scale;
  if (whole >= 10) return inUnit(std::to_string(whole), unit);
  const std::uint64_t tenths = (bytes % scale) * 10 / scale;
  return inUnit(std::to_string(whole) + DecimalSign() + std::to_string(tenths), unit);
}
