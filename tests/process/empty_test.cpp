// SPDX-License-Identifier: GPL-3.0-or-later
// Empty as a process, on what lies in the recover directory: links to files elsewhere, files
// swapped after the list, and a directory it cannot write. No file's mode changes, nothing
// outside the directory is touched, and a file that stays keeps its entry.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "helper_support.h"
#include "platform/text.h"
#include "rel_support.h"
#include "resources/texts.h"

namespace {

using rel::StoreFixture;

struct LinkCase {
  const char* what;
  bool hardLink;    // a hard link, else a symbolic one
  bool afterList;   // swapped in for a listed file after the list; else listed as it is
};

// A read-only file outside the recover directory, like a user's ~/.bashrc, reached from the
// recover directory by a link. Deleting the link needs only the directory's write permission:
// the file keeps its mode and content, and one that took a listed file's place after the list
// is not deleted at all.
TEST(Empty, AFileReachedByALinkKeepsItsModeAndContent) {
  const LinkCase cases[] = {
      {"a hard link, listed", true, false},
      {"a symbolic link, listed", false, false},
      {"a hard link swapped in after the list", true, true},
      {"a symbolic link swapped in after the list", false, true},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFixture f;
    const std::string victim = f.home.dir.path + ".bashrc";
    rel::WriteFile(victim, "alias ls='ls --color'\n");
    chmod(victim.c_str(), 0400);
    const std::string inBin = f.bin + "notes.txt";
    auto linkVictim = [&] {
      ASSERT_EQ(c.hardLink ? link(victim.c_str(), inBin.c_str()) : symlink(victim.c_str(), inBin.c_str()), 0);
    };
    if (c.afterList) {
      rel::WriteFile(inBin, "listed notes");
    } else {
      linkVictim();
    }
    f.WriteIni({{"notes.txt", f.src}});

    rel::HelperChild helper(f.home, rel::WindowHelperLaunch("empty", {"wait"}));
    ASSERT_TRUE(helper.Ready()) << "the window helper did not start";
    EXPECT_EQ(helper.Listed(), std::vector<std::string>{f.src + "notes.txt"});
    if (c.afterList) {
      ASSERT_EQ(unlink(inBin.c_str()), 0);
      linkVictim();
    }
    rel::HelperRun run = helper.Finish();

    EXPECT_EQ(run.ended.code, 0);
    EXPECT_EQ(run.ended.err, "");
    struct stat info {};
    ASSERT_EQ(lstat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0400u);
    EXPECT_EQ(rel::ReadFile(victim), "alias ls='ls --color'\n");
    EXPECT_EQ(info.st_nlink, c.hardLink && c.afterList ? 2u : 1u);
    // A file swapped in after the list was never shown: it stays, with the listed file's entry.
    EXPECT_EQ(rel::Exists(inBin), c.afterList);
    EXPECT_EQ(f.Entries().size(), c.afterList ? 1u : 0u);
  }
}

// A recover directory on a read-only mount: nothing can be deleted, so every file stays with its
// entry, one message says how many, and the list still shows each under its own directory.
TEST(Empty, ADirectoryThatCannotBeWrittenKeepsEveryFileAndEntryWithOneMessage) {
  struct CountCase {
    int files;
    std::string message;
  };
  for (const CountCase& c : {CountCase{1, "1 file could not be deleted; it stays recoverable."},
                             CountCase{3, "3 files could not be deleted; they stay recoverable."}}) {
    SCOPED_TRACE(std::to_string(c.files) + " files");
    StoreFixture f;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> listed;
    for (int i = 0; i < c.files; ++i) {
      const std::string name = "kept-" + std::to_string(i);
      const std::string from = f.src + (i % 2 ? "B/" : "A/");
      rel::WriteFile(f.bin + name, "content " + name);
      entries.emplace_back(name, from);
      listed.push_back(from + name);
    }
    std::sort(listed.begin(), listed.end());
    f.WriteIni(entries);
    const auto entriesBefore = f.Entries();
    const auto binBefore = rel::Snapshot(f.bin);
    if (!rel::MakeReadOnly(f.bin)) GTEST_SKIP() << "cannot make a directory read-only for root without a private mount";

    rel::HelperRun run = rel::RunWindowHelper(f.home, rel::WindowHelperLaunch("empty"));
    rel::UndoReadOnly(f.bin);

    EXPECT_EQ(run.ended.code, 0);
    EXPECT_EQ(run.ended.err, rel::Box(c.message));
    EXPECT_EQ(rel::Snapshot(f.bin), binBefore);
    EXPECT_EQ(f.Entries(), entriesBefore);
    EXPECT_EQ(run.before, listed);
    EXPECT_EQ(run.after, listed);
  }
}

}  // namespace
