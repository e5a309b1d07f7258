// SPDX-License-Identifier: GPL-3.0-or-later
// The run decision through every row of its table, and the arguments as a command line.
#include <gtest/gtest.h>

#include "app/choose_run.h"
#include "app/command_line.h"

namespace {

struct RunCase {
  const char* commandLine;
  const char* vokDirectory;
  bool anotherInstance;
  int dirMissing, setupMode, haveFiles;
  RunOutcome outcome;
};

constexpr const char* kSet = "/srv/bin/";
constexpr const char* kUnset = "@:\\";

const RunCase kRunCases[] = {
    // Names with no recover directory: refused, whatever else runs.
    {"a.txt", kUnset, false, 1, 0, 1, RunOutcome::RefusedDrop},
    {"a.txt", kUnset, true, 1, 0, 1, RunOutcome::RefusedDrop},
    {" ", kUnset, false, 1, 0, 1, RunOutcome::RefusedDrop},
    // The placeholder must match exactly: one character more or less is a directory.
    {"a.txt", "@:\\\\", false, 0, 0, 1, RunOutcome::DropRun},
    {"a.txt", "@:", false, 0, 0, 1, RunOutcome::DropRun},
    {"a.txt", "", false, 0, 0, 1, RunOutcome::DropRun},
    // Names with a directory: a drop run, never refused for another instance.
    {"a.txt", kSet, false, 0, 0, 1, RunOutcome::DropRun},
    {"a.txt b.txt", kSet, true, 0, 0, 1, RunOutcome::DropRun},
    {" ", kSet, false, 0, 0, 1, RunOutcome::DropRun},
    // "/setup" untrimmed and without regard to case; anything more makes it names.
    {"/setup", kSet, false, 0, 1, 0, RunOutcome::DropRunWithoutNames},
    {"/SETUP", kUnset, true, 1, 1, 0, RunOutcome::DropRunWithoutNames},
    {"/SeTuP", kUnset, false, 1, 1, 0, RunOutcome::DropRunWithoutNames},
    {"/setup ", kSet, false, 0, 0, 1, RunOutcome::DropRun},
    {" /setup", kUnset, false, 1, 0, 1, RunOutcome::RefusedDrop},
    {"/setup a.txt", kSet, false, 0, 0, 1, RunOutcome::DropRun},
    {"setup", kSet, false, 0, 0, 1, RunOutcome::DropRun},
    // Nothing: a window run, unless another run is alive.
    {"", kSet, true, 0, 0, 0, RunOutcome::SecondInstance},
    {"", kUnset, true, 1, 0, 0, RunOutcome::SecondInstance},
    {"", kSet, false, 0, 0, 0, RunOutcome::WindowRun},
    {"", kUnset, false, 1, 0, 0, RunOutcome::WindowRun},
};

TEST(ChooseRun, FirstMatchingRowDecides) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(std::string("command line \"") + c.commandLine + "\", directory \"" + c.vokDirectory +
                 "\", another instance " + (c.anotherInstance ? "yes" : "no"));
    RunDecision d =
        ChooseRun(c.commandLine, c.vokDirectory, c.anotherInstance ? OtherInstance::Runs : OtherInstance::None);
    EXPECT_EQ(d.DirMissing, c.dirMissing);
    EXPECT_EQ(d.SetupMode, c.setupMode);
    EXPECT_EQ(d.HaveFiles, c.haveFiles);
    EXPECT_EQ(d.outcome, c.outcome);
  }
}

struct ArgumentsCase {
  std::vector<const char*> arguments;  // after the program's name
  const char* text;
  std::vector<std::string> names;
};

const ArgumentsCase kArgumentsCases[] = {
    {{}, "", {}},
    {{"/setup"}, "/setup", {"/setup"}},
    {{"my report.txt", "b"}, "my report.txt b", {"my report.txt", "b"}},
    // Blank arguments give no name, but their blanks still reach the text.
    {{" ", "\t\n"}, "  \t\n", {}},
    {{"", "a"}, " a", {"a"}},
    {{"a\rb", "./-n", "x=y%s"}, "a\rb ./-n x=y%s", {"a\rb", "./-n", "x=y%s"}},
    // After "--" a name may start with "-"; the text keeps the "--", so it is never "/setup".
    {{"--", "-n", "/setup"}, "-- -n /setup", {"-n", "/setup"}},
    {{"  padded  "}, "  padded  ", {"  padded  "}},
};

TEST(MakeCommandLine, ArgumentsAreNamesAndJoinedText) {
  for (const ArgumentsCase& c : kArgumentsCases) {
    std::vector<const char*> argv{"vok"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    CommandLine commandLine = MakeCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(commandLine.text, c.text);
    EXPECT_EQ(commandLine.names, c.names);
  }
}

}  // namespace
