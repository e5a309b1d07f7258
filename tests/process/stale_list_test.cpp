// SPDX-License-Identifier: GPL-3.0-or-later
// A window's list that has gone stale before its command: a drop run replaced a listed file,
// or the recover directory's path now leads somewhere else. Recover and Empty act on what the
// list showed and on the directory they opened, and on nothing that took a place meanwhile.
#include <gtest/gtest.h>

#include "helper_support.h"
#include "rel_support.h"
#include "resources/texts.h"

namespace {

using rel::StoreFixture;

struct DropCase {
  const char* what;
  const char* from;  // the folder under src/ the later drop comes from
};

// Two files from src/A/ lie in the recover directory; a window helper lists them, then a drop
// run puts `dropped` (written with that content) into the recover directory, then the helper
// runs its command.
rel::HelperRun DropBetweenListAndCommand(const StoreFixture& f, const char* command,
                                         const std::pair<std::string, std::string>& listedNames,
                                         const std::string& dropped) {
  const std::string a = f.src + "A/";
  rel::fs::create_directories(a);
  rel::fs::create_directories(dropped.substr(0, dropped.rfind('/')));
  for (const std::string& name : {listedNames.first, listedNames.second}) rel::WriteFile(f.bin + name, "listed " + name);
  f.WriteIni({{listedNames.first, a}, {listedNames.second, a}});
  rel::HelperChild helper(f.home, rel::WindowHelperLaunch(command, {"wait"}));
  EXPECT_TRUE(helper.Ready()) << "the window helper did not start";
  EXPECT_EQ(helper.Listed(), (std::vector<std::string>{a + listedNames.first, a + listedNames.second}));
  rel::WriteFile(dropped, "dropped");
  rel::Ended drop = rel::Run(f.home, rel::WithArgs({dropped}));
  EXPECT_EQ(drop.code, 0) << drop.err;
  return helper.Finish();
}

// The list shows A/x.txt; a drop then puts another x.txt in its place. Recover must not carry
// that file to A/, whichever folder it came from: it stays recoverable, recorded where it came
// from, and the file beside it that did not change goes back as asked.
TEST(StaleList, RecoverSkipsAFileThatADropReplacedAfterTheList) {
  for (const DropCase& c : {DropCase{"from another folder", "B/"}, DropCase{"from the same folder", "A/"}}) {
    SCOPED_TRACE(c.what);
    StoreFixture f;
    const std::string a = f.src + "A/", from = f.src + c.from;
    rel::HelperRun run = DropBetweenListAndCommand(f, "recover", {"x.txt", "y.txt"}, from + "x.txt");

    EXPECT_EQ(run.ended.code, 0);
    EXPECT_EQ(run.ended.err, rel::Box(rel::WithPath(kFmtChangedSinceListed, a + "x.txt")));
    EXPECT_FALSE(rel::Exists(a + "x.txt")) << "the dropped file was carried to the listed place";
    EXPECT_EQ(rel::ReadFile(a + "y.txt"), "listed y.txt");
    EXPECT_EQ(rel::Names(f.bin), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(rel::ReadFile(f.bin + "x.txt"), "dropped");
    EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{"x.txt", from}}));
    EXPECT_EQ(run.after, std::vector<std::string>{from + "x.txt"});
  }
}

// Empty deletes what the list showed. A file dropped after the list, under a new name or under
// a listed one, was never shown: it survives with its entry.
TEST(StaleList, EmptyKeepsAFileDroppedAfterTheList) {
  for (const char* name : {"new.txt", "old.txt"}) {
    SCOPED_TRACE(std::string("dropped as ") + name);
    StoreFixture f;
    const std::string b = f.src + "B/";
    rel::HelperRun run = DropBetweenListAndCommand(f, "empty", {"old.txt", "other.txt"}, b + name);

    EXPECT_EQ(run.ended.code, 0);
    EXPECT_EQ(run.ended.err, "");
    EXPECT_EQ(rel::Names(f.bin), std::vector<std::string>{name});
    EXPECT_EQ(rel::ReadFile(f.bin + name), "dropped");
    EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{name, b}}));
    EXPECT_EQ(run.after, std::vector<std::string>{b + name});
  }
}

