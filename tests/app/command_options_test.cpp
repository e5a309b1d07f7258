// SPDX-License-Identifier: GPL-3.0-or-later
// The option parser through every option, every pairing that is refused, and argument lists
// without options, which must come out exactly as they went in.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/command_options.h"

namespace {

using Args = std::vector<std::string>;

struct OptionCase {
  Args args;
  Command command;
  Answer answer;
  bool nul;
  const char* to;  // nullptr: no --to
  Args operands;
  const char* error;  // the start of the refusal's line, for UsageError
};

const OptionCase kCases[] = {
    // No option: a drop, "/setup" or the window, every argument an operand as given.
    {{}, Command::Drop, Answer::Ask, false, nullptr, {}, nullptr},
    {{"a.txt", "b c"}, Command::Drop, Answer::Ask, false, nullptr, {"a.txt", "b c"}, nullptr},
    {{"/setup"}, Command::Drop, Answer::Ask, false, nullptr, {"/setup"}, nullptr},
    {{"./-n", ""}, Command::Drop, Answer::Ask, false, nullptr, {"./-n", ""}, nullptr},
    // The commands.
    {{"--list"}, Command::List, Answer::Ask, false, nullptr, {}, nullptr},
    {{"--list", "-0"}, Command::List, Answer::Ask, true, nullptr, {}, nullptr},
    {{"--null", "--list"}, Command::List, Answer::Ask, true, nullptr, {}, nullptr},
    {{"--recover", "/a/x", "b"}, Command::Recover, Answer::Ask, false, nullptr, {"/a/x", "b"}, nullptr},
    {{"--recover", "--to", "/d", "x"}, Command::Recover, Answer::Ask, false, "/d", {"x"}, nullptr},
    {{"--recover", "x", "--to=/d"}, Command::Recover, Answer::Ask, false, "/d", {"x"}, nullptr},
    {{"--empty"}, Command::Empty, Answer::Ask, false, nullptr, {}, nullptr},
    {{"--empty", "--yes"}, Command::Empty, Answer::Yes, false, nullptr, {}, nullptr},
    {{"--no", "--recover", "x"}, Command::Recover, Answer::No, false, nullptr, {"x"}, nullptr},
    {{"--yes", "--yes", "a"}, Command::Drop, Answer::Yes, false, nullptr, {"a"}, nullptr},
    {{"-h"}, Command::Help, Answer::Ask, false, nullptr, {}, nullptr},
    {{"--help", "whatever"}, Command::Help, Answer::Ask, false, nullptr, {"whatever"}, nullptr},
    {{"--version"}, Command::Version, Answer::Ask, false, nullptr, {}, nullptr},
    // "--" ends the options: what follows is a name, whatever it looks like.
    {{"--", "--help", "-x", "/setup"}, Command::Drop, Answer::Ask, false, nullptr, {"--help", "-x", "/setup"}, nullptr},
    {{"--recover", "--", "--to"}, Command::Recover, Answer::Ask, false, nullptr, {"--to"}, nullptr},
    // Refused: exit 2, with a line that says what to do.
    {{"-x"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: unknown option -x. To drop a file whose name"},
    {{"--help-me"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: unknown option --help-me."},
    {{"-"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: unknown option -."},
    {{"-h0"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: unknown option -h0."},
    {{"a", "-rf"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: unknown option -rf."},
    {{"--yes", "--no"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: --yes and --no cannot go together"},
    {{"--list", "--empty"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: --empty cannot go with"},
    {{"--recover"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: --recover needs the path"},
    {{"--recover", "x", "--to"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: --to needs a directory"},
    {{"--recover", "x", "--to="}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: --to needs a directory"},
    {{"--to", "/d", "a"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: --to goes with --recover"},
    {{"-0", "a"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: -0 goes with --list"},
    {{"--list", "a"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: a: --list and --empty take no names"},
    {{"--list=yes"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: --list takes no value"},
    {{"-x\x1b[2J"}, Command::UsageError, Answer::Ask, false, nullptr, {}, "vok: unknown option '-x'$'\\033''[2J'."},
};

TEST(Options, EachArgumentListParsesAsItShould) {
  for (const OptionCase& c : kCases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const Options options = ParseOptions(c.args);
    EXPECT_EQ(options.command, c.command);
    if (c.command == Command::UsageError) {
      EXPECT_EQ(options.error.rfind(c.error, 0), 0u) << options.error;
      continue;
    }
    EXPECT_EQ(options.answer, c.answer);
    EXPECT_EQ(options.nul, c.nul);
    EXPECT_EQ(options.haveTo, c.to != nullptr);
    if (c.to != nullptr) {
      EXPECT_EQ(options.to, c.to);
    }
    EXPECT_EQ(options.operands, c.operands);
  }
}

// Without an option the command line is what it always was: the text the run decision sees
// and the names the drop takes.
TEST(Options, ACommandLineWithoutOptionsIsUnchanged) {
  const char* argv[] = {"vok", "/setup"};
  CommandLine setup = MakeCommandLine(2, argv);
  EXPECT_EQ(setup.text, "/setup");
  EXPECT_EQ(setup.options.command, Command::Drop);
  EXPECT_FALSE(setup.options.anyOption);
  const char* blanks[] = {"vok", " ", "a b", "\t"};
  CommandLine names = MakeCommandLine(4, blanks);
  EXPECT_EQ(names.text, "  a b \t");
  EXPECT_EQ(names.names, std::vector<std::string>{"a b"});
  const char* ended[] = {"vok", "--", "/setup"};
  CommandLine after = MakeCommandLine(3, ended);
  EXPECT_NE(after.text, "/setup");  // "/setup" after "--" is a file's name
  EXPECT_EQ(after.names, std::vector<std::string>{"/setup"});
}

TEST(Options, TheHelpFitsOneScreenAndNamesEveryOption) {
  const std::string usage = UsageText();
  int lines = 0;
  for (char c : usage) lines += c == '\n';
  EXPECT_LE(lines, 24);
  for (const char* option : {"--list", "-0, --null", "--recover", "--to DIR", "--empty", "--yes", "--no", "-h, --help",
                             "--version", "--  "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  std::size_t longest = 0;
  for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
    end = usage.find('\n', start);
    longest = std::max(longest, end - start);
  }
  EXPECT_LE(longest, 79u);
}

}  // namespace
