// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs as processes with no display: the refused drop, "/setup", the second instance,
// the window run that has no screen, and the fill state each run posts to the bar.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/instance.h"
#include "resources/texts.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;
using vok_test::Bar;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;

std::string Shown(const char* text) { return std::string(kCaptionVok) + ": " + text + "\n"; }

TEST(StartUp, DropWithoutRecoverDirectoryIsRefusedAndChangesNothing) {
  const std::vector<std::vector<std::string>> commandLines = {{"FILE"}, {" "}, {"/setup", "FILE"}};
  for (const auto& args : commandLines) {
    Tree tree;
    SCOPED_TRACE(args.front());
    std::string file = tree.Source("FILE");
    Bar bar(tree, {"Quelmo", "Dropper"});
    vok_test::Result r = RunVok(tree, args);
    EXPECT_EQ(r.exitCode, 1);  // nothing could be dropped
    EXPECT_EQ(r.err, Shown(kMsgMustSetDirectory) + kMsgSetDirectoryFromShell + "\n");
    EXPECT_EQ(vok_test::ReadWholeFile(file), "x");
    EXPECT_FALSE(fs::exists(tree.config + "/vok"));  // nothing written at start-up
    EXPECT_TRUE(bar.Received("Quelmo").empty());
    EXPECT_TRUE(bar.Received("Dropper").empty());
  }
}

