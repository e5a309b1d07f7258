// SPDX-License-Identifier: GPL-3.0-or-later
// A drop run on a display without a terminal, stopped with its progress window's Cancel: the
// names it had not reached stay where they were, and the run says which.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/progress.h"
#include "store/drop_files.h"
#include "store/store_command.h"
#include "ui_fixture.h"

namespace {

// The clock the progress reads (at the start, then at each name): past the second after which
// the window shows from the first name on, and the Cancel pressed as the third name comes.
int reports = 0;
std::int64_t ClockThatCancels() {
  ++reports;
  if (reports == 4) {
    if (HWND progress = ProgressWindowShown()) SendMessage(progress, WM_COMMAND, IDC_CANCEL, 0);
  }
  return reports >= 2 ? 2000 : 0;
}

// What a call writes to standard error, with standard input no terminal (so that the run shows
// its window rather than a line).
std::string StandardErrorOf(const std::function<void()>& call, const std::string& file) {
  const int keptInput = ::dup(STDIN_FILENO);
  const int keptError = ::dup(STDERR_FILENO);
  const int devNull = ::open("/dev/null", O_RDONLY);
  const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(devNull, STDIN_FILENO);
  ::dup2(out, STDERR_FILENO);
  call();
  ::dup2(keptInput, STDIN_FILENO);
  ::dup2(keptError, STDERR_FILENO);
  for (int fd : {keptInput, keptError, devNull, out}) ::close(fd);
  return ReadFile(file);
}

TEST_F(UiTest, ACancelledDropSaysWhatStayedWhere) {
  const std::string docs = home + "/docs/";
  std::vector<std::string> names;
  for (const char* name : {"a.txt", "b.txt", "c&d.txt", "e\nf.txt"}) {
    WriteFile(docs + name, name);
    names.push_back(docs + name);
  }
  reports = 0;
  SetProgressClock(ClockThatCancels);
  int failures = -1;
  const std::string said = StandardErrorOf(
      [&] {
        StoreCommand command;
        failures = DropFiles(command, names);
      },
      home + "/stderr");
  SetProgressClock(nullptr);

  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(Exists(recoverDir + "a.txt"));
  EXPECT_TRUE(Exists(recoverDir + "b.txt"));
  for (const char* left : {"c&d.txt", "e\nf.txt"}) {
    EXPECT_TRUE(Exists(docs + left)) << left;
    EXPECT_FALSE(Exists(recoverDir + left)) << left;
  }
  // Each name on its line, a control character in it escaped as the terminal shows names.
  EXPECT_EQ(said, std::string(kMsgDropCancelled) + "\n  " + docs + "c&d.txt\n  '" + docs + "e'$'\\n''f.txt'\n");
}

}  // namespace
