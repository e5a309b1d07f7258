// SPDX-License-Identifier: GPL-3.0-or-later
// The option parser through every option, getopt_long's rules (abbreviations, bundles, --help
// winning, the last answer counting), every pairing that is refused, and argument lists
// without options, which must come out exactly as they went in.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/command_options.h"

namespace {

using Args = std::vector<std::string>;

struct OptionCase {
  Args args;
  Command command = Command::Drop;
  Args operands = {};
  Answer answer = Answer::Ask;
  bool askEach = false;
  bool missingIsNoError = false;
  bool verbose = false;
  bool nul = false;
  const char* to = nullptr;  // nullptr: no --to
  const char* recoverDirectory = "";
  const char* error = nullptr;  // the start of the refusal's line, for UsageError
};

const OptionCase kCases[] = {
    // No option: a drop, "/setup" or the window, every argument an operand as given.
    {.args = {}},
    {.args = {"a.txt", "b c"}, .operands = {"a.txt", "b c"}},
    {.args = {"/setup"}, .operands = {"/setup"}},
    {.args = {"./-n", ""}, .operands = {"./-n", ""}},
    // The commands.
    {.args = {"--list"}, .command = Command::List},
    {.args = {"--list", "-0"}, .command = Command::List, .nul = true},
    {.args = {"--null", "--list"}, .command = Command::List, .nul = true},
    {.args = {"--recover", "/a/x", "b"}, .command = Command::Recover, .operands = {"/a/x", "b"}},
    {.args = {"--recover", "--to", "/d", "x"}, .command = Command::Recover, .operands = {"x"}, .to = "/d"},
    {.args = {"--recover", "x", "--to=/d"}, .command = Command::Recover, .operands = {"x"}, .to = "/d"},
    {.args = {"--recover", "--to", "-x", "y"}, .command = Command::Recover, .operands = {"y"}, .to = "-x"},
    {.args = {"--empty"}, .command = Command::Empty},
    {.args = {"--empty", "--yes"}, .command = Command::Empty, .answer = Answer::Yes},
    {.args = {"--no", "--recover", "x"}, .command = Command::Recover, .operands = {"x"}, .answer = Answer::No},
    {.args = {"--status"}, .command = Command::Status},
    {.args = {"--recover-dir", "bin"}, .command = Command::RecoverDir, .recoverDirectory = "bin"},
    {.args = {"--recover-dir=/srv/b in/"}, .command = Command::RecoverDir, .recoverDirectory = "/srv/b in/"},
    {.args = {"-h"}, .command = Command::Help},
    {.args = {"--version"}, .command = Command::Version},
    // Abbreviations: any beginning that only one long option has, an exact name before all.
    {.args = {"--li"}, .command = Command::List},
    {.args = {"--recover", "--t", "/d", "x"}, .command = Command::Recover, .operands = {"x"}, .to = "/d"},
    {.args = {"--recover-d", "/b"}, .command = Command::RecoverDir, .recoverDirectory = "/b"},
    {.args = {"--recove=x"}, .error = "vok: option --recove is ambiguous: --recover, --recover-dir."},
    {.args = {"--rec", "x"}, .error = "vok: option --rec is ambiguous: --recover, --recover-dir, --recursive."},
    {.args = {"--no", "x"}, .operands = {"x"}, .answer = Answer::No},
    {.args = {"--nu", "--list"}, .command = Command::List, .nul = true},
    {.args = {"--n"}, .error = "vok: option --n is ambiguous: --null, --no."},
    {.args = {"--vers"}, .command = Command::Version},
    {.args = {"--verb", "a"}, .operands = {"a"}, .verbose = true},
    {.args = {"--ver"}, .error = "vok: option --ver is ambiguous: --verbose, --version."},
    {.args = {"--s"}, .command = Command::Status},
    // Bundled short options, each letter an option.
    {.args = {"--list", "-0h"}, .command = Command::Help},
    {.args = {"-fv", "a"}, .operands = {"a"}, .answer = Answer::Yes, .missingIsNoError = true, .verbose = true},
    {.args = {"a", "-rf"}, .operands = {"a"}, .answer = Answer::Yes, .missingIsNoError = true},
    {.args = {"-Rdi", "a"}, .operands = {"a"}, .askEach = true},
    // The options of rm: -r, -R, --recursive, -d and --dir change nothing (a folder goes whole).
    {.args = {"-r", "--recursive", "-R", "--dir", "-d", "x"}, .operands = {"x"}},
    {.args = {"--force", "x"}, .operands = {"x"}, .answer = Answer::Yes, .missingIsNoError = true},
    {.args = {"--verbose", "x"}, .operands = {"x"}, .verbose = true},
    // The last of --yes, --no, -f and -i counts, whole.
    {.args = {"--yes", "--no"}, .answer = Answer::No},
    {.args = {"--no", "--yes", "a"}, .operands = {"a"}, .answer = Answer::Yes},
    {.args = {"-f", "-i", "a"}, .operands = {"a"}, .askEach = true},
    {.args = {"-i", "-f", "a"}, .operands = {"a"}, .answer = Answer::Yes, .askEach = true, .missingIsNoError = true},
    {.args = {"-f", "--no", "a"}, .operands = {"a"}, .answer = Answer::No, .missingIsNoError = true},
    {.args = {"-i", "--yes", "a"}, .operands = {"a"}, .answer = Answer::Yes, .askEach = true},
    // --help and --version win over everything else, mistakes included; the first one counts.
    {.args = {"--list", "--help"}, .command = Command::Help},
    {.args = {"--help", "whatever"}, .command = Command::Help},
    {.args = {"-x", "--bogus", "--help"}, .command = Command::Help},
    {.args = {"--list", "--empty", "--ver", "--vers"}, .command = Command::Version},
    {.args = {"--version", "--help"}, .command = Command::Version},
    {.args = {"--recover", "--to"}, .error = "vok: --to needs a directory."},
    {.args = {"--to", "--help", "--recover", "x"}, .command = Command::Recover, .operands = {"x"}, .to = "--help"},
    // "--" ends the options: what follows is a name, whatever it looks like.
    {.args = {"--", "--help", "-x", "/setup"}, .operands = {"--help", "-x", "/setup"}},
    {.args = {"--recover", "--", "--to"}, .command = Command::Recover, .operands = {"--to"}},
    // Refused: exit 2, with a line that says what was wrong.
    {.args = {"-x"}, .error = "vok: unknown option -x."},
    {.args = {"--help-me"}, .error = "vok: unknown option --help-me."},
    {.args = {"-"}, .error = "vok: unknown option -."},
    {.args = {"-rx", "a"}, .error = "vok: unknown option -x in -rx."},
    {.args = {"--list", "--empty"}, .error = "vok: --empty cannot go with --list."},
    {.args = {"--status", "--recover-dir", "/b"}, .error = "vok: --recover-dir cannot go with --status."},
    {.args = {"--recover"}, .error = "vok: --recover needs the path"},
    {.args = {"--recover", "x", "--to"}, .error = "vok: --to needs a directory."},
    {.args = {"--recover", "x", "--to="}, .error = "vok: --to needs a directory."},
    {.args = {"--recover-dir"}, .error = "vok: --recover-dir needs a directory."},
    {.args = {"--recover-dir="}, .error = "vok: --recover-dir needs a directory."},
    {.args = {"--to", "/d", "a"}, .error = "vok: --to goes with --recover."},
    {.args = {"-0", "a"}, .error = "vok: -0 goes with --list."},
    {.args = {"--list", "-v"}, .error = "vok: -v goes with dropping files."},
    {.args = {"-i", "--empty"}, .error = "vok: -i goes with dropping files."},
    {.args = {"--list", "a"}, .error = "vok: a: --list takes no names."},
    {.args = {"--stat", "a"}, .error = "vok: a: --status takes no names."},
    {.args = {"--recover-dir", "/b", "c"}, .error = "vok: c: --recover-dir takes no names."},
    {.args = {"--li=yes"}, .error = "vok: --list takes no value."},
    {.args = {"-x\x1b[2J"}, .error = "vok: unknown option -x in '-x'$'\\033''[2J'."},
};

TEST(Options, EachArgumentListParsesAsItShould) {
  for (const OptionCase& c : kCases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const Options options = ParseOptions(c.args);
    if (c.error != nullptr) {
      EXPECT_EQ(options.command, Command::UsageError);
      EXPECT_EQ(options.error.rfind(c.error, 0), 0u) << options.error;
      continue;
    }
    EXPECT_EQ(options.command, c.command) << options.error;
    if (c.command == Command::Help || c.command == Command::Version) continue;
    EXPECT_EQ(options.operands, c.operands);
    EXPECT_EQ(options.answer, c.answer);
    EXPECT_EQ(options.askEach, c.askEach);
    EXPECT_EQ(options.missingIsNoError, c.missingIsNoError);
    EXPECT_EQ(options.verbose, c.verbose);
    EXPECT_EQ(options.nul, c.nul);
    EXPECT_EQ(options.haveTo, c.to != nullptr);
    if (c.to != nullptr) {
      EXPECT_EQ(options.to, c.to);
    }
    EXPECT_EQ(options.recoverDirectory, c.recoverDirectory);
  }
}

// The advice to write ./NAME is given only where a file of that name is there to be dropped, as
// rm gives it; every line points at --help.
TEST(Options, TheWayToDropADashedFileIsToldOnlyWhenThereIsOne) {
  const Options unknown = ParseOptions({"--help-me"});
  EXPECT_EQ(UsageErrorLine(unknown, false), "vok: unknown option --help-me. Try 'vok --help'.");
  EXPECT_EQ(UsageErrorLine(unknown, true),
            "vok: unknown option --help-me. To drop a file whose name starts with \"-\", write ./--help-me or put it "
            "after --. Try 'vok --help'.");
  const Options bundle = ParseOptions({"-rx"});
  EXPECT_EQ(UsageErrorLine(bundle, true),
            "vok: unknown option -x in -rx. To drop a file whose name starts with \"-\", write ./-rx or put it after "
            "--. Try 'vok --help'.");
  const Options clash = ParseOptions({"--list", "--empty"});
  EXPECT_EQ(UsageErrorLine(clash, true), "vok: --empty cannot go with --list. Try 'vok --help'.");
}

// Without an option the command line is what it always was: the text the run decision sees
// and the names the drop takes.
TEST(Options, ACommandLineWithoutOptionsIsUnchanged) {
  const char* argv[] = {"vok", "/setup"};
  CommandLine setup = MakeCommandLine(2, argv);
  EXPECT_EQ(setup.text, "/setup");
  EXPECT_EQ(setup.options.command, Command::Drop);
  EXPECT_EQ(setup.names, std::vector<std::string>{"/setup"});
  const char* blanks[] = {"vok", " ", "a b", "\t"};
  CommandLine names = MakeCommandLine(4, blanks);
  EXPECT_EQ(names.text, "  a b \t");
  EXPECT_EQ(names.names, std::vector<std::string>{"a b"});
  const char* ended[] = {"vok", "--", "/setup"};
  CommandLine after = MakeCommandLine(3, ended);
  EXPECT_NE(after.text, "/setup");  // "/setup" after "--" is a file's name
  EXPECT_EQ(after.names, std::vector<std::string>{"/setup"});
}

// One screen, every option of the table named, and each description where the others start.
TEST(Options, TheHelpFitsOneScreenAndNamesEveryOption) {
  const std::string usage = UsageText();
  int lines = 0;
  for (char c : usage) lines += c == '\n';
  EXPECT_LE(lines, 24);
  for (const char* option : {"      --list  ", "  -0, --null  ", "      --recover  ", "      --to DIR  ", "      --empty  ",
                             "      --older-than DAYS  ", "      --larger-than SIZE  ", "      --status  ", "      --undo  ",
                             "      --recover-dir DIR  ", "      --yes, --no  ", "  -f, --force  ", "  -i  ",
                             "  -v, --verbose  ", "  -r, -R, -d, --recursive, --dir  ", "  -h, --help, --version  ",
                             "      --  "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  std::size_t longest = 0;
  for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
    end = usage.find('\n', start);
    longest = std::max(longest, end - start);
  }
  EXPECT_LE(longest, 79u);
  EXPECT_NE(usage.find("\n  -h, --help, --version   show this help (or VOK's version) and exit\n"), std::string::npos)
      << usage;
}

}  // namespace
