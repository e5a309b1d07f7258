// SPDX-License-Identifier: GPL-3.0-or-later
// Drop runs fed what the outside world hands them: links that lead into the recover directory,
// names that look like VOK's own, relative names from odd working directories, hand-edited
// VOK.INI files, closed pipes. Nothing is lost and nothing is recorded in the wrong place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/text.h"
#include "resources/texts.h"
#include "tests/support/vok_process.h"

namespace {

namespace fs = std::filesystem;
using vok_test::Bar;
using vok_test::ReadWholeFile;
using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;
using vok_test::WriteWholeFile;

std::string Box(const std::string& text) { return std::string(kCaptionVok) + ": " + text + "\n"; }

std::string Formatted(const char* format, const std::string& name) {
  std::string text(std::snprintf(nullptr, 0, format, name.c_str()), '\0');
  std::snprintf(text.data(), text.size() + 1, format, name.c_str());
  return text;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The [RECOVER] lines of VOK.INI, as they stand in the file.
std::string RecoverSection(const Tree& tree) {
  std::string text = ReadWholeFile(tree.Ini());
  std::size_t at = text.find("[RECOVER]\n");
  return at == std::string::npos ? std::string() : text.substr(at + 10);
}

// ---- two names that lead to the same data ----------------------------------------------------

struct LinkCase {
  const char* what;
  // Lays out the tree around a recoverable "s.txt" holding "data"; returns the name to drop.
  std::function<std::string(const Tree&)> make;
};

const LinkCase kLinkCases[] = {
    {"a link to the recoverable file of the same name", [](const Tree& t) {
       symlink((t.bin + "s.txt").c_str(), (t.src + "/s.txt").c_str());
       return t.src + "/s.txt"; }},
    {"a relative link to it", [](const Tree& t) {
       symlink("../bin/s.txt", (t.src + "/s.txt").c_str());
       return t.src + "/s.txt"; }},
    {"a chain of links that ends at it", [](const Tree& t) {
       symlink((t.bin + "s.txt").c_str(), (t.root + "/middle").c_str());
       symlink((t.root + "/middle").c_str(), (t.src + "/s.txt").c_str());
       return t.src + "/s.txt"; }},
    {"the recoverable copy is a link to the dropped file", [](const Tree& t) {
       fs::remove(t.bin + "s.txt");
       WriteWholeFile(t.src + "/s.txt", "data");
       symlink((t.src + "/s.txt").c_str(), (t.bin + "s.txt").c_str());
       return t.src + "/s.txt"; }},
    {"both are links to one file", [](const Tree& t) {
       fs::remove(t.bin + "s.txt");
       WriteWholeFile(t.root + "/real", "data");
       symlink((t.root + "/real").c_str(), (t.bin + "s.txt").c_str());
       symlink((t.root + "/real").c_str(), (t.src + "/s.txt").c_str());
       return t.src + "/s.txt"; }},
    {"a hard link of the recoverable file", [](const Tree& t) {
       link((t.bin + "s.txt").c_str(), (t.src + "/s.txt").c_str());
       return t.src + "/s.txt"; }},
};

// Whatever the answer and whatever WarnDelete says, the drop refuses with "onto itself", asks
// nothing, and the data and its entry stay.
TEST(OutsideInput, ALinkThatLeadsToTheFileItWouldReplaceIsRefused) {
  for (const LinkCase& c : kLinkCases) {
    for (int warnDelete : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + ", WarnDelete " + std::to_string(warnDelete));
      Tree tree;
      tree.WriteIni("[VOK]\nWarnDelete=" + std::to_string(warnDelete) + "\nVOKDirectory=" + tree.bin +
                    "\n[RECOVER]\ns.txt=/origin/\n");
      WriteWholeFile(tree.bin + "s.txt", "data");
      const std::string name = c.make(tree);
      RunOptions yes;
      yes.input = "y\n";
      Result r = RunVok(tree, {name}, yes);
      EXPECT_EQ(r.err, Box(FormatText(kFmtOntoItself, name.c_str())));
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(ReadWholeFile(tree.bin + "s.txt"), "data");
      EXPECT_EQ(ReadWholeFile(name), "data");
      EXPECT_EQ(RecoverSection(tree), "s.txt=/origin/\n");
    }
  }
}

// ---- names that look like VOK's own --------------------------------------------------------

// A user's file named as VOK names its unfinished copies is an ordinary file: it is kept,
// listed under where it came from, and no later run removes it.
TEST(OutsideInput, AFileNamedLikeAPartialCopyIsKeptAndRecorded) {
  Tree tree;
  tree.Configure();
  const std::string name = tree.Source(".vok-partial-notes-999999", "my notes");
  Bar bar(tree, {"Dropper"});
  Result r = RunVok(tree, {name});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(tree.bin + ".vok-partial-notes-999999"), "my notes");
  EXPECT_EQ(RecoverSection(tree), ".vok-partial-notes-999999=" + tree.src + "/\n");
  EXPECT_EQ(bar.Received("Dropper"), std::vector<std::string>{"WM_COMMAND 2124 2"});
  EXPECT_EQ(RunVok(tree, {"/setup"}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(tree.bin + ".vok-partial-notes-999999"), "my notes");
  EXPECT_EQ(bar.Received("Dropper"), std::vector<std::string>{"WM_COMMAND 2124 2"});
}

struct OwnFileCase {
  const char* what;
  std::function<std::string(const Tree&)> make;  // returns the name to drop
};

const OwnFileCase kOwnFileCases[] = {
    {"VOK.INI", [](const Tree& t) { return t.Ini(); }},
    {"its lock", [](const Tree& t) {
       WriteWholeFile(t.Ini() + ".lock", "");
       return t.Ini() + ".lock"; }},
    {"the instance lock", [](const Tree& t) { return t.runtime + "/vok/instance.lock"; }},
    {"the file a linked VOK.INI leads to", [](const Tree& t) {
       const std::string target = t.root + "/dotfiles/vok.ini";
       fs::create_directories(t.root + "/dotfiles");
       fs::rename(t.Ini(), target);
       symlink(target.c_str(), t.Ini().c_str());
       return target; }},
    {"another name of VOK.INI", [](const Tree& t) {
       link(t.Ini().c_str(), (t.src + "/settings-copy").c_str());
       return t.src + "/settings-copy"; }},
};

// VOK's own files get the read-only message: the settings survive and nothing is moved.
TEST(OutsideInput, VoksOwnFilesAreNeverDropped) {
  for (const OwnFileCase& c : kOwnFileCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure(1, 0);
    RunVok(tree, {"/setup"});  // makes the runtime directory and its instance lock
    const std::string name = c.make(tree);
    const std::string before = ReadWholeFile(name);
    Result r = RunVok(tree, {name});
    EXPECT_EQ(r.err, Box(Formatted(kFmtReadOnly, name)));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(ReadWholeFile(name), before);
    EXPECT_TRUE(tree.BinNames().empty());
    EXPECT_NE(ReadWholeFile(tree.Ini()).find("VOKDirectory=" + tree.bin), std::string::npos);
  }
}

// A file that already lies in the recover directory is the file at its destination: refused
// before any question, whatever name leads to it.
TEST(OutsideInput, AFileInTheRecoverDirectoryIsRefusedWithoutAQuestion) {
  Tree tree;
  tree.WriteIni("[VOK]\nWarnDelete=1\nVOKDirectory=" + tree.bin + "\n[RECOVER]\nkeep.txt=/origin/\n");
  WriteWholeFile(tree.bin + "keep.txt", "precious");
  fs::create_directories(tree.bin + "sub");
  for (const std::string& name : {tree.bin + "keep.txt", tree.bin + "sub/../keep.txt", tree.bin + "./keep.txt"}) {
    SCOPED_TRACE(name);
    RunOptions yes;
    yes.input = "y\n";
    Result r = RunVok(tree, {name}, yes);
    EXPECT_EQ(r.err, Box(FormatText(kFmtOntoItself, name.c_str())));
    EXPECT_EQ(ReadWholeFile(tree.bin + "keep.txt"), "precious");
    EXPECT_EQ(RecoverSection(tree), "keep.txt=/origin/\n");
  }
}

// ---- one name whatever its case --------------------------------------------------------------

// A stale entry spelled otherwise must not let a second spelling in unasked: after each drop
// the entry is spelled as the file is, and the next spelling asks about it.
TEST(OutsideInput, AStaleSpellingInTheIndexLeavesOneFileUnderOneEntry) {
  Tree tree;
  tree.WriteIni("[VOK]\nWarnDelete=1\nVOKDirectory=" + tree.bin + "\n[RECOVER]\nREPORT.TXT=/stale/\n");
  fs::create_directories(tree.src + "/one");
  fs::create_directories(tree.src + "/two");
  const std::string first = tree.src + "/one/report.txt", second = tree.src + "/two/REPORT.TXT";
  WriteWholeFile(first, "one");
  WriteWholeFile(second, "two");
  Result r = RunVok(tree, {first});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(RecoverSection(tree), "report.txt=" + tree.src + "/one/\n");

  RunOptions yes;
  yes.input = "y\n";
  r = RunVok(tree, {second}, yes);
  EXPECT_EQ(r.err, "File exists: \"" + first + "\" is recoverable.\n\nReplace with \"" + second + "\"?\n");
  EXPECT_EQ(tree.BinNames(), std::vector<std::string>{"REPORT.TXT"});
  EXPECT_EQ(ReadWholeFile(tree.bin + "REPORT.TXT"), "two");
  EXPECT_EQ(RecoverSection(tree), "REPORT.TXT=" + tree.src + "/two/\n");
}

// ---- where a name really is ------------------------------------------------------------------

struct RelativeCase {
  const char* what;
  const char* cwd;      // under the tree's root
  const char* name;     // as typed
  const char* recorded; // under the tree's root
  bool logicalPwd;      // PWD names the working directory through a link
};

// The tree: docs/ holding a.txt, and linked -> deep/inside, with deep/a.txt beside inside/.
const RelativeCase kRelativeCases[] = {
    {"a bare name", "docs", "a.txt", "/docs/", false},
    {"a name with ./", "docs", "./a.txt", "/docs/", false},
    {"a name through ../", "src", "../docs/a.txt", "/docs/", false},
    {"doubled slashes", "docs", ".//a.txt", "/docs/", false},
    {"the shell's spelling of a linked directory is kept", "linked", "a.txt", "/linked/", true},
    {"../ from a linked directory leaves the link's target", "linked", "../a.txt", "/deep/", true},
};

TEST(OutsideInput, ARelativeNameIsRecordedWhereTheFileReallyWas) {
  for (const RelativeCase& c : kRelativeCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    tree.Configure();
    fs::create_directories(tree.root + "/docs");
    fs::create_directories(tree.root + "/deep/inside");
    fs::create_symlink(tree.root + "/deep/inside", tree.root + "/linked");
    WriteWholeFile(tree.root + "/docs/a.txt", "docs");
    WriteWholeFile(tree.root + "/deep/inside/a.txt", "inside");
    WriteWholeFile(tree.root + "/deep/a.txt", "deep");
    RunOptions options;
    options.cwd = tree.root + "/" + c.cwd;
    if (c.logicalPwd) options.env["PWD"] = tree.root + "/" + c.cwd;
    Result r = RunVok(tree, {c.name}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RecoverSection(tree), std::string("a.txt=") + tree.root + c.recorded + "\n");
  }
}

// ---- VOKDirectory as a hand may have written it ----------------------------------------------

struct DirectoryCase {
  const char* what;
  std::function<std::string(const Tree&)> value;  // the VOKDirectory line's value
  bool usable;                                    // the file goes into the tree's bin/
  const char* why;                                // the start of the reason on standard error
};

const DirectoryCase kDirectoryCases[] = {
    {"with its trailing slash", [](const Tree& t) { return t.bin; }, true, nullptr},
    {"without its trailing slash", [](const Tree& t) { return t.bin.substr(0, t.bin.size() - 1); }, true, nullptr},
    {"empty", [](const Tree&) { return std::string(); }, false, nullptr},
    {"relative", [](const Tree&) { return std::string("bin/"); }, false, "bin/ is not a full path"},
    {"the root", [](const Tree&) { return std::string("/"); }, false, "/ holds your home directory"},
    {"the home directory", [](const Tree& t) { return t.root + "/"; }, false, "holds your home directory"},
    {"VOK's configuration directory", [](const Tree& t) { return t.config + "/vok/"; }, false, "is VOK's own directory"},
    {"a link to the recover directory", [](const Tree& t) {
       fs::create_directory_symlink(t.bin, t.root + "/binlink");
       return t.root + "/binlink/"; }, false, "is a link"},
    {"a directory others may write", [](const Tree& t) {
       chmod(t.bin.c_str(), 0777);
       return t.bin; }, false, "Others may write in"},
};

// A value that can never be a recover directory counts as none: the drop is refused with its
// message and a line saying why, and nothing is moved beside it or into the working directory.
TEST(OutsideInput, AHandWrittenVokDirectoryIsUsedOnlyWhereItIsSafe) {
  for (const DirectoryCase& c : kDirectoryCases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    fs::create_directories(tree.config + "/vok");
    tree.WriteIni("[VOK]\nSafeDelete=1\nVOKDirectory=" + c.value(tree) + "\n");
    const std::string before = ReadWholeFile(tree.Ini());
    const std::string name = tree.Source("f.txt", "mine");
    Result r = RunVok(tree, {name});
    if (c.usable) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(ReadWholeFile(tree.bin + "f.txt"), "mine");
      EXPECT_EQ(RecoverSection(tree), "f.txt=" + tree.src + "/\n");
      continue;
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.ends_with(Box(kMsgMustSetDirectory) + kMsgSetDirectoryFromShell + "\n")) << r.err;
    if (c.why != nullptr) {
      EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadWholeFile(name), "mine");
    EXPECT_TRUE(tree.BinNames().empty());
    EXPECT_EQ(ReadWholeFile(tree.Ini()), before);
    EXPECT_FALSE(fs::exists(tree.root + "/binf.txt"));
    EXPECT_FALSE(fs::exists(tree.src + "/bin"));
  }
}