// vok --recover lists under VOK.INI's lock and looks at the listed files no more while that
// hold lasts; a question lets go of it. What changed while the question waited is found out:
// a file another run put under a listed name stays recoverable, and the listed files that did
// not change go back as asked.
TEST(StaleList, ATerminalRecoverWaitingOnAQuestionSeesWhatChangedMeanwhile) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "b.txt replaced while the question waits" : "nothing changes");
    StoreFixture f;
    const std::string a = f.src + "A/";
    rel::fs::create_directories(a);
    rel::WriteFile(a + "a.txt", "in the way");
    for (const char* name : {"a.txt", "b.txt"}) rel::WriteFile(f.bin + name, std::string("listed ") + name);
    f.WriteIni({{"a.txt", a}, {"b.txt", a}}, 1);
    rel::Launch launch = rel::WithArgs({"--recover", a + "a.txt", a + "b.txt"});
    launch.pipeInput = true;
    rel::Child recover = rel::Start(f.home, launch);
    ASSERT_TRUE(rel::WaitForText(recover.errPath, "Replace")) << rel::ReadFile(recover.errPath);
    if (replaced) {
      rel::WriteFile(a + "b.txt", "dropped meanwhile");
      const rel::Ended drop = rel::Run(f.home, rel::WithArgs({"--yes", a + "b.txt"}));
      EXPECT_EQ(drop.code, 0) << drop.err;
    }
    ASSERT_EQ(write(recover.input, "y\n", 2), 2);
    const rel::Ended ended = rel::Wait(recover);
    EXPECT_EQ(rel::ReadFile(a + "a.txt"), "listed a.txt");
    if (replaced) {
      EXPECT_NE(ended.err.find(rel::WithPath(kFmtChangedSinceListed, a + "b.txt")), std::string::npos) << ended.err;
      EXPECT_FALSE(rel::Exists(a + "b.txt")) << "the file dropped meanwhile was carried back";
      EXPECT_EQ(rel::ReadFile(f.bin + "b.txt"), "dropped meanwhile");
      EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{"b.txt", a}}));
    } else {
      EXPECT_EQ(ended.code, 0) << ended.err;
      EXPECT_EQ(rel::ReadFile(a + "b.txt"), "listed b.txt");
      EXPECT_TRUE(rel::Names(f.bin).empty());
      EXPECT_TRUE(f.Entries().empty());
    }
  }
}

// Between the list and the command, the recover directory is renamed and its path made a link
// to a folder of keys that holds files of the same names. A command that opens the directory
// then refuses the link and touches nothing anywhere; one that held it open since before the
// list works in the directory it opened. The keys are never touched.
TEST(StaleList, ARecoverDirectorySwappedForALinkRedirectsNothing) {
  struct SwapCase {
    const char* command;
    bool held;
  };
  const SwapCase cases[] = {{"empty", false}, {"empty", true}, {"recover", false}, {"recover", true}};
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.held ? ", directory held open" : ", directory opened by the command"));
    StoreFixture f;
    const std::string keys = f.home.dir.path + "keys/";
    const std::string moved = f.home.dir.path + "bin.moved/";
    rel::fs::create_directories(keys);
    for (const char* name : {"key", "a.txt"}) {
      rel::WriteFile(f.bin + name, std::string("recoverable ") + name);
      rel::WriteFile(keys + name, std::string("keys' own ") + name);
    }
    chmod((keys + "key").c_str(), 0400);
    f.WriteIni({{"key", f.src}, {"a.txt", f.src}});
    const auto entriesBefore = f.Entries();
    const auto keysBefore = rel::Snapshot(keys);
    const auto binBefore = rel::Snapshot(f.bin);

    std::vector<std::string> options = {"wait"};
    if (c.held) options.push_back("hold");
    rel::HelperChild helper(f.home, rel::WindowHelperLaunch(c.command, options));
    ASSERT_TRUE(helper.Ready()) << "the window helper did not start";
    EXPECT_EQ(helper.Listed(), (std::vector<std::string>{f.src + "a.txt", f.src + "key"}));
    const std::string binPath = f.bin.substr(0, f.bin.size() - 1);
    ASSERT_EQ(rename(binPath.c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink(keys.c_str(), binPath.c_str()), 0);
    rel::HelperRun run = helper.Finish();

    EXPECT_EQ(run.ended.code, 0);
    EXPECT_EQ(rel::Snapshot(keys), keysBefore);
    const bool recover = std::string(c.command) == "recover";
    if (!c.held) {
      EXPECT_EQ(rel::Snapshot(moved), binBefore);
      EXPECT_EQ(f.Entries(), entriesBefore);
      EXPECT_TRUE(rel::Names(f.src).empty());
      continue;
    }
    EXPECT_EQ(run.ended.err, "");
    EXPECT_TRUE(rel::Names(moved).empty());
    EXPECT_TRUE(f.Entries().empty());
    EXPECT_EQ(rel::Names(f.src), recover ? (std::vector<std::string>{"a.txt", "key"}) : std::vector<std::string>{});
    if (recover) {
      EXPECT_EQ(rel::ReadFile(f.src + "key"), "recoverable key");
    }
  }
}

}  // namespace
