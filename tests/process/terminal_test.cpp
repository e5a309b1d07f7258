// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's terminal half as processes: --list, --recover and --empty on a private tree, their
// questions answered from standard input or by --yes and --no, and the exit status of every
// kind of run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "resources/names.h"
#include "resources/texts.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;
using vok_test::Bar;
using vok_test::Keep;
using vok_test::ReadWholeFile;
using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;

RunOptions Output() {
  RunOptions options;
  options.keepOutput = true;
  return options;
}

RunOptions Typed(const std::string& input) {
  RunOptions options;
  options.input = input;
  return options;
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Configure();
    fs::create_directories(docs_);
  }
  Tree tree_;
  std::string docs_ = tree_.root + "/docs/";
};

// --list prints the paths the window's list shows, in its order (by their bytes), and nothing
// else: a newline in a path as \n, every other byte as it is; with -0 each path exactly.
TEST_F(Terminal, ListPrintsTheWindowsListAndNothingElse) {
  const std::vector<std::string> names = {"b.txt", "A.txt", "two\nlines", "caf\xE9\xFF", "sp ace", ".hidden"};
  for (const std::string& name : names) Keep(tree_, name, docs_);
  WriteWholeFile(tree_.bin + "stray", "no entry");
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back(docs_ + name);
  expected.push_back("/stray");
  std::sort(expected.begin(), expected.end());

  Result lines = RunVok(tree_, {"--list"}, Output());
  EXPECT_EQ(lines.exitCode, 0);
  EXPECT_EQ(lines.err, "");
  std::string wanted;
  for (const std::string& text : expected) {
    std::string shown = text;
    if (std::size_t at = shown.find('\n'); at != std::string::npos) shown.replace(at, 1, "\\n");
    wanted += shown + "\n";
  }
  EXPECT_EQ(lines.out, wanted);

  Result nul = RunVok(tree_, {"--list", "-0"}, Output());
  EXPECT_EQ(nul.exitCode, 0);
  std::string exact;
  for (const std::string& text : expected) exact += text + '\0';
  EXPECT_EQ(nul.out, exact);
}

// To a terminal, a path that holds control characters is quoted as ls quotes it.
TEST_F(Terminal, ListToATerminalQuotesWhatWouldActOnIt) {
  Keep(tree_, "evil\x1b]0;pwned\a", docs_);
  RunOptions options = Output();
  options.terminal = true;
  Result r = RunVok(tree_, {"--list"}, options);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(docs_ + "evil'$'\\033'']0;pwned'$'\\a'"), std::string::npos) << r.out;
}

