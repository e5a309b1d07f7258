// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of long work on a terminal and without one: when the line appears, what it says,
// that it gives way to questions, and that short work or no terminal shows nothing at all.
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <string>

#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/translate.h"
#include "resources/texts.h"

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::int64_t fakeNow = 0;
std::int64_t FakeClock() { return fakeNow; }

// A report at a moment of the fake clock.
bool ReportAt(std::int64_t now, const char* name, std::uint64_t done) {
  fakeNow = now;
  return ReportProgress(name, done);
}

void Mark(const char* text) { ::write(STDERR_FILENO, text, std::char_traits<char>::length(text)); }

void NoDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
}

struct ChildOutput {
  std::string text;
  int status = -1;
};

// Runs scenario in a child whose standard streams are a terminal of the given width (it is the
// terminal's foreground job); what the child wrote there, and how it ended. The scenario's own
// result is its exit status: 0 when its checks held.
ChildOutput RunOnTerminal(unsigned short columns, int (*scenario)()) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    NoDisplay();
    SetProgressClock(FakeClock);
    ::_exit(scenario());
  }
  ChildOutput output;
  if (child < 0) return output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      output.text.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed its side
    }
  }
  ::close(master);
  ::waitpid(child, &output.status, 0);
  return output;
}

bool EndedWell(const ChildOutput& output) { return WIFEXITED(output.status) && WEXITSTATUS(output.status) == 0; }

std::string Line(const std::string& text) { return "\r" + text + "\033[K"; }
const std::string kCleared = "\r\033[K";

int BigMove() {
  BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, nullptr);
  bool going = ReportAt(0, "big.iso", 0) && ReportAt(999, "big.iso", kGiB);
  Mark("|");
  going = going && ReportAt(1000, "big.iso", 1229 * kMiB);
  going = going && ReportAt(1199, "big.iso", 2 * kGiB);  // too soon to draw again
  going = going && ReportAt(1200, "big.iso", 3 * kGiB);
  EndProgress();
  return going ? 0 : 1;
}

TEST(ProgressOnTerminal, NothingForASecondThenALineThatRewritesItselfAndIsClearedAtTheEnd) {
  const ChildOutput output = RunOnTerminal(80, BigMove);
  EXPECT_TRUE(EndedWell(output)) << "a report returned false on a terminal";
  EXPECT_EQ(output.text, "|" + Line("vok: moving big.iso  1.2 GiB of 4.0 GiB  30%") +
                             Line("vok: moving big.iso  3.0 GiB of 4.0 GiB  75%") + kCleared);
}

int MoveInterrupted() {
  BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, nullptr);
  ReportAt(0, "big.iso", 0);
  ReportAt(1000, "big.iso", kGiB);
  ::raise(SIGINT);
  return 0;
}

TEST(ProgressOnTerminal, AnInterruptTakesTheLineAwayAndEndsTheRunAsTheSignalWould) {
  const ChildOutput output = RunOnTerminal(80, MoveInterrupted);
  EXPECT_TRUE(WIFSIGNALED(output.status) && WTERMSIG(output.status) == SIGINT) << output.status;
  EXPECT_EQ(output.text, Line("vok: moving big.iso  1.0 GiB of 4.0 GiB  25%") + kCleared);
}

std::string movedName;  // the name MoveOfName reports, set before the child starts

int MoveOfName() {
  BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, nullptr);
  ReportAt(0, "x", 0);
  ReportAt(1000, movedName.c_str(), kGiB);
  EndProgress();
  return 0;
}