// A run started with its standard descriptors closed: what it has to say goes nowhere, its
// questions read end of input, and none of its own files takes a message or gives an answer.
TEST(StartUp, ClosedStandardDescriptorsNeverLandInVoksOwnFiles) {
  struct Case {
    const char* what;
    const char* closing;  // the shell's redirections
  };
  const Case cases[] = {
      {"standard error closed", "2>&-"},
      {"standard input closed", "<&-"},
      {"all three closed", "<&- >&- 2>&-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    vok_test::WriteWholeFile(tree.bin + "same", "kept");
    tree.WriteIni(vok_test::ReadWholeFile(tree.Ini()) + "[RECOVER]\nsame=/elsewhere/\n");
    const std::string iniBefore = vok_test::ReadWholeFile(tree.Ini());
    const std::string same = tree.Source("same", "new");
    // A missing name has its message, and a recoverable name its question, which must be No.
    const std::string script = std::string("exec \"$0\" \"$@\" ") + c.closing;
    vok_test::Running running =
        vok_test::StartVokProgram(tree, "/bin/sh", {"-c", script, VOK_BINARY, tree.src + "/missing", same}, {});
    vok_test::Result r = vok_test::Finish(running);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(vok_test::ReadWholeFile(tree.Ini()), iniBefore);
    EXPECT_EQ(vok_test::ReadWholeFile(tree.bin + "same"), "kept");
    EXPECT_EQ(vok_test::ReadWholeFile(same), "new");
    for (const auto& entry : fs::directory_iterator(tree.runtime + "/vok")) {
      if (!entry.is_regular_file()) continue;
      // The last drop's list holds what it was begun with, and no message.
      if (entry.path().filename() == "last-drop") {
        const std::string list = vok_test::ReadWholeFile(entry.path());
        EXPECT_EQ(list.rfind(std::string("VOK last drop 1\0", 16), 0), 0u) << list;
        EXPECT_EQ(list.find(kCaptionVok), std::string::npos) << list;
        continue;
      }
      EXPECT_EQ(fs::file_size(entry.path()), 0u) << entry.path();
    }
  }
}

// Runs that only tell the bar: what VOK.INI holds, what is on the command line, what it posts.
struct SetupCase {
  const char* what;
  std::vector<std::string> args;
  const char* settings;  // [VOK] lines; "DIR" stands for the recover directory
  int files;             // in the recover directory
  const char* posted;
};

const SetupCase kSetupCases[] = {
    {"no directory yet", {"/setup"}, "", 0, "WM_COMMAND 2124 6"},
    {"no directory, any case, SafeDelete 0", {"/SeTuP"}, "SafeDelete=0\n", 0, "WM_COMMAND 2124 6"},
    {"placeholder written out", {"/setup"}, "VOKDirectory=@:\\\n", 3, "WM_COMMAND 2124 6"},
    {"SafeDelete 0 whatever the count", {"/setup"}, "SafeDelete=0\nVOKDirectory=DIR\n", 20, "WM_COMMAND 2124 5"},
    {"empty", {"/setup"}, "VOKDirectory=DIR\n", 0, "WM_COMMAND 2124 1"},
    {"one", {"/setup"}, "VOKDirectory=DIR\n", 1, "WM_COMMAND 2124 2"},
    {"four", {"/SETUP"}, "VOKDirectory=DIR\n", 4, "WM_COMMAND 2124 2"},
    {"five", {"/setup"}, "VOKDirectory=DIR\n", 5, "WM_COMMAND 2124 3"},
    {"fourteen", {"/setup"}, "VOKDirectory=DIR\n", 14, "WM_COMMAND 2124 3"},
    {"fifteen", {"/setup"}, "VOKDirectory=DIR\n", 15, "WM_COMMAND 2124 4"},
    {"blanks only, a drop of no names", {" \t"}, "VOKDirectory=DIR\n", 5, "WM_COMMAND 2124 3"},
};

TEST(StartUp, RunsThatOnlyNotifyPostTheFillState) {
  for (const SetupCase& c : kSetupCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    std::string settings = c.settings;
    if (std::size_t at = settings.find("DIR"); at != std::string::npos) settings.replace(at, 3, tree.bin);
    tree.WriteIni("[VOK]\n" + settings);
    for (int i = 0; i < c.files; ++i) vok_test::WriteWholeFile(tree.bin + "f" + std::to_string(i), "");
    std::string iniBefore = vok_test::ReadWholeFile(tree.Ini());
    Bar bar(tree, {"Dropper"});
    vok_test::Result r = RunVok(tree, c.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(bar.Received("Dropper"), std::vector<std::string>{c.posted});
    EXPECT_EQ(vok_test::ReadWholeFile(tree.Ini()), iniBefore);
  }
}

struct BarCase {
  std::vector<std::string> classes;
  const char* receiver;  // nullptr: nobody gets anything
};

const BarCase kBarCases[] = {
    {{"Quelmo", "Dropper"}, "Quelmo"},
    {{"Dropper"}, "Dropper"},
    {{"Quelmo"}, "Quelmo"},
    {{}, nullptr},
};

TEST(StartUp, QuelmoIsToldFirstThenDropperElseNobody) {
  for (const BarCase& c : kBarCases) {
    SCOPED_TRACE(c.receiver ? c.receiver : "nobody");
    Tree tree;
    tree.Configure();
    std::string file = tree.Source("dropped");
    Bar bar(tree, c.classes);
    vok_test::Result r = RunVok(tree, {file});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(tree.bin + "dropped"));
    for (const std::string& cls : c.classes) {
      bool told = c.receiver != nullptr && cls == c.receiver;
      EXPECT_EQ(bar.Received(cls), told ? std::vector<std::string>{"WM_COMMAND 2124 2"} : std::vector<std::string>{})
          << cls;
    }
  }
}

TEST(StartUp, WindowRunWithoutDisplaySaysSoAndTellsNobody) {
  Tree tree;
  tree.Configure();
  Bar bar(tree, {"Dropper"});
  vok_test::Result r = RunVok(tree, {});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, std::string(kMsgNoDisplay) + "\n");
  EXPECT_TRUE(bar.Received("Dropper").empty());
}

