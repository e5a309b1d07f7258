// SPDX-License-Identifier: GPL-3.0-or-later
// VOK from a shell with no window: the recover directory chosen with --recover-dir (and every
// refusal of it), --status, a --recover relative to the working directory, --list's escapes,
// and rm's -f, -i and -v on a drop.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/progress.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;
using vok_test::Keep;
using vok_test::ReadWholeFile;
using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;

RunOptions In(const std::string& cwd, const std::string& input = "") {
  RunOptions options;
  options.cwd = cwd;
  options.input = input;
  options.keepOutput = true;
  return options;
}

// The [VOK] line that names the recover directory, "" for none.
std::string VokDirectoryLine(const Tree& tree) {
  const std::string ini = ReadWholeFile(tree.Ini());
  const std::size_t at = ini.find("VOKDirectory=");
  return at == std::string::npos ? "" : ini.substr(at, ini.find('\n', at) - at);
}

// --recover-dir takes a directory relative to the working directory, as a shell user names it;
// VOK.INI then names it absolutely, with its "/", and a drop goes there.
TEST(Shell, RecoverDirChoosesADirectoryAndTheNextDropGoesThere) {
  Tree tree;
  tree.WriteIni("[VOK]\nSafeDelete=1\n");
  fs::create_directories(tree.root + "/kept");
  fs::permissions(tree.root + "/kept", fs::perms::owner_all, fs::perm_options::replace);
  Result chosen = RunVok(tree, {"--recover-dir", "../kept"}, In(tree.src));
  EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_EQ(chosen.err, "");
  EXPECT_EQ(VokDirectoryLine(tree), "VOKDirectory=" + tree.root + "/kept/");
  const std::string file = tree.Source("a.txt", "a");
  Result dropped = RunVok(tree, {file});
  EXPECT_EQ(dropped.exitCode, 0) << dropped.err;
  EXPECT_EQ(ReadWholeFile(tree.root + "/kept/a.txt"), "a");
}

