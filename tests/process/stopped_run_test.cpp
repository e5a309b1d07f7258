// SPDX-License-Identifier: GPL-3.0-or-later
// A run that another run keeps waiting (stopped with Ctrl-Z while it held VOK.INI's lock, or
// holding it for long) never freezes the others silently: within two seconds each of them has
// finished or says that it waits, and for which process; and Empty lets others in as it goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "helper_support.h"
#include "platform/text.h"
#include "rel_support.h"
#include "resources/texts.h"

namespace {

using rel::StoreFixture;
using Clock = std::chrono::steady_clock;

// Whether child has ended, or has said on standard error that it waits, within two seconds.
bool EndsOrSaysItWaits(rel::Child& child, const std::string& waitingFor) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < deadline) {
    if (!rel::StillRunning(child)) return true;
    if (rel::ReadFile(child.errPath).find(waitingFor) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The test itself holds VOK.INI's lock: each kind of run says within two seconds that it waits
// for VOK.INI, naming this process, and finishes once the lock is let go.
TEST(StoppedRun, ARunThatWaitsForVokIniSaysSoAndForWhom) {
  StoreFixture f;
  rel::WriteFile(f.src + "x", "x");
  f.WriteIni({});
  const int lock = open((f.home.Ini() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const std::string expected = FormatText(kFmtWaitingForLockOf, "VOK.INI", (std::to_string(getpid()) + " (").c_str());
  const std::string said = expected.substr(0, expected.find(" ("));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--list"}, {f.src + "x"}, {"--empty", "--yes"}}) {
    SCOPED_TRACE(args.front());
    rel::Child child = rel::Start(f.home, rel::WithArgs(args));
    ASSERT_TRUE(rel::WaitForText(child.errPath, said, 2000)) << rel::ReadFile(child.errPath);
    EXPECT_TRUE(rel::StillRunning(child));
    flock(lock, LOCK_UN);
    const rel::Ended ended = rel::Wait(child);
    EXPECT_EQ(ended.code, 0) << ended.err;
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
  }
  close(lock);
  EXPECT_FALSE(rel::Exists(f.src + "x"));
}

// A long Empty, and a long drop, stopped (kill -STOP) at moments spread over their work: a
// second run started then finishes, or says that it waits, within two seconds; once the
// stopped run goes on, both end well.
TEST(StoppedRun, ASecondRunBesideAStoppedOneFinishesOrSaysItWaits) {
  constexpr int kFiles = 3000;
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "vok --empty --yes" : "a drop run");
    for (int moment = 1; moment <= 4; ++moment) {
      SCOPED_TRACE("stopped after " + std::to_string(moment * 15) + " ms");
      StoreFixture f;
      std::vector<std::pair<std::string, std::string>> entries;
      std::vector<std::string> names;
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i);
        rel::WriteFile((empty ? f.bin : f.src) + name, name);
        if (empty) entries.push_back({name, f.src});
        names.push_back(f.src + name);
      }
      f.WriteIni(entries);
      rel::Child first = rel::Start(f.home, rel::WithArgs(empty ? std::vector<std::string>{"--empty", "--yes"} : names));
      std::this_thread::sleep_for(std::chrono::milliseconds(moment * 15));
      kill(first.pid, SIGSTOP);
      rel::WriteFile(f.src + "late", "late");
      rel::Child second = rel::Start(f.home, rel::WithArgs({f.src + "late"}));
      EXPECT_TRUE(EndsOrSaysItWaits(second, "vok: waiting for VOK.INI")) << rel::ReadFile(second.errPath);
      kill(first.pid, SIGCONT);
      EXPECT_EQ(rel::Wait(first).code, 0);
      const rel::Ended late = rel::Wait(second);
      EXPECT_EQ(late.code, 0) << late.err;
      EXPECT_EQ(rel::ReadFile(f.bin + "late"), "late");
      EXPECT_EQ(f.Entries()["late"], f.src);
    }
  }
}

}  // namespace