TEST(ProgressOnTerminal, ANameIsQuotedAndShortenedInTheMiddleToFitTheWidth) {
  const std::string hostile = "/home/ann/Videos/\x1B]0;owned\a/a very long name indeed, that goes on.mkv";
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
  struct Case {
    unsigned short columns;
    std::string name;
    std::string line;
  };
  const Case kCases[] = {
      {80, hostile, "vok: moving '/home/ann/Videos/'$..., that goes on.mkv'  1.0 GiB of 4.0 GiB  25%"},
      // The name keeps some room on a narrow terminal, and the amount is cut instead.
      {40, hostile, "vok: moving '/hom...mkv'  1.0 GiB of 4."},
      // Cut between characters, each counted two columns wide.
      {40, accents, "vok: moving \xC3\xA9\xC3\xA9...\xC3\xA9\xC3\xA9  1.0 GiB of 4.0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    movedName = c.name;
    const ChildOutput output = RunOnTerminal(c.columns, MoveOfName);
    EXPECT_EQ(output.text, Line(c.line) + kCleared);
  }
}

// Where the locale knows UTF-8, an accented letter takes the one column the terminal gives it,
// and a wide one two: a German name is no longer cut short at half the line.
int MoveOfNameInUtf8() {
  std::setlocale(LC_ALL, "C.UTF-8");
  return MoveOfName();
}

TEST(ProgressOnTerminal, ANameTakesTheColumnsItsCharactersTakeOnTheTerminal) {
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "\xE6\x97\xA5";
  struct Case {
    std::string name;
    std::string line;
  };
  const Case kCases[] = {
      {accents, "vok: moving " + accents + "  1.0 GiB of 4.0 GiB  25%"},
      // 42 columns for the name: ten wide letters, the dots, and nine (a tenth would pass the room).
      {wide, "vok: moving " + wide.substr(0, 3 * 10) + "..." + wide.substr(0, 3 * 9) + "  1.0 GiB of 4.0 GiB  25%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    movedName = c.name;
    const ChildOutput output = RunOnTerminal(80, MoveOfNameInUtf8);
    EXPECT_EQ(output.text, Line(c.line) + kCleared);
  }
}

// On a German desktop the line is German, with the locale's decimal comma and per cent form.
int MoveOnAGermanDesktop() {
  ::unsetenv("LC_ALL");
  ::setenv("LANG", "de_DE.UTF-8", 1);
  ::setenv("LOCPATH", VOK_BUILD_DIR "/locales", 1);
  SetUpTranslation();
  return BigMove();
}

TEST(ProgressOnTerminal, OnAGermanDesktopTheLineIsGerman) {
  const ChildOutput output = RunOnTerminal(80, MoveOnAGermanDesktop);
  EXPECT_EQ(output.text, "|" + Line("vok: Verschieben big.iso  1,2 GiB von 4,0 GiB  30 %") +
                             Line("vok: Verschieben big.iso  3,0 GiB von 4,0 GiB  75 %") + kCleared);
}

// A question in the terminal starts on a line of its own, and the line comes back after it.
int QuestionDuringWork() {
  BeginProgress(ProgressWork::Emptying, ProgressUnit::Files, 10, nullptr);
  ReportAt(0, "a.txt", 0);
  ReportAt(1000, "b.txt", 1);
  CtlMessageBox(nullptr, "c.txt could not be deleted.", kCaptionVok, MB_OK);
  ReportAt(1001, "c.txt", 2);
  EndProgress();
  return 0;
}

TEST(ProgressOnTerminal, GivesWayToAQuestionAndComesBackAfterIt) {
  const ChildOutput output = RunOnTerminal(80, QuestionDuringWork);
  EXPECT_EQ(output.text, Line("vok: emptying b.txt  1 of 10 files  10%") + kCleared + kCaptionVok +
                             ": c.txt could not be deleted.\r\n" + Line("vok: emptying c.txt  2 of 10 files  20%") +
                             kCleared);
}

// A copy inside a Recover of three files: the line shows the copy's bytes, then the files again.
int CopyInsideRecover() {
  BeginProgress(ProgressWork::Recovering, ProgressUnit::Files, 3, nullptr);
  ReportAt(0, "small.txt", 0);
  BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, nullptr);
  ReportAt(1000, "big.iso", kGiB);
  EndProgress();
  ReportAt(1200, "last.txt", 2);
  EndProgress();
  return 0;
}

TEST(ProgressOnTerminal, WorkBegunInsideOtherWorkShowsInItsLineAndHandsItBack) {
  const ChildOutput output = RunOnTerminal(80, CopyInsideRecover);
  EXPECT_EQ(output.text, Line("vok: recovering big.iso  1.0 GiB of 4.0 GiB  25%") +
                             Line("vok: recovering last.txt  2 of 3 files  66%") + kCleared);
}

// A job moved to the background of its terminal leaves it to the job in front. The terminal's
// child leads its session, so the job is a child of its own in a group of its own.
int MoveInTheBackground() {
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::_exit(BigMove());
  }
  int status = -1;
  ::waitpid(job, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

TEST(ProgressOnTerminal, AJobInTheBackgroundWritesNothing) {
  const ChildOutput output = RunOnTerminal(80, MoveInTheBackground);
  EXPECT_TRUE(EndedWell(output));
  EXPECT_EQ(output.text, "|");
}

// Long work with standard error on a pipe: nothing is written there, and with no display the Qt
// module is never loaded. Short work loads nothing even where a window could be shown.
int WorkOffTerminal(bool display, std::int64_t lasting) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return 2;
  const int devNull = ::open("/dev/null", O_RDONLY);
  ::dup2(devNull, STDIN_FILENO);
  ::dup2(pipeFds[1], STDERR_FILENO);
  ::close(pipeFds[1]);
  if (!display) NoDisplay();
  if (display) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, nullptr);
  bool going = true;
  for (std::int64_t t = 0; t <= lasting; t += 10) going = ReportAt(t, "big.iso", kMiB * static_cast<std::uint64_t>(t)) && going;
  EndProgress();
  ::close(STDERR_FILENO);
  char byte;
  const bool silent = ::read(pipeFds[0], &byte, 1) == 0;
  return going && silent && !GuiModuleLoaded() ? 0 : 1;
}

TEST(ProgressOffTerminal, ShowsNothingAndLoadsNothing) {
  struct Case {
    const char* what;
    bool display;
    std::int64_t lasting;
  };
  const Case kCases[] = {
      {"long work, no display", false, 5000},
      {"short work, a display", true, 990},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const pid_t child = ::fork();
    if (child == 0) {
      SetProgressClock(FakeClock);
      ::_exit(WorkOffTerminal(c.display, c.lasting));
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

TEST(ProgressAmountText, BinaryUnitsCutDownAndFilesCounted) {
  struct Case {
    ProgressUnit unit;
    std::uint64_t done, total;
    const char* text;
  };
  const Case kCases[] = {
      {ProgressUnit::Bytes, 0, 4 * kGiB, "0 B of 4.0 GiB"},
      {ProgressUnit::Bytes, 1023, 1024, "1023 B of 1.0 KiB"},
      {ProgressUnit::Bytes, 10 * 1024 - 1, 10 * 1024, "9.9 KiB of 10 KiB"},
      {ProgressUnit::Bytes, 120 * kMiB + 1, 4 * kGiB - 1, "120 MiB of 3.9 GiB"},
      {ProgressUnit::Bytes, 1023 * kMiB, ~std::uint64_t{0}, "1023 MiB of 15 EiB"},
      {ProgressUnit::Files, 3, 10, "3 of 10 files"},
      {ProgressUnit::Files, 0, 1, "0 of 1 file"},
      {ProgressUnit::Files, 1, 1, "1 of 1 file"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ProgressAmountText(c.unit, c.done, c.total), c.text);
}

}  // namespace
