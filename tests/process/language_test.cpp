// SPDX-License-Identifier: GPL-3.0-or-later
// VOK in another language, as processes: under the pseudo-locale en@pseudo, whose every text is
// bracketed, each terminal path prints only texts that came whole from the catalogue; under a
// German desktop's locale it speaks German.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include "helper_support.h"
#include "tests/support/pseudo_texts.h"
#include "tests/support/root_powers.h"
#include "tests/support/vok_process.h"

namespace {

using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;

// The locale of a desktop in that language: the pseudo-locale needs only a UTF-8 locale, which
// glibc has built in; de_DE.UTF-8 is built into the build tree from the locales package.
const std::map<std::string, std::string> kPseudo = {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en@pseudo"}};
const std::map<std::string, std::string> kGerman = {
    {"LC_ALL", "\x01"}, {"LANG", "de_DE.UTF-8"}, {"LOCPATH", std::string(VOK_BUILD_DIR) + "/locales"}};

using Arguments = std::vector<std::string>;

// Where a path's standard output goes.
enum class Output { Kept, IntoAFullDevice };

// One way through the terminal: how the tree is set up, the arguments, what the user types,
// and the exit status.
struct TerminalPath {
  const char* what;
  std::function<void(const Tree&)> prepare;
  std::function<Arguments(const Tree&)> args;
  int status;
  std::string input = "";
  bool terminal = false;  // typed on a terminal, which shows the question's prompt
  Output output = Output::Kept;
  bool givesToAnotherUser = false;  // prepare gives a directory away, which needs the powers over others
};

void Configured(const Tree& t) { t.Configure(); }
void Unconfigured(const Tree&) {}
// A recoverable file, and one of the same name where it came from.
void WithARecoverableFile(const Tree& t) {
  t.Configure();
  vok_test::Keep(t, "kept.txt", t.src + "/");
}
// A recoverable folder, and one of the same name where it came from.
void WithARecoverableFolder(const Tree& t) {
  t.Configure();
  vok_test::fs::create_directory(t.bin + "kept");
  vok_test::fs::permissions(t.bin + "kept", vok_test::fs::perms::owner_all, vok_test::fs::perm_options::replace);
  vok_test::WriteWholeFile(t.bin + "kept/inside", "kept");
  t.WriteIni(vok_test::ReadWholeFile(t.Ini()) + "[RECOVER]\nkept=" + t.src + "/\n");
  vok_test::fs::create_directory(t.src + "/kept");
}

// A recover directory VOK cannot use: named through a link, given to another user, or gone.
void RecoverDirectoryThroughALink(const Tree& t) {
  vok_test::fs::create_directory_symlink(t.bin, t.root + "/linked");
  t.WriteIni("[VOK]\nSafeDelete=1\nVOKDirectory=" + t.root + "/linked/\n");
}
void RecoverDirectoryOfAnotherUser(const Tree& t) {
  t.Configure();
  if (chown(t.bin.c_str(), rel::kOtherUser, rel::kOtherUser) != 0) ADD_FAILURE() << "chown: " << std::strerror(errno);
}
void RecoverDirectoryGone(const Tree& t) {
  t.Configure();
  vok_test::fs::remove(t.bin);
}
// Settings others may change, which no run works on.
void SettingsOthersMayWrite(const Tree& t) {
  t.Configure();
  chmod((t.config + "/vok").c_str(), 0777);
}

Arguments Args(std::initializer_list<const char*> words) { return Arguments(words.begin(), words.end()); }

const TerminalPath kTerminalPaths[] = {
    {"--help", Configured, [](const Tree&) { return Args({"--help"}); }, 0},
    {"an unknown option", Configured, [](const Tree&) { return Args({"--zzz"}); }, 2},
    {"an unknown option that is also a file's name", Configured,
     [](const Tree& t) {
       t.Source("-x");
       return Args({"-x"});
     },
     2},
    {"an unknown option among short ones", Configured, [](const Tree&) { return Args({"-fz"}); }, 2},
    {"an ambiguous option", Configured, [](const Tree&) { return Args({"--rec", "a"}); }, 2},
    {"an option that takes no value", Configured, [](const Tree&) { return Args({"--list=all"}); }, 2},
    {"an option without its directory", Configured, [](const Tree&) { return Args({"--recover-dir"}); }, 2},
    {"two commands", Configured, [](const Tree&) { return Args({"--list", "--empty"}); }, 2},
    {"--to without --recover", Configured, [](const Tree&) { return Args({"--to", "/tmp", "--list"}); }, 2},
    {"-i with a command", Configured, [](const Tree&) { return Args({"-i", "--list"}); }, 2},
    {"--recover without a path", Configured, [](const Tree&) { return Args({"--recover"}); }, 2},
    {"--list with a name", Configured, [](const Tree&) { return Args({"--list", "name"}); }, 2},
    {"a drop without a recover directory", Unconfigured,
     [](const Tree& t) { return Args({t.Source("kept").c_str()}); }, 1},
    {"a drop of a missing name", Configured, [](const Tree& t) { return Arguments{t.src + "/gone"}; }, 1},
    {"--list without a recover directory", Unconfigured, [](const Tree&) { return Args({"--list"}); }, 1},
    {"--status", WithARecoverableFile, [](const Tree&) { return Args({"--status"}); }, 0},
    {"--status without a recover directory", Unconfigured, [](const Tree&) { return Args({"--status"}); }, 1},
    {"--recover-dir of a missing directory", Configured,
     [](const Tree& t) { return Arguments{"--recover-dir", t.root + "/none"}; }, 1},
    {"-i answered No on a terminal", Configured,
     [](const Tree& t) { return Arguments{"-i", t.Source("asked.txt")}; }, 0, "n\n", true},
    {"-v", Configured, [](const Tree& t) { return Arguments{"-v", t.Source("told.txt")}; }, 0},
    {"a drop that would replace a recoverable file, answered No", WithARecoverableFile,
     [](const Tree& t) { return Arguments{t.Source("kept.txt")}; }, 0, "n\n"},
    {"a drop that would replace a recoverable folder, answered No", WithARecoverableFolder,
     [](const Tree& t) { return Arguments{t.src + "/kept"}; }, 0, "n\n"},
    {"a drop of a FIFO", Configured,
     [](const Tree& t) {
       mkfifo((t.src + "/fifo").c_str(), 0600);
       return Arguments{t.src + "/fifo"};
     },
     1},
    {"a drop of a link that leads round in a loop", Configured,
     [](const Tree& t) {
       vok_test::fs::create_symlink("loop", t.src + "/loop");
       return Arguments{t.src + "/loop"};
     },
     1},
    {"a drop of the recover directory itself", Configured, [](const Tree& t) { return Arguments{t.bin}; }, 1},
    {"--recover of a name that is not recoverable", WithARecoverableFile,
     [](const Tree&) { return Args({"--recover", "nothere"}); }, 1},
    {"--recover --to a file", WithARecoverableFile,
     [](const Tree& t) { return Arguments{"--recover", "--to", t.bin + "kept.txt", "kept.txt"}; }, 1},
    {"--empty answered No", WithARecoverableFile, [](const Tree&) { return Args({"--empty"}); }, 0, "n\n"},
    {"--recover-dir of the home directory", Configured, [](const Tree& t) { return Arguments{"--recover-dir", t.root}; },
     1},
    {"--list of a recover directory named through a link", RecoverDirectoryThroughALink,
     [](const Tree&) { return Args({"--list"}); }, 1},
    {"--list of a recover directory of another user's", RecoverDirectoryOfAnotherUser,
     [](const Tree&) { return Args({"--list"}); }, 1, "", false, Output::Kept, true},
    {"--list of a recover directory that is gone", RecoverDirectoryGone, [](const Tree&) { return Args({"--list"}); },
     1},
    {"--list on settings others may write", SettingsOthersMayWrite, [](const Tree&) { return Args({"--list"}); }, 1},
    {"--list into a full device", WithARecoverableFile, [](const Tree&) { return Args({"--list"}); }, 1, "", false,
     Output::IntoAFullDevice},
};

struct Printed {
  Result result;
  Arguments arguments;
  std::vector<std::string> ownTexts;  // the names and paths given, the tree's paths and what was typed,
                                      // and the system's own words (strerror's), which its catalogue
                                      // translates, not VOK's
};

// The recover directory as VOK.INI names it, if it names one.
std::string RecoverDirectoryNamed(const Tree& tree) {
  if (!vok_test::fs::exists(tree.Ini())) return std::string();
  const std::string ini = vok_test::ReadWholeFile(tree.Ini());
  const std::string key = "VOKDirectory=";
  const std::size_t at = ini.find(key);
  return at == std::string::npos ? std::string() : ini.substr(at + key.size(), ini.find('\n', at) - at - key.size());
}

// What the user gave that VOK shows back as it was: the tree's paths, the recover directory
// VOK.INI names, the names on the command line (the files' own names too) and what was typed,
// echoed as a terminal echoes it. Short words and options stay out, so that no text of VOK's is
// taken out with them.
std::vector<std::string> OwnTexts(const Tree& tree, const Arguments& arguments, const std::string& typed) {
  std::vector<std::string> own = {tree.bin, tree.bin.substr(0, tree.bin.size() - 1), tree.config + "/vok", tree.root,
                                  RecoverDirectoryNamed(tree)};
  for (const std::string& argument : arguments) {
    if (argument.size() < 4 || argument.starts_with("--")) continue;
    own.push_back(argument);
    own.push_back(argument.substr(argument.find_last_of('/') + 1));
  }
  std::string echoed;
  for (char c : typed) echoed += c == '\n' ? std::string("\r\n") : std::string(1, c);
  own.push_back(echoed);
  return own;
}

// Standard output into /dev/full is made by a shell, which hands the arguments on as they are.
Result RunWithOutput(const Tree& tree, const Arguments& arguments, const RunOptions& options, Output output) {
  if (output == Output::Kept) return RunVok(tree, arguments, options);
  Arguments shell = {"-c", "exec \"$0\" \"$@\" > /dev/full", VOK_BINARY};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  vok_test::Running running = vok_test::StartVokProgram(tree, "/bin/sh", shell, options);
  return vok_test::Finish(running);
}

Printed RunPath(const TerminalPath& path, const std::map<std::string, std::string>& locale) {
  Tree tree;
  path.prepare(tree);
  RunOptions options;
  options.keepOutput = true;
  options.env = locale;
  options.input = path.input;
  options.terminal = path.terminal;
  Printed printed;
  printed.arguments = path.args(tree);
  printed.result = RunWithOutput(tree, printed.arguments, options, path.output);
  printed.ownTexts = OwnTexts(tree, printed.arguments, path.input);
  if (path.output == Output::IntoAFullDevice) printed.ownTexts.push_back(std::strerror(ENOSPC));
  return printed;
}

// The paths this machine can set up: giving a directory away needs the powers over other users.
std::vector<const TerminalPath*> PossiblePaths() {
  std::vector<const TerminalPath*> possible;
  for (const TerminalPath& path : kTerminalPaths) {
    if (!path.givesToAnotherUser || test_powers::CanActAsOtherUsers()) possible.push_back(&path);
  }
  return possible;
}

TEST(Language, EveryTerminalPathPrintsOnlyTextsFromTheCatalogue) {
  for (const TerminalPath* path : PossiblePaths()) {
    SCOPED_TRACE(path->what);
    const Printed printed = RunPath(*path, kPseudo);
    EXPECT_EQ(printed.result.exitCode, path->status) << printed.result.err;
    const std::string shown = printed.result.out + printed.result.err;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(vok_test::TextsPastTheCatalogue(shown, printed.ownTexts), std::vector<std::string>{}) << shown;
  }
}

// The same paths where the catalogue is not asked, as under the C locale (which ignores
// LANGUAGE): every one of them is caught, so a text that bypasses the catalogue would be.
TEST(Language, TextsPastTheCatalogueAreCaught) {
  std::map<std::string, std::string> english = kPseudo;
  english["LC_ALL"] = "C";
  for (const TerminalPath* path : PossiblePaths()) {
    SCOPED_TRACE(path->what);
    const Printed printed = RunPath(*path, english);
    EXPECT_NE(vok_test::TextsPastTheCatalogue(printed.result.out + printed.result.err, printed.ownTexts),
              std::vector<std::string>{});
  }
}

// The reader of the pseudo-locale's output itself: English inside a translated text (a text of
// its own that came in through a %s untranslated) is caught as surely as English outside one.
TEST(Language, EnglishInsideATranslatedTextIsCaught) {
  struct Case {
    const char* shown;
    bool caught;
  };
  const Case kCases[] = {
      {"[vók: [Úñkñówñ~~]~~]\n", false},
      {"[vók: cannot open the lock~~]\n", true},
      {"[Úšágé: vók [ÓPTÍÓÑ]... [FÍLÉ]...~~~]\n", false},
      {"[Çáñçél~~] Cancel\n", true},
      {"[&Ýéš~~] [&Ñó~~]\n", false},
      {"plain\n", true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(!vok_test::TextsPastTheCatalogue(c.shown, {}).empty(), c.caught) << c.shown;
  }
}

// A German desktop sets LANG and nothing else: VOK takes the locale from it at start and finds
// its German catalogue beside itself in the build tree.
TEST(Language, AGermanDesktopGetsGermanText) {
  struct Case {
    const TerminalPath& path;
    const char* begins;
  };
  const Case kCases[] = {
      {kTerminalPaths[0], "Aufruf: vok [OPTION]... [DATEI]...\n"},
      {kTerminalPaths[1], "vok: Unbekannte Option --zzz. "},
      {kTerminalPaths[12], "VOK für Quelmo: Sie müssen einen Wiederherstellungsordner festlegen, "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path.what);
    const Printed printed = RunPath(c.path, kGerman);
    EXPECT_EQ(printed.result.exitCode, c.path.status);
    EXPECT_TRUE((printed.result.out + printed.result.err).starts_with(c.begins))
        << printed.result.out << printed.result.err;
  }
}

// A question on a German terminal: the prompt names the German answers, and "j" is Yes.
TEST(Language, AGermanTerminalAsksForJOrN) {
  Tree tree;
  tree.Configure();
  const std::string asked = tree.Source("gefragt.txt");
  RunOptions options;
  options.env = kGerman;
  options.input = "j\n";
  options.terminal = true;
  options.keepOutput = true;
  const Result result = RunVok(tree, {"-i", asked}, options);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string shown = result.out + result.err;
  EXPECT_NE(shown.find("VOK für Quelmo: " + asked + " in den VOK-Ordner verschieben? [j/N] "), std::string::npos)
      << shown;
  EXPECT_FALSE(vok_test::fs::exists(asked));
  EXPECT_EQ(tree.BinNames(), std::vector<std::string>{"gefragt.txt"});
}

}  // namespace