// A list that cannot be written says so: a full disk is a failure the user must see; a pipe
// whose reader has gone is not worth a word.
TEST_F(Terminal, ListThatCannotBeWrittenSaysWhy) {
  Keep(tree_, "a.txt", docs_);
  struct Case {
    const char* what;
    const char* redirected;
    const char* said;
  };
  const Case kCases[] = {
      {"a full disk", "exec \"$0\" --list > /dev/full", "vok: write error: No space left on device\n"},
      {"a closed pipe", "\"$0\" --list | true", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    vok_test::Running running = vok_test::StartVokProgram(tree_, "/bin/sh", {"-c", c.redirected, VOK_BINARY}, {});
    Result r = vok_test::Finish(running);
    EXPECT_EQ(r.err, c.said);
    if (*c.said != '\0') {
      EXPECT_EQ(r.exitCode, 1);
    }
  }
}

TEST_F(Terminal, ListWithoutARecoverDirectorySaysSo) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> spoil;
    const char* says;
  };
  const Case kCases[] = {
      {"none chosen", [](Tree& t) { t.WriteIni("[VOK]\nSafeDelete=1\n"); }, kMsgNoRecoverDirectory},
      {"gone", [](Tree& t) { fs::remove_all(t.bin); }, kMsgDirectoryVanished},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    c.spoil(tree);
    Result r = RunVok(tree, {"--list"}, Output());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A path as --list printed it, the path itself, or the name in the recover directory; one that
// names nothing gets its line and exit 1, and the others still go back.
TEST_F(Terminal, RecoverTakesWhatListPrintedOrTheName) {
  Keep(tree_, "a.txt", docs_, "a");
  Keep(tree_, "two\nlines", docs_, "nl");
  Keep(tree_, "c.txt", docs_, "c");
  Result r = RunVok(tree_, {"--recover", docs_ + "a.txt", docs_ + "two\\nlines", "c.txt", docs_ + "missing"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "vok: " + docs_ + "missing: no such recoverable file (see vok --list)\n");
  EXPECT_EQ(ReadWholeFile(docs_ + "a.txt"), "a");
  EXPECT_EQ(ReadWholeFile(docs_ + "two\nlines"), "nl");
  EXPECT_EQ(ReadWholeFile(docs_ + "c.txt"), "c");
  EXPECT_TRUE(tree_.BinNames().empty());
  EXPECT_EQ(ReadWholeFile(tree_.Ini()).find("[RECOVER]\n"), ReadWholeFile(tree_.Ini()).size() - 10);
}

// Each argument is looked up by the name its path ends in: a path relative to the working
// directory, a folder's with or without its "/", a file whose entry has another spelling; a path
// that ends in a recoverable name but is not its path names nothing.
TEST_F(Terminal, RecoverFindsRelativePathsFoldersAndOtherSpellings) {
  Keep(tree_, "rel.txt", docs_, "r");
  Keep(tree_, "Upper.TXT", docs_, "u");
  std::string ini = ReadWholeFile(tree_.Ini());
  ini.replace(ini.find("Upper.TXT="), 9, "upper.txt");
  tree_.WriteIni(ini);
  for (const char* folder : {"one", "two", "three"}) {
    fs::create_directories(tree_.bin + folder + "/inside");
    WriteWholeFile(tree_.bin + folder + "/inside/f", folder);
    tree_.WriteIni(ReadWholeFile(tree_.Ini()) + folder + "=" + docs_ + "\n");
  }
  Keep(tree_, "elsewhere.txt", docs_, "e");
  RunOptions inRoot;
  inRoot.cwd = tree_.root;
  Result r = RunVok(tree_, {"--recover", "docs/rel.txt", docs_ + "Upper.TXT", "docs/one", "docs/two/", docs_ + "three/",
                            tree_.root + "/other/elsewhere.txt"},
                    inRoot);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "vok: " + tree_.root + "/other/elsewhere.txt: no such recoverable file (see vok --list)\n");
  EXPECT_EQ(ReadWholeFile(docs_ + "rel.txt"), "r");
  EXPECT_EQ(ReadWholeFile(docs_ + "Upper.TXT"), "u");
  for (const char* folder : {"one", "two", "three"}) EXPECT_EQ(ReadWholeFile(docs_ + folder + "/inside/f"), folder);
  EXPECT_EQ(tree_.BinNames(), std::vector<std::string>{"elsewhere.txt"});
}

// The window's question, with both dates and sizes, in the terminal: No keeps both files and
// the entry; Yes replaces; --no and --yes answer without asking.
TEST_F(Terminal, RecoverAsksTheWindowsQuestion) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    std::string typed;
    bool asked;
    bool replaced;
  };
  const Case kCases[] = {
      {"typed No", {}, "n\n", true, false},
      {"end of input", {}, "", true, false},
      {"typed Yes", {}, "y\n", true, true},
      {"--no", {"--no"}, "y\n", false, false},
      {"--yes", {"--yes"}, "n\n", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    const std::string docs = tree.root + "/docs/";
    fs::create_directories(docs);
    Keep(tree, "r.txt", docs, "recovered");
    WriteWholeFile(docs + "r.txt", "already there");
    std::vector<std::string> args = {"--recover", docs + "r.txt"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Result r = RunVok(tree, args, Typed(c.typed));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.rfind("File exists: Replace r.txt\n", 0) == 0, c.asked) << r.err;
    if (c.asked) {
      EXPECT_NE(r.err.find(" (13 bytes)\n\nWith r.txt\n"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(" (9 bytes)?\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadWholeFile(docs + "r.txt"), c.replaced ? "recovered" : "already there");
    EXPECT_EQ(fs::exists(tree.bin + "r.txt"), !c.replaced);
  }
}

// --to records the new place first, as Set Dir does; a place that is not a directory recovers
// nothing.
TEST_F(Terminal, RecoverToGivesANewPlaceFirst) {
  Keep(tree_, "moved.txt", "/gone/away/", "m");
  fs::create_directories(tree_.root + "/new place");
  RunOptions inNewPlace;
  inNewPlace.cwd = tree_.root;
  Result r = RunVok(tree_, {"--recover", "/gone/away/moved.txt", "--to", "new place"}, inNewPlace);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(tree_.root + "/new place/moved.txt"), "m");

  Keep(tree_, "stays.txt", "/gone/away/", "s");
  Result refused = RunVok(tree_, {"--recover", "stays.txt", "--to", tree_.root + "/no-such-dir"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "vok: " + tree_.root + "/no-such-dir: not a directory; nothing was recovered\n");
  EXPECT_EQ(ReadWholeFile(tree_.bin + "stays.txt"), "s");
  EXPECT_NE(ReadWholeFile(tree_.Ini()).find("stays.txt=/gone/away/\n"), std::string::npos);
}

// --empty asks the Empty question, answered from standard input or by --yes and --no; with
// WarnEmpty 0 it asks nothing.
TEST_F(Terminal, EmptyAsksAndEmpties) {
  struct Case {
    const char* what;
    int warnEmpty;
    std::vector<std::string> args;
    std::string typed;
    bool asked;
    bool emptied;
  };
  const Case kCases[] = {
      {"typed No", 1, {"--empty"}, "no\n", true, false},
      {"typed Yes", 1, {"--empty"}, "yes\n", true, true},
      {"--no", 1, {"--empty", "--no"}, "", false, false},
      {"--yes", 1, {"--yes", "--empty"}, "", false, true},
      {"WarnEmpty 0", 0, {"--empty"}, "", false, true},
      {"--no with WarnEmpty 0", 0, {"--empty", "--no"}, "", false, false},
      {"--no with WarnEmpty 0, typed yes", 0, {"--no", "--empty"}, "yes\n", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.WriteIni("[VOK]\nWarnEmpty=" + std::to_string(c.warnEmpty) + "\nVOKDirectory=" + tree.bin + "\n");
    Keep(tree, "a.txt", tree.src + "/");
    Bar bar(tree, {"Dropper"});
    Result r = RunVok(tree, c.args, Typed(c.typed));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.asked ? std::string(kCaptionEmpty) + ": " + kMsgEmptyQuestion + "\n" : "");
    EXPECT_EQ(tree.BinNames().empty(), c.emptied);
    EXPECT_EQ(ReadWholeFile(tree.Ini()).find("a.txt=") == std::string::npos, c.emptied);
    EXPECT_EQ(bar.Received("Dropper"), std::vector<std::string>{c.emptied ? "WM_COMMAND 2124 1" : "WM_COMMAND 2124 2"});
  }
}

// --help and --version print and end: VOK.INI is neither read nor written, nothing is locked
// and the bar hears nothing.
TEST_F(Terminal, HelpAndVersionTouchNothing) {
  for (const std::string option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    Tree tree;
    Bar bar(tree, {"Dropper"});
    Result r = RunVok(tree, {option}, Output());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(option == "--version" ? std::string(kVersionLine) + kLicenceLine : "Usage: vok [OPTION]... [FILE]...\n", 0), 0u)
        << r.out;
    EXPECT_FALSE(fs::exists(tree.config + "/vok"));
    EXPECT_FALSE(fs::exists(tree.runtime + "/vok/instance.lock"));
    EXPECT_TRUE(bar.Received("Dropper").empty());
  }
}

// An option VOK does not know is refused with exit 2 and the way to drop such a file; the file
// named like it is untouched, and so is a file named as an option after "--".
TEST_F(Terminal, AnUnknownOptionIsRefusedAndADashedNameDropsAfterDashDash) {
  tree_.Source("--help-me", "x");
  RunOptions inSource;
  Result refused = RunVok(tree_, {"--help-me"}, inSource);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "vok: unknown option --help-me. To drop a file whose name starts with \"-\", write "
                         "./--help-me or put it after --. Try 'vok --help'.\n");
  EXPECT_TRUE(fs::exists(tree_.src + "/--help-me"));
  Result dropped = RunVok(tree_, {"--", "--help-me"});
  EXPECT_EQ(dropped.exitCode, 0) << dropped.err;
  EXPECT_EQ(ReadWholeFile(tree_.bin + "--help-me"), "x");
}

// The exit status tells a script what happened to each kind of drop.
TEST_F(Terminal, ADropsExitStatusTellsFailureFromSuccess) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(const Tree&)> make;
    std::string typed;
    int status;
  };
  const Case kCases[] = {
      {"moved", [](const Tree& t) { return std::vector<std::string>{t.Source("m")}; }, "", 0},
      {"missing", [](const Tree& t) { return std::vector<std::string>{t.src + "/nothing"}; }, "", 1},
      {"read-only", [](const Tree& t) {
         std::string p = t.Source("ro");
         chmod(p.c_str(), 0444);
         return std::vector<std::string>{p}; }, "", 1},
      {"answered No", [](const Tree& t) {
         WriteWholeFile(t.bin + "q", "old");
         return std::vector<std::string>{t.Source("q")}; }, "n\n", 0},
      {"one of two missing", [](const Tree& t) { return std::vector<std::string>{t.Source("ok"), t.src + "/gone"}; }, "", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    Result r = RunVok(tree, c.make(tree), Typed(c.typed));
    EXPECT_EQ(r.exitCode, c.status) << r.err;
  }
}

// A --list taken while drop runs go on: every path it prints is whole.
TEST_F(Terminal, ListWhileFilesArriveGivesWholePaths) {
  std::vector<std::string> args;
  for (int i = 0; i < 300; ++i) args.push_back(tree_.Source("file-" + std::to_string(i) + "-" + std::string(40, 'x')));
  vok_test::Running drop = vok_test::StartVok(tree_, args);
  for (int round = 0; round < 20; ++round) {
    Result r = RunVok(tree_, {"--list", "-0"}, Output());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (std::size_t at = 0; at < r.out.size();) {
      const std::size_t end = r.out.find('\0', at);
      ASSERT_NE(end, std::string::npos) << "a path without its end";
      const std::string path = r.out.substr(at, end - at);
      EXPECT_EQ(path.rfind(tree_.src + "/file-", 0), 0u) << path;
      EXPECT_TRUE(path.ends_with(std::string(40, 'x'))) << path;
      at = end + 1;
    }
  }
  EXPECT_EQ(vok_test::Finish(drop).exitCode, 0);
}

// The bash completion: the options (after a command only those that can go with it), the
// directories after --to and --recover-dir, and after --recover the recoverable paths as the
// shell must have them typed, blanks and all.
TEST_F(Terminal, BashCompletesTheOptionsAndTheRecoverablePaths) {
  if (system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "skipped: no bash here";
  Keep(tree_, "my report.txt", docs_);
  Keep(tree_, "other.txt", docs_);
  fs::create_directories(tree_.root + "/dirs/alpha");
  fs::create_directories(tree_.root + "/dirs/beta");
  WriteWholeFile(tree_.root + "/dirs/afile", "");
  const std::string vokDirectory = fs::path(VOK_BINARY).parent_path().string();
  auto complete = [&](const std::string& words, int current) {
    const std::string script = tree_.root + "/complete.sh";
    WriteWholeFile(script, "source '" + std::string(VOK_SOURCE_DIR) + "/resources/completion/vok'\n"
                           "COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(current) + "\n"
                           "_vok; printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    RunOptions options = Output();
    options.env["PATH"] = vokDirectory + ":/usr/bin:/bin";
    vok_test::Running running = vok_test::StartVokProgram(tree_, "/bin/bash", {script}, options);
    return vok_test::Finish(running).out;
  };
  const std::string dirs = tree_.root + "/dirs/";
  EXPECT_EQ(complete("vok --rec", 1), "--recover\n--recover-dir\n--recursive\n");
  EXPECT_EQ(complete("vok --", 1), "--list\n--null\n--recover\n--to\n--empty\n--older-than\n--larger-than\n--status\n"
                                   "--undo\n--recover-dir\n--yes\n--no\n--force\n--verbose\n--recursive\n--dir\n"
                                   "--help\n--version\n--\n");
  EXPECT_EQ(complete("vok --recover ''", 2), docs_ + "my\\ report.txt\n" + docs_ + "other.txt\n");
  EXPECT_EQ(complete("vok --recover " + docs_ + "my", 2), docs_ + "my\\ report.txt\n");
  EXPECT_EQ(complete("vok --recover x --to " + dirs + "a", 4), dirs + "alpha\n");  // not afile
  EXPECT_EQ(complete("vok --recover x --to = " + dirs + "a", 5), dirs + "alpha\n");
  EXPECT_EQ(complete("vok --recover-dir " + dirs + "b", 2), dirs + "beta\n");
  EXPECT_EQ(complete("vok --recover-dir = " + dirs + "b", 3), dirs + "beta\n");
  // After --empty, --list and --status only what can follow them, and never a name.
  EXPECT_EQ(complete("vok --empty -", 2), "--older-than\n--larger-than\n--yes\n--no\n-f\n--force\n--help\n--version\n");
  EXPECT_EQ(complete("vok --empty --older-than ''", 3), "\n") << "a number: nothing to offer";
  EXPECT_EQ(complete("vok --undo -", 2), "--yes\n--no\n-f\n--force\n--help\n--version\n");
  EXPECT_EQ(complete("vok --list -", 2), "-0\n--null\n--help\n--version\n");
  EXPECT_EQ(complete("vok --empty " + dirs, 2), "\n");
  EXPECT_EQ(complete("vok --status ''", 2), "\n");
}

}  // namespace
