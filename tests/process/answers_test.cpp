// SPDX-License-Identifier: GPL-3.0-or-later
// Every answer means what it showed: a Yes replaces only the file its question named, Set Dir
// and --to give places only to what the list showed and never one in the VOK directory, a
// Recover's result does not hang on the order of its names, and every name that cannot be
// dropped says why.
#include <gtest/gtest.h>

#include "helper_support.h"
#include "platform/text.h"
#include "rel_support.h"
#include "resources/texts.h"

namespace {

using rel::Box;
using rel::StoreFixture;

std::string Said(const char* format, const std::string& path) { return FormatText(format, path.c_str()); }

// Run A waits on the question about d1/x; meanwhile run B drops d3/x over it with --yes. A's
// Yes was about d1/x, which is gone: nothing is replaced, A says why, and d3/x stays
// recoverable under its own place.
TEST(Answers, AYesReplacesOnlyTheRecoverableFileItsQuestionNamed) {
  StoreFixture f;
  const std::string d1 = f.src + "d1/", d2 = f.src + "d2/", d3 = f.src + "d3/";
  for (const std::string& d : {d1, d2, d3}) rel::fs::create_directories(d);
  rel::WriteFile(f.bin + "x", "from d1");
  rel::WriteFile(d2 + "x", "from d2");
  rel::WriteFile(d3 + "x", "from d3");
  f.WriteIni({{"x", d1}}, 1);
  rel::Launch asking = rel::WithArgs({d2 + "x"});
  asking.pipeInput = true;
  rel::Child a = rel::Start(f.home, asking);
  ASSERT_TRUE(rel::WaitForText(a.errPath, "Replace with")) << rel::ReadFile(a.errPath);
  const rel::Ended b = rel::Run(f.home, rel::WithArgs({"--yes", d3 + "x"}));
  EXPECT_EQ(b.code, 0) << b.err;
  ASSERT_EQ(write(a.input, "y\n", 2), 2);
  const rel::Ended ended = rel::Wait(a);
  EXPECT_EQ(ended.code, 1);
  EXPECT_TRUE(ended.err.ends_with(Box(Said(kFmtRecoverableChanged, d2 + "x")))) << ended.err;
  EXPECT_EQ(rel::ReadFile(d2 + "x"), "from d2");
  EXPECT_EQ(rel::ReadFile(f.bin + "x"), "from d3");
  EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{"x", d3}}));
}

// --to into the recover directory, or into a recoverable folder in it, is refused before
// anything is recorded: the file keeps its place and stays recoverable.
TEST(Answers, ToRefusesAPlaceInTheRecoverDirectoryBeforeRecordingAnything) {
  struct Case {
    const char* what;
    std::string place;
  };
  StoreFixture f;
  for (const Case& c : {Case{"the recover directory", f.bin}, Case{"a recoverable folder in it", f.bin + "D"},
                        Case{"a folder in that folder", f.bin + "D/inner/"}}) {
    SCOPED_TRACE(c.what);
    rel::fs::create_directories(f.bin + "D/inner");
    rel::WriteFile(f.bin + "x", "x");
    f.WriteIni({{"x", f.src}, {"D", f.src}});
    const rel::Ended ended = rel::Run(f.home, rel::WithArgs({"--recover", "--to", c.place, f.src + "x"}));
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.err, Box(Said(kFmtPlaceInRecoverDirectory, c.place))) << ended.err;
    EXPECT_EQ(rel::ReadFile(f.bin + "x"), "x");
    EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{"x", f.src}, {"D", f.src}}));
  }
}