// Every directory Options refuses, --recover-dir refuses with the same reason: VOK.INI keeps
// what it named, and the exit status is 1.
TEST(Shell, RecoverDirRefusesWhatOptionsRefuses) {
  struct Case {
    const char* what;
    std::function<std::string(const Tree&)> make;  // the argument
    std::function<std::string(const Tree&)> says;  // the whole line on standard error
  };
  auto why = [](const char* format, const std::string& path) { return "vok: " + FormatText(format, path.c_str()) + "\n"; };
  const Case kCases[] = {
      {"missing", [](const Tree& t) { return t.root + "/nothing"; },
       [](const Tree& t) { return FormatText(kFmtNoSuchDirectory, (t.root + "/nothing").c_str()) + "\n"; }},
      {"a file", [](const Tree& t) { return t.Source("plain"); },
       [](const Tree& t) { return FormatText(kFmtNoSuchDirectory, (t.src + "/plain").c_str()) + "\n"; }},
      {"relative, missing", [](const Tree&) { return std::string("gone/"); },
       [](const Tree&) { return FormatText(kFmtNoSuchDirectory, "gone/") + "\n"; }},
      {"the root", [](const Tree&) { return std::string("/"); }, [&](const Tree&) { return why(kFmtHoldsHome, "/"); }},
      {"the home directory", [](const Tree& t) { return t.root; },
       [&](const Tree& t) { return why(kFmtHoldsHome, t.root + "/"); }},
      {"above the home directory", [](const Tree&) { return std::string("/tmp"); },
       [&](const Tree&) { return why(kFmtHoldsHome, "/tmp/"); }},
      {"VOK's own", [](const Tree& t) { return t.config + "/vok"; },
       [&](const Tree& t) { return why(kFmtVoksOwnDirectory, t.config + "/vok/"); }},
      {"a link", [](const Tree& t) {
         fs::create_directory_symlink(t.bin, t.root + "/link");
         return t.root + "/link"; },
       [&](const Tree& t) { return why(kFmtIsALink, t.root + "/link/"); }},
      {"others may write", [](const Tree& t) {
         fs::create_directories(t.root + "/open");
         chmod((t.root + "/open").c_str(), 0777);
         return t.root + "/open"; },
       [&](const Tree& t) { return why(kFmtOthersMayWrite, t.root + "/open/"); }},
      {"not a full path either way", [](const Tree&) { return std::string(""); },
       [](const Tree&) { return std::string("vok: --recover-dir needs a directory. Try 'vok --help'.\n"); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    const std::string before = ReadWholeFile(tree.Ini());
    const std::string argument = c.make(tree);
    Result r = RunVok(tree, {"--recover-dir=" + argument}, In(tree.src));
    EXPECT_EQ(r.exitCode, argument.empty() ? 2 : 1);
    EXPECT_EQ(r.err, c.says(tree));
    EXPECT_EQ(ReadWholeFile(tree.Ini()), before);
  }
}

// A directory that belongs to another user is refused too; chown needs the capability, which
// uid 0 in a user namespace does not have over other ids.
TEST(Shell, RecoverDirRefusesAnotherUsersDirectory) {
  Tree tree;
  tree.Configure();
  const std::string theirs = tree.root + "/theirs";
  fs::create_directories(theirs);
  chmod(theirs.c_str(), 0700);
  if (chown(theirs.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a directory to another user here";
  Result r = RunVok(tree, {"--recover-dir", theirs}, In(tree.src));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "vok: " + FormatText(kFmtNotYours, (theirs + "/").c_str()) + "\n");
}

// The home Trash can be chosen before anything was ever trashed: it is made, as Options makes it.
TEST(Shell, RecoverDirMakesTheHomeTrash) {
  Tree tree;
  tree.WriteIni("[VOK]\n");
  RunOptions options = In(tree.src);
  options.env["XDG_DATA_HOME"] = tree.root + "/share";
  Result r = RunVok(tree, {"--recover-dir", tree.root + "/share/Trash/files"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(tree.root + "/share/Trash/info"));
  Result status = RunVok(tree, {"--status"}, options);
  EXPECT_EQ(status.out.substr(0, status.out.find('\n') + 1),
            FormatText(kFmtStatusHomeTrash, (tree.root + "/share/Trash/files/").c_str()));
}

// A refused drop says, after its message, how to choose a recover directory from a shell.
TEST(Shell, ADropWithoutARecoverDirectorySaysHowToChooseOne) {
  Tree tree;
  tree.WriteIni("[VOK]\nSafeDelete=1\n");
  Result r = RunVok(tree, {tree.Source("a")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, std::string(kCaptionVok) + ": " + kMsgMustSetDirectory + "\n" + kMsgSetDirectoryFromShell + "\n");
}

// --status: the directory, the items (a folder counts one), the disk space they take as du
// counts it, and the fill state; without a directory it says so and ends with 1.
TEST(Shell, StatusTellsTheDirectoryItsItemsTheirSpaceAndTheFillState) {
  Tree tree;
  tree.Configure();
  Keep(tree, "one.txt", tree.src + "/", std::string(10000, 'x'));
  fs::create_directories(tree.bin + "folder/deep");
  WriteWholeFile(tree.bin + "folder/deep/two.txt", std::string(5000, 'y'));
  Keep(tree, "folder", tree.src + "/");
  std::uint64_t space = 0;
  for (const std::string& path : {tree.bin + "one.txt", tree.bin + "folder", tree.bin + "folder/deep",
                                  tree.bin + "folder/deep/two.txt"}) {
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    space += static_cast<std::uint64_t>(info.st_blocks) * 512;
  }
  Result r = RunVok(tree, {"--status"}, In(tree.src));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, FormatText(kFmtStatusDirectory, tree.bin.c_str()) + FormatText(kFmtStatusItems, 2) +
                       FormatText(kFmtStatusSpace, HumanBytes(space).c_str(),
                                  static_cast<unsigned long long>(space)) +
                       kMsgStatusNoLimits + FormatText(kFmtStatusFillState, 2, "1 to 4 files"))
      << "space " << space;

  tree.Configure(0);
  Result deleting = RunVok(tree, {"--status"}, In(tree.src));
  EXPECT_NE(deleting.out.find(FormatText(kFmtStatusFillState, 5, "dropped files are deleted")), std::string::npos);

  tree.WriteIni("[VOK]\n");
  Result none = RunVok(tree, {"--status"}, In(tree.src));
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, std::string(kMsgStatusNoDirectory) + FormatText(kFmtStatusFillState, 6, "no recover directory"));
}

// --recover takes a path relative to the working directory, a folder's with or without its "/".
TEST(Shell, RecoverTakesAPathRelativeToTheWorkingDirectory) {
  Tree tree;
  tree.Configure();
  const std::string d = tree.root + "/d/";
  fs::create_directories(d + "sub");
  Keep(tree, "two", d, "2");
  Keep(tree, "three", d + "sub/", "3");
  fs::create_directories(tree.bin + "folder");
  Keep(tree, "folder", d);
  Result r = RunVok(tree, {"--recover", "two", "sub/three", "./folder"}, In(d));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(d + "two"), "2");
  EXPECT_EQ(ReadWholeFile(d + "sub/three"), "3");
  EXPECT_TRUE(fs::is_directory(d + "folder"));
  EXPECT_TRUE(tree.BinNames().empty());
}

// Into a pipe, a backslash in a name is written \\ and a newline \n, so a name holding the two
// characters \n and one holding a newline are told apart, and each listed form recovers its own.
TEST(Shell, ListTellsABackslashFromANewline) {
  Tree tree;
  tree.Configure();
  const std::string d = tree.root + "/d/";
  fs::create_directories(d);
  Keep(tree, "x\\ny", d, "backslash");
  Keep(tree, "x\ny", d, "newline");
  Result listed = RunVok(tree, {"--list"}, In(tree.src));
  EXPECT_EQ(listed.out, d + "x\\ny\n" + d + "x\\\\ny\n");
  Result r = RunVok(tree, {"--recover", d + "x\\\\ny"}, In(tree.src));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(d + "x\\ny"), "backslash");
  EXPECT_FALSE(fs::exists(d + "x\ny"));
}

// -v: one line a name on standard output, where it went or that it was deleted; nothing on
// standard error.
TEST(Shell, VerboseTellsWhereEachNameWent) {
  Tree tree;
  tree.Configure();
  const std::string a = tree.Source("a"), b = tree.Source("b c");
  fs::create_directories(tree.src + "/f");
  Result kept = RunVok(tree, {"-v", a, b, "f"}, In(tree.src));
  EXPECT_EQ(kept.exitCode, 0) << kept.err;
  EXPECT_EQ(kept.err, "");
  EXPECT_EQ(kept.out, FormatText(kFmtVerboseKept, a.c_str(), (tree.bin + "a").c_str()) +
                          FormatText(kFmtVerboseKept, b.c_str(), (tree.bin + "b c").c_str()) +
                          FormatText(kFmtVerboseKept, "f", (tree.bin + "f").c_str()));
  tree.Configure(0);
  const std::string gone = tree.Source("gone");
  Result deleted = RunVok(tree, {"--verbose", gone, tree.src + "/missing"}, In(tree.src));
  EXPECT_EQ(deleted.exitCode, 1);
  EXPECT_EQ(deleted.out, FormatText(kFmtVerboseDeleted, gone.c_str()));
  EXPECT_FALSE(fs::exists(gone));
}

// -f: a missing name is no error and no message, and every question is answered Yes; a name
// that cannot be dropped for another reason still says why.
TEST(Shell, ForceIgnoresMissingNamesAndAnswersYes) {
  Tree tree;
  tree.Configure();
  WriteWholeFile(tree.bin + "q", "old");
  const std::string q = tree.Source("q", "new");
  Result r = RunVok(tree, {"-f", tree.src + "/missing", "no/such/dir/x", q}, In(tree.src, "n\n"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadWholeFile(tree.bin + "q"), "new");

  const std::string ro = tree.Source("ro");
  chmod(ro.c_str(), 0444);
  Result readOnly = RunVok(tree, {"-rf", ro, tree.src + "/missing"}, In(tree.src));
  EXPECT_EQ(readOnly.exitCode, 1);
  EXPECT_EQ(readOnly.err, std::string(kCaptionVok) + ": " + FormatText(kFmtReadOnly, ro.c_str()) + "\n");

  Result later = RunVok(tree, {"-f", "-i", tree.src + "/missing"}, In(tree.src));
  EXPECT_EQ(later.exitCode, 1) << "-i after -f reports a missing name again";
}

// -i asks before each name, in the terminal or on standard input: No leaves it, Yes drops it.
TEST(Shell, InteractiveAsksBeforeEachName) {
  Tree tree;
  tree.Configure();
  const std::string a = tree.Source("a"), b = tree.Source("b");
  Result r = RunVok(tree, {"-i", a, b}, In(tree.src, "n\ny\n"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, std::string(kCaptionVok) + ": " + FormatText(kFmtAskKeep, a.c_str()) + "\n" + kCaptionVok + ": " +
                       FormatText(kFmtAskKeep, b.c_str()) + "\n");
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(tree.BinNames(), std::vector<std::string>{"b"});

  tree.Configure(0);
  fs::create_directories(tree.src + "/f");
  RunOptions typed = In(tree.src, "yes\n");
  typed.terminal = true;
  Result folder = RunVok(tree, {"-i", "f"}, typed);
  EXPECT_EQ(folder.exitCode, 0) << folder.err;
  EXPECT_NE((folder.out + folder.err).find(FormatText(kFmtAskDeleteFolder, "f")), std::string::npos) << folder.err;
  EXPECT_FALSE(fs::exists(tree.src + "/f"));
}

// The completions that zsh and fish load from their own folders, run by those shells where they
// are installed: fish completes the options, a directory after --to and the recoverable paths;
// zsh loads the completion and binds it to vok.
TEST(Shell, FishAndZshCompleteWithTheirOwnScripts) {
  const bool fish = system("command -v fish >/dev/null 2>&1") == 0;
  const bool zsh = system("command -v zsh >/dev/null 2>&1") == 0;
  if (!fish && !zsh) GTEST_SKIP() << "neither fish nor zsh is installed here (scripts/deps test installs them)";
  Tree tree;
  tree.Configure();
  const std::string d = tree.root + "/d/";
  fs::create_directories(d + "only-dir");
  Keep(tree, "my report.txt", d);
  RunOptions options = In(tree.src);
  options.env["PATH"] = fs::path(VOK_BINARY).parent_path().string() + ":/usr/bin:/bin";
  const std::string completions = std::string(VOK_SOURCE_DIR) + "/resources/completion/";
  if (fish) {
    auto complete = [&](const std::string& line) {
      vok_test::Running running = vok_test::StartVokProgram(
          tree, "/usr/bin/env",
          {"fish", "--no-config", "-c", "source " + completions + "vok.fish; complete -C '" + line + "'"}, options);
      return vok_test::Finish(running).out;
    };
    EXPECT_EQ(complete("vok --li"), "--list\tprint the original path of each recoverable file\n");
    EXPECT_EQ(complete("vok --recover " + d), d + "my report.txt\trecoverable\n");
    EXPECT_EQ(complete("vok --recover x --to " + d + "on"), d + "only-dir/\tDirectory\n");
    EXPECT_EQ(complete("vok --status " + d), "");
  }
  if (zsh) {
    vok_test::Running running = vok_test::StartVokProgram(
        tree, "/usr/bin/env",
        {"zsh", "-f", "-c", "fpath=(" + completions + " $fpath); autoload -Uz compinit; compinit -u -d " + tree.root +
                                "/zcompdump; print -r -- $_comps[vok]"},
        options);
    vok_test::Result bound = vok_test::Finish(running);
    EXPECT_EQ(bound.out, "_vok\n") << bound.err;
    EXPECT_EQ(bound.err, "");
  }
}

}  // namespace