// A display that is named but does not answer (a stale DISPLAY after a session ended, a dead
// Wayland socket) counts as none: Qt would otherwise end the process when it fails to open it.
TEST(StartUp, DisplayThatDoesNotAnswerCountsAsNone) {
  struct Case {
    const char* variable;
    const char* value;
  };
  const Case cases[] = {{"DISPLAY", ":97"}, {"DISPLAY", "unix:96.0"}, {"DISPLAY", "localhost:95"},
                        {"WAYLAND_DISPLAY", "no-such-wayland-0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    Tree tree;
    tree.Configure(1, 1);
    tree.Source("asked", "new");
    vok_test::WriteWholeFile(tree.bin + "asked", "old");
    RunOptions options;
    options.env[c.variable] = c.value;

    vok_test::Result window = RunVok(tree, {}, options);
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_EQ(window.err, std::string(kMsgNoDisplay) + "\n");

    options.input = "y\n";
    vok_test::Result drop = RunVok(tree, {tree.src + "/asked"}, options);
    EXPECT_EQ(drop.exitCode, 0);
    EXPECT_NE(drop.err.find(std::string(kCaptionFileExists) + ": "), std::string::npos) << drop.err;
    EXPECT_EQ(vok_test::ReadWholeFile(tree.bin + "asked"), "new");
  }
}

// A drop run waiting at its question holds the instance lock: a window run is refused, another
// drop run is not; once the first has ended the window run is no longer refused.
TEST(StartUp, SecondInstanceIsRefusedWhileAnotherRunIsAlive) {
  Tree tree;
  tree.Configure();
  vok_test::WriteWholeFile(tree.bin + "q.txt", "old");
  std::string asked = tree.Source("q.txt", "new");
  RunOptions waiting;
  waiting.terminal = true;  // nothing typed yet: it waits at the question
  vok_test::Running first = vok_test::StartVok(tree, {asked}, waiting);
  for (int i = 0; i < 400 && vok_test::ReadWholeFile(first.errPath).find("[y/N]") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(vok_test::ReadWholeFile(first.errPath).find("[y/N]"), std::string::npos);

  Bar bar(tree, {"Dropper"});
  vok_test::Result second = RunVok(tree, {});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.err, Shown(kMsgAlreadyRunning));
  EXPECT_TRUE(bar.Received("Dropper").empty());

  std::string other = tree.Source("other.txt");
  vok_test::Result drop = RunVok(tree, {other});
  EXPECT_EQ(drop.err, "");
  EXPECT_TRUE(fs::exists(tree.bin + "other.txt"));
  EXPECT_EQ(bar.Received("Dropper"), std::vector<std::string>{"WM_COMMAND 2124 2"});

  ASSERT_EQ(write(first.terminalFd, "n\n", 2), 2);
  vok_test::Result firstDone = vok_test::Finish(first);
  EXPECT_EQ(firstDone.exitCode, 0);
  EXPECT_EQ(vok_test::ReadWholeFile(tree.bin + "q.txt"), "old");

  vok_test::Result later = RunVok(tree, {});
  EXPECT_EQ(later.err, std::string(kMsgNoDisplay) + "\n");
}

// A terminal command waiting at its question is no instance: the window run is not refused (it
// ends for want of a display here), and the command goes on afterwards.
TEST(StartUp, ATerminalCommandAtItsQuestionDoesNotKeepTheWindowOut) {
  Tree tree;
  tree.Configure();
  vok_test::WriteWholeFile(tree.bin + "q.txt", "kept");
  tree.WriteIni(vok_test::ReadWholeFile(tree.Ini()) + "[RECOVER]\nq.txt=" + tree.src + "/\n");
  tree.Source("q.txt", "there");
  RunOptions waiting;
  waiting.terminal = true;
  vok_test::Running recover = vok_test::StartVok(tree, {"--recover", tree.src + "/q.txt"}, waiting);
  for (int i = 0; i < 400 && vok_test::ReadWholeFile(recover.errPath).find("[y/N]") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(vok_test::ReadWholeFile(recover.errPath).find("[y/N]"), std::string::npos);

  vok_test::Result window = RunVok(tree, {});
  EXPECT_EQ(window.err, std::string(kMsgNoDisplay) + "\n");

  ASSERT_EQ(write(recover.terminalFd, "n\n", 2), 2);
  EXPECT_EQ(vok_test::Finish(recover).exitCode, 0);
  EXPECT_EQ(vok_test::ReadWholeFile(tree.src + "/q.txt"), "there");
}

// A run that holds the instance lock (a drop run, here this process) keeps a window run out;
// a window run keeps other window runs out, and drop runs still go on beside it.
TEST(StartUp, TheLocksKeepOneWindowAndLetDropsThrough) {
  Tree tree;
  tree.Configure();
  const char* old = getenv("XDG_RUNTIME_DIR");
  std::string saved = old != nullptr ? old : "";
  setenv("XDG_RUNTIME_DIR", tree.runtime.c_str(), 1);
  ASSERT_TRUE(HoldInstanceLock());
  vok_test::Running window = vok_test::StartVok(tree, {});
  vok_test::Result refused = vok_test::Finish(window, 10);
  EXPECT_EQ(refused.err, Shown(kMsgAlreadyRunning));
  EXPECT_EQ(refused.exitCode, 1);
  // This process is the only run, so it may claim the window itself; then another window
  // run is refused, and a drop is not held up.
  EXPECT_TRUE(ClaimWindowRun());
  window = vok_test::StartVok(tree, {});
  EXPECT_EQ(vok_test::Finish(window, 10).err, Shown(kMsgAlreadyRunning));
  std::string file = tree.Source("during.txt");
  EXPECT_EQ(RunVok(tree, {file}).exitCode, 0);
  EXPECT_TRUE(fs::exists(tree.bin + "during.txt"));
  if (old != nullptr) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

// Window runs started at the same instant: exactly one goes on, however many there are. Each
// child claims the window as a window run does at its start, and holds what it got until all
// have answered.
TEST(StartUp, OfWindowRunsStartedTogetherExactlyOneGoesOn) {
  Tree tree;
  const char* old = getenv("XDG_RUNTIME_DIR");
  std::string saved = old != nullptr ? old : "";
  setenv("XDG_RUNTIME_DIR", tree.runtime.c_str(), 1);
  constexpr int kRuns = 8;
  for (int round = 0; round < 25; ++round) {
    int go[2], answers[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(answers), 0);
    ASSERT_EQ(pipe(done), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kRuns; ++i) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        char c;
        close(go[1]);
        close(done[1]);
        if (read(go[0], &c, 1) != 0) _exit(3);  // the start: the pipe closes for all at once
        char claimed = ClaimWindowRun() ? 'y' : 'n';
        if (write(answers[1], &claimed, 1) != 1) _exit(4);
        if (read(done[0], &c, 1) != 0) _exit(5);
        _exit(0);
      }
      children.push_back(child);
    }
    close(go[0]);
    close(answers[1]);
    close(done[0]);
    close(go[1]);
    int claimed = 0;
    for (int i = 0; i < kRuns; ++i) {
      char c = 0;
      ASSERT_EQ(read(answers[0], &c, 1), 1);
      if (c == 'y') ++claimed;
    }
    close(done[1]);
    for (pid_t child : children) waitpid(child, nullptr, 0);
    close(answers[0]);
    EXPECT_EQ(claimed, 1) << "round " << round;
  }
  if (old != nullptr) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

// A runtime directory that cannot be used is named on standard error; the drop still works.
TEST(StartUp, UnusableRuntimeDirectoryDoesNotStopADrop) {
  struct Case {
    const char* what;
    void (*spoil)(const Tree&);
  };
  const Case cases[] = {
      {"XDG_RUNTIME_DIR missing", [](const Tree& t) { fs::remove_all(t.runtime); }},
      {"vok directory open to all", [](const Tree& t) {
         fs::create_directories(t.runtime + "/vok");
         chmod((t.runtime + "/vok").c_str(), 0777); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    c.spoil(tree);
    std::string file = tree.Source("f.txt");
    vok_test::Result r = RunVok(tree, {file});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("runtime directory"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(fs::exists(tree.bin + "f.txt"));
    EXPECT_FALSE(fs::exists(file));
  }
}

}  // namespace