// One path twice, and a folder with a file that goes back into it, in either order: every
// file goes back, nothing is asked about a file that is not there, and the run succeeds.
TEST(Answers, RecoverOfOnePathTwiceOrOfAFolderAndItsContentDoesNotHangOnTheOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // relative to src
    int warn;
  };
  const Case cases[] = {
      {"one path twice, asking", {"y", "y"}, 1},
      {"one path twice, not asking", {"y", "y"}, 0},
      {"the file first", {"D/x", "D/"}, 1},
      {"the folder first", {"D/", "D/x"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFixture f;
    rel::fs::create_directories(f.bin + "D");
    rel::WriteFile(f.bin + "D/inside", "inside");
    rel::WriteFile(f.bin + "x", "x");
    rel::WriteFile(f.bin + "y", "y");
    f.WriteIni({{"D", f.src}, {"x", f.src + "D/"}, {"y", f.src}}, c.warn);
    std::vector<std::string> args{"--recover"};
    for (const std::string& name : c.names) args.push_back(f.src + name);
    const rel::Ended ended = rel::Run(f.home, rel::WithArgs(args));
    EXPECT_EQ(ended.code, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    for (const std::string& name : c.names) {
      EXPECT_TRUE(rel::Exists(f.src + name)) << name;
      EXPECT_FALSE(rel::Exists(f.bin + name.substr(0, name.find('/')))) << name;
    }
  }
}

// A relative name from a working directory that was removed names no place to come back to.
TEST(Answers, ARelativeNameFromAWorkingDirectoryThatIsGoneIsRefused) {
  StoreFixture f;
  const std::string gone = f.src + "gone";
  rel::fs::create_directories(gone);
  rel::WriteFile(f.src + "x", "x");
  f.WriteIni({});
  rel::Launch launch = rel::WithArgs({"-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" ../x", "sh", gone, VOK_BINARY});
  launch.program = "/bin/sh";
  const rel::Ended ended = rel::Run(f.home, launch);
  EXPECT_EQ(ended.code, 1);
  EXPECT_EQ(ended.err, Box(Said(kFmtNoWorkingDirectory, "../x")));
  EXPECT_EQ(rel::ReadFile(f.src + "x"), "x");
  EXPECT_TRUE(rel::Names(f.bin).empty());
  EXPECT_TRUE(f.Entries().empty());
}

// ---- the window --------------------------------------------------------------------------

// The list shows A/x.txt and A/y.txt; a drop then puts another x.txt from B/ in its place, and
// Set Dir gives the selection C/: y.txt takes it, x.txt keeps B/ (it was never shown), and
// one message says why.
TEST(Answers, SetDirOnAStaleListLeavesTheFileThatArrivedSince) {
  StoreFixture f;
  const std::string a = f.src + "A/", b = f.src + "B/", c = f.src + "C/";
  for (const std::string& d : {a, b, c}) rel::fs::create_directories(d);
  rel::WriteFile(f.bin + "x.txt", "listed x");
  rel::WriteFile(f.bin + "y.txt", "listed y");
  f.WriteIni({{"x.txt", a}, {"y.txt", a}});
  rel::Launch launch = rel::WindowHelperLaunch("setdir", {"wait"});
  launch.env["VOK_HELPER_SET_DIR"] = c;
  rel::HelperChild helper(f.home, launch);
  ASSERT_TRUE(helper.Ready());
  rel::WriteFile(b + "x.txt", "dropped");
  const rel::Ended drop = rel::Run(f.home, rel::WithArgs({b + "x.txt"}));
  ASSERT_EQ(drop.code, 0) << drop.err;
  const rel::HelperRun run = helper.Finish();
  EXPECT_EQ(run.ended.code, 0);
  EXPECT_EQ(run.ended.err, Box(Said(kFmtChangedSinceListed, a + "x.txt")));
  EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{"x.txt", b}, {"y.txt", c}}));
  EXPECT_EQ(run.after, (std::vector<std::string>{b + "x.txt", c + "y.txt"}));
}

// Set Dir into the recover directory is refused with a message, and nothing is recorded.
TEST(Answers, SetDirRefusesThePlaceInTheRecoverDirectory) {
  StoreFixture f;
  rel::WriteFile(f.bin + "x.txt", "x");
  f.WriteIni({{"x.txt", f.src}});
  rel::Launch launch = rel::WindowHelperLaunch("setdir");
  launch.env["VOK_HELPER_SET_DIR"] = f.bin;
  const rel::HelperRun run = rel::RunWindowHelper(f.home, launch);
  EXPECT_EQ(run.ended.err, Box(Said(kFmtPlaceInRecoverDirectory, f.bin)));
  EXPECT_EQ(f.Entries(), (std::map<std::string, std::string>{{"x.txt", f.src}}));
  EXPECT_EQ(run.after, std::vector<std::string>{f.src + "x.txt"});
}

// A window Recover on a list of which most files changed since (a hand edit of VOK.INI gave
// them other places): the rest go back, and one box says how many were left.
TEST(Answers, AWindowRecoverSaysOnceForAllTheFilesThatChanged) {
  constexpr int kFiles = 120, kChanged = 80;
  StoreFixture f;
  const std::string a = f.src + "A/", elsewhere = f.src + "E/";
  rel::fs::create_directories(a);
  std::vector<std::pair<std::string, std::string>> listed, edited;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(1000 + i);
    rel::WriteFile(f.bin + name, name);
    listed.push_back({name, a});
    edited.push_back({name, i < kChanged ? elsewhere : a});
  }
  f.WriteIni(listed);
  rel::HelperChild helper(f.home, rel::WindowHelperLaunch("recover", {"wait"}));
  ASSERT_TRUE(helper.Ready());
  f.WriteIni(edited);
  const rel::HelperRun run = helper.Finish();
  EXPECT_EQ(run.ended.code, 0);
  EXPECT_EQ(run.ended.err, Box(FormatText(kFmtManyChangedSinceListed.plural, static_cast<long>(kChanged))));
  EXPECT_EQ(rel::Names(a).size(), static_cast<std::size_t>(kFiles - kChanged));
  EXPECT_EQ(rel::Names(f.bin).size(), static_cast<std::size_t>(kChanged));
}

}  // namespace
