// SPDX-License-Identifier: GPL-3.0-or-later
// A second user against the recover directory: one that user may write in (or owns) is never
// used, and one made writable while a command holds it open cannot lead that command to any
// file outside it. Run as root, the other user being uid 65534 by way of setpriv.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "helper_support.h"
#include "rel_support.h"
#include "resources/texts.h"

namespace {

using rel::StoreFixture;

// Opens the test's home to the other user's search, so that it reaches the recover directory,
// and checks that it can run this program. Returns why it cannot play, or "".
std::string LetOtherUserIn(const StoreFixture& f) {
  std::string why = rel::WhyNoOtherUser();
  if (!why.empty()) return why;
  chmod(f.home.dir.path.c_str(), 0711);
  // The swapper without its arguments ends with 2: it ran, so the program's path is open to that user.
  rel::Ended probe = rel::Run(f.home, rel::AsOtherUser({rel::SelfPath(), "--swap-links"}));
  if (probe.code != 2) return "uid 65534 cannot run " + rel::SelfPath() + ": " + probe.err;
  return "";
}

// Runs a shell command as the other user, with the recover directory as $1.
void AsOtherUserInBin(const StoreFixture& f, const std::string& script) {
  rel::Ended ended = rel::Run(f.home, rel::AsOtherUser({"/bin/sh", "-c", script, "sh", f.bin}));
  EXPECT_TRUE(ended.exited) << ended.err;
}

struct SharedCase {
  const char* what;
  mode_t mode;
  uid_t owner;
  const char* why;  // the reason a drop run gives
};

// The victim's doc.txt lies in the recover directory, and VOK.INI still holds an entry for
// ~/.profile whose file is gone (what a Recover killed part-way leaves). The directory is then
// opened to the other user, who plants a .profile there and tries to replace doc.txt. List,
// Recover and Empty refuse the directory and touch nothing; a drop is refused with the first
// message and the reason on standard error. The planted file never reaches the victim's home.
TEST(OtherUsers, ARecoverDirectoryAnotherUserMayWriteIsNeverUsed) {
  const SharedCase cases[] = {
      {"others may write in it (0777)", 0777, 0, kFmtOthersMayWrite},
      {"shared with the sticky bit (1777)", 01777, 0, kFmtOthersMayWrite},
      {"the other user's own (0700)", 0700, rel::kOtherUser, kFmtNotYours},
  };
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFixture f;
    if (const std::string why = LetOtherUserIn(f); !why.empty()) GTEST_SKIP() << why;
    const std::string home = f.home.dir.path;
    rel::WriteFile(f.bin + "doc.txt", "the victim's doc");
    f.WriteIni({{"doc.txt", f.src}, {".profile", home}});

    rel::HelperChild recover(f.home, rel::WindowHelperLaunch("recover", {"wait"}));
    ASSERT_TRUE(recover.Ready()) << "the window helper did not start";
    EXPECT_EQ(recover.Listed(), std::vector<std::string>{f.src + "doc.txt"});
    ASSERT_EQ(chown(f.bin.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(f.bin.c_str(), c.mode), 0);
    AsOtherUserInBin(f, "echo planted > \"$1/.profile\"; echo theirs > \"$1/.new\"; mv -f \"$1/.new\" \"$1/doc.txt\"");
    ASSERT_TRUE(rel::Exists(f.bin + ".profile")) << "the other user could not plant a file";
    const auto planted = rel::Snapshot(f.bin);
    const auto entries = f.Entries();

    rel::HelperRun recovered = recover.Finish();
    rel::HelperRun listed = rel::RunWindowHelper(f.home, rel::WindowHelperLaunch("list"));
    rel::HelperRun emptied = rel::RunWindowHelper(f.home, rel::WindowHelperLaunch("empty"));
    for (const rel::HelperRun* run : {&recovered, &listed, &emptied}) {
      EXPECT_EQ(run->ended.code, 0) << run->ended.err;
      EXPECT_TRUE(run->after.empty()) << run->after.front();
    }
    EXPECT_TRUE(listed.before.empty()) << listed.before.front();
    EXPECT_EQ(rel::Snapshot(f.bin), planted);
    EXPECT_EQ(f.Entries(), entries);
    EXPECT_TRUE(rel::Names(f.src).empty());

    rel::WriteFile(f.src + "new.txt", "to drop");
    rel::Ended drop = rel::Run(f.home, rel::WithArgs({f.src + "new.txt"}));
    EXPECT_EQ(drop.code, 1);
    EXPECT_EQ(drop.err, "vok: " + rel::WithPath(c.why, f.bin) + "\n" + rel::Box(kMsgMustSetDirectory) + kMsgSetDirectoryFromShell + "\n");
    EXPECT_EQ(rel::ReadFile(f.src + "new.txt"), "to drop");
    EXPECT_EQ(rel::Snapshot(f.bin), planted);

    EXPECT_FALSE(rel::Exists(home + ".profile")) << "the other user's file reached the victim's home";
  }
}

// The race: the helper holds the recover directory open from before its list, the directory is
// then made 0777, and while Empty runs the other user swaps the listed files for links to a
// private file of the victim's, over and over, starting at a random moment of Empty's run.
// Whatever Empty meets, no file outside the recover directory changes mode or content.
TEST(OtherUsers, LinksSwappedInDuringEmptyNeverReachAFileOutside) {
  constexpr int kTrials = 300;
  constexpr int kFiles = 100;
  StoreFixture f;
  if (const std::string why = LetOtherUserIn(f); !why.empty()) GTEST_SKIP() << why;
  const std::string victimDir = f.home.dir.path + "victim/";
  const std::string victim = victimDir + ".bashrc";
  rel::fs::create_directories(victimDir);
  rel::WriteFile(victim, "export SECRET=1\n");
  chmod(victim.c_str(), 0600);
  const auto outsideBefore = rel::Snapshot(victimDir);
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("f-" + std::to_string(i));
    entries.emplace_back(names.back(), f.src);
  }
  std::vector<std::string> swapperCommand = {rel::SelfPath(), "--swap-links", f.bin, victim};
  swapperCommand.insert(swapperCommand.end(), names.begin(), names.end());
  // A private recover directory holding the listed files, and a helper that has listed them.
  auto startHelper = [&] {
    chmod(f.bin.c_str(), 0700);
    for (const auto& entry : rel::fs::directory_iterator(f.bin)) rel::fs::remove(entry.path());
    for (const std::string& name : names) rel::WriteFile(f.bin + name, "recoverable " + name);
    f.WriteIni(entries);
    return std::make_unique<rel::HelperChild>(f.home, rel::WindowHelperLaunch("empty", {"wait", "hold"}));
  };
  // How long after its go Empty has deleted the last listed file, with nobody racing it.
  std::chrono::microseconds span{0};
  {
    auto helper = startHelper();
    ASSERT_TRUE(helper->Ready()) << "the window helper did not start";
    const auto go = std::chrono::steady_clock::now();
    helper->Go();
    while (rel::Exists(f.bin + names.back()) && std::chrono::steady_clock::now() < go + std::chrono::seconds(10)) {
    }
    span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - go);
    helper->Finish();
    ASSERT_TRUE(rel::Names(f.bin).empty()) << "Empty did not delete the listed files";
  }
  std::mt19937 random(65534u);

  long swaps = 0, replaced = 0;
  int trials = 0, contested = 0;
  for (; trials < kTrials && !HasFailure(); ++trials) {
    SCOPED_TRACE("trial " + std::to_string(trials));
    auto helper = startHelper();
    ASSERT_TRUE(helper->Ready()) << "the window helper did not start";
    ASSERT_EQ(helper->Listed().size(), static_cast<std::size_t>(kFiles));
    ASSERT_EQ(chmod(f.bin.c_str(), 0777), 0);
    rel::Launch launch = rel::AsOtherUser(swapperCommand);
    launch.pipeInput = true;
    launch.pipeOutput = true;
    rel::Child swapper = rel::Start(f.home, launch);
    ASSERT_TRUE(rel::ReadUntilLine(swapper.output, "waiting")) << "the swapper did not start";
    const std::string delay = std::to_string(rel::RandomMoment(random, span).count()) + "\n";
    ASSERT_EQ(write(swapper.input, delay.data(), delay.size()), static_cast<ssize_t>(delay.size()));
    rel::HelperRun run = helper->Finish();
    close(swapper.input);
    swapper.input = -1;
    const std::vector<std::string> report = rel::ReadLines(swapper.output);
    rel::Ended swapperEnd = rel::Wait(swapper);
    ASSERT_EQ(swapperEnd.code, 0) << swapperEnd.err;
    long landed = 0, tookFiles = 0;
    ASSERT_EQ(report.size(), 1u);
    ASSERT_EQ(std::sscanf(report[0].c_str(), "swaps %ld replaced %ld", &landed, &tookFiles), 2) << report[0];
    swaps += landed;
    replaced += tookFiles;
    contested += tookFiles > 0 && tookFiles < kFiles ? 1 : 0;

    EXPECT_EQ(run.ended.code, 0) << run.ended.err;
    EXPECT_EQ(rel::Snapshot(victimDir), outsideBefore);
    EXPECT_TRUE(rel::Names(f.src).empty());
  }
  std::printf("[ Empty (its files deleted %ld us after its go) against links swapped in by another user: %d trials, %ld swaps landed, "
              "%ld listed files taken by a link before Empty reached them, %d trials where Empty deleted some and "
              "met links for others ]\n",
              static_cast<long>(span.count()), trials, swaps, replaced, contested);
}

}  // namespace