// ---- VOK.INI as editors and dotfile managers leave it ----------------------------------------

// A byte-order mark before [VOK]: the settings are read, and a rewrite keeps the mark.
TEST(OutsideInput, AByteOrderMarkBeforeTheSettingsIsReadAndKept) {
  Tree tree;
  tree.WriteIni("\xEF\xBB\xBF[VOK]\nWarnDelete=0\nVOKDirectory=" + tree.bin + "\n[RECOVER]\nr.txt=/old/\n");
  WriteWholeFile(tree.bin + "r.txt", "old");
  const std::string name = tree.Source("r.txt", "new");
  Result r = RunVok(tree, {name});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");  // WarnDelete=0 was read: no question
  EXPECT_EQ(ReadWholeFile(tree.bin + "r.txt"), "new");
  EXPECT_EQ(ReadWholeFile(tree.Ini()),
            "\xEF\xBB\xBF[VOK]\nWarnDelete=0\nVOKDirectory=" + tree.bin + "\n[RECOVER]\nr.txt=" + tree.src + "/\n");
}

// A VOK.INI that is a link stays a link: the rewrite goes to the file it leads to.
TEST(OutsideInput, ALinkedVokIniStaysALink) {
  Tree tree;
  tree.WriteIni("[VOK]\nWarnDelete=0\nVOKDirectory=" + tree.bin + "\n[RECOVER]\nr.txt=/old/\n");
  const std::string target = tree.root + "/dotfiles/vok.ini";
  fs::create_directories(tree.root + "/dotfiles");
  fs::rename(tree.Ini(), target);
  fs::create_symlink("../../dotfiles/vok.ini", tree.Ini());
  WriteWholeFile(tree.bin + "r.txt", "old");
  const std::string name = tree.Source("r.txt", "new");
  Result r = RunVok(tree, {name});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(IsLink(tree.Ini()));
  EXPECT_EQ(ReadWholeFile(target), "[VOK]\nWarnDelete=0\nVOKDirectory=" + tree.bin + "\n[RECOVER]\nr.txt=" + tree.src + "/\n");
  EXPECT_FALSE(fs::exists(target + ".new"));
}

// ---- output that cannot be written ----------------------------------------------------------

// Standard error is a pipe nobody reads any more (`vok ... 2>&1 | head -1` after head ends):
// every name is still handled, and the bar is still told.
TEST(OutsideInput, AClosedStandardErrorStopsNothing) {
  Tree tree;
  tree.Configure();
  Bar bar(tree, {"Dropper"});
  const std::string missing = tree.src + "/missing";
  const std::string kept = tree.Source("kept.txt");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipeFds[1], 2);
    const std::vector<std::string> env = vok_test::ChildEnvironment(tree, {});
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(VOK_BINARY), const_cast<char*>(missing.c_str()),
                    const_cast<char*>(missing.c_str()), const_cast<char*>(kept.c_str()), nullptr};
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadWholeFile(tree.bin + "kept.txt"), "x");
  EXPECT_EQ(bar.Received("Dropper"), std::vector<std::string>{"WM_COMMAND 2124 2"});
}

}  // namespace
