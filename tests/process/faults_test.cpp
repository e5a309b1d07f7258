// SPDX-License-Identifier: GPL-3.0-or-later
// Faults under runs as processes: a destination that fills up, a source that fails to read,
// a recover directory removed or made read-only in the middle of a drop, a read-only VOK.INI
// and a missing config folder. Each gives its message and loses nothing.
#include <fcntl.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include "helper_support.h"
#include "platform/text.h"
#include "rel_support.h"
#include "platform/text.h"
#include "resources/texts.h"

namespace {

using rel::Box;
using rel::Home;
using rel::MakeReadOnly;
using rel::UndoReadOnly;
using rel::WithPath;

std::string ProblemsWriting(const std::string& path) { return Box(WithPath(kFmtProblemsWriting, path)); }
std::string ProblemsReading(const std::string& path) { return Box(WithPath(kFmtProblemsReading, path)); }

// A folder on a file system of its own: a tmpfs of the given size mounted in the tests' private
// mount namespace, or, where nothing can be mounted, a folder on /dev/shm (unlimited: the
// runs then get a file-size limit instead). Empty when neither can be had.
struct OtherFileSystem {
  rel::TempDir base{VOK_BUILD_DIR};
  std::unique_ptr<rel::TempDir> shm;
  std::string path;
  bool mounted = false;

  explicit OtherFileSystem(const std::string& size) {
    std::string point = base.path + "fs";
    rel::fs::create_directories(point);
    if (rel::PrivateMounts && mount("tmpfs", point.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0) {
      mounted = true;
      path = point + "/";
    } else if (!rel::OtherFileSystem().empty()) {
      shm = std::make_unique<rel::TempDir>(rel::OtherFileSystem());
      path = shm->path;
    }
  }
  ~OtherFileSystem() {
    if (!mounted) return;
    std::error_code ec;
    for (const auto& e : rel::fs::directory_iterator(path, ec)) rel::fs::remove_all(e.path(), ec);
    umount2(path.c_str(), MNT_DETACH);
  }
};

using Fixture = rel::StoreFixture;

// Each file either arrived whole and is recorded, or stayed whole where it was, unrecorded,
// with the write-failure message; at least one of each.
TEST(Faults, ADestinationThatFillsUpKeepsEveryFileWholeInOnePlace) {
  struct Direction {
    const char* what;
    bool recover;
  };
  for (Direction direction : {Direction{"drop", false}, Direction{"Recover", true}}) {
    SCOPED_TRACE(direction.what);
    Fixture f;
    OtherFileSystem full("600k");
    if (full.path.empty()) GTEST_SKIP() << "no second file system: nothing can be mounted and /dev/shm is not separate";
    // The files go from `from` to `to`; `to` is the small file system.
    if (!direction.recover) f.bin = full.path;
    const std::string from = direction.recover ? f.bin : f.src;
    const std::string to = full.path;
    const std::string recordedDir = direction.recover ? full.path : f.src;
    std::string ini = Home::VokSection(f.bin) + (direction.recover ? "[RECOVER]\n" : "");
    std::vector<std::string> names, args;
    for (int i = 0; i < 6; ++i) {
      names.push_back("part" + std::to_string(i) + (i % 2 ? ".big" : ".small"));
      rel::WriteFile(from + names.back(), rel::ContentFor(names.back(), i % 2 ? 300 * 1024 : 100 * 1024));
      args.push_back(from + names.back());
      if (direction.recover) ini += names.back() + "=" + full.path + "\n";
    }
    f.home.WriteIni(ini);
    rel::Launch launch = direction.recover ? rel::WindowHelperLaunch("recover") : rel::WithArgs(args);
    if (!full.mounted) launch.fileSizeLimit = 200 * 1024;
    rel::Ended ended = rel::Run(f.home, launch);
    EXPECT_EQ(ended.code, direction.recover ? 0 : 1);  // a drop run's status tells of the files left

    std::map<std::string, std::string> entries = f.Entries();
    std::string messages;
    int arrived = 0, stayed = 0;
    for (const std::string& name : names) {
      const std::string content = rel::ContentFor(name, name.ends_with(".big") ? 300 * 1024 : 100 * 1024);
      if (rel::Exists(to + name)) {
        ++arrived;
        EXPECT_TRUE(rel::ReadFile(to + name) == content) << name << " arrived cut";
        EXPECT_FALSE(rel::Exists(from + name)) << name;
        EXPECT_EQ(entries.count(name), direction.recover ? 0u : 1u) << name;
      } else {
        ++stayed;
        EXPECT_TRUE(rel::ReadFile(from + name) == content) << name << " cut where it was";
        EXPECT_EQ(entries.count(name), direction.recover ? 1u : 0u) << name;
        messages += ProblemsWriting(to + name);
      }
      if (entries.count(name)) {
        EXPECT_EQ(entries[name], recordedDir) << name;
      }
    }
    EXPECT_EQ(ended.err, messages);
    EXPECT_GT(arrived, 0);
    EXPECT_GT(stayed, 0);
    for (const std::string& name : rel::Names(to)) EXPECT_FALSE(rel::IsPartialName(name)) << name;
  }
}

// A read that fails part-way through the copy (a failing disk, a network file system): the
// source stays whole, no copy is left, and the next file of the same run still arrives.
TEST(Faults, AReadErrorKeepsTheSourceAndLeavesNoCopy) {
  for (bool recover : {false, true}) {
    SCOPED_TRACE(recover ? "Recover" : "drop");
    Fixture f;
    OtherFileSystem far("64m");
    if (far.path.empty()) GTEST_SKIP() << "no second file system: nothing can be mounted and /dev/shm is not separate";
    const std::string from = recover ? f.bin : f.src;
    const std::string to = recover ? far.path : far.path + "bin/";
    rel::MakeRecoverDirectory(to);
    const std::string bad = "read-fault.dat", good = "fine.dat";
    rel::WriteFile(from + bad, rel::ContentFor(bad, 400 * 1024));
    rel::WriteFile(from + good, rel::ContentFor(good, 400 * 1024));
    std::string ini = Home::VokSection(recover ? f.bin : to);
    if (recover) ini += "[RECOVER]\n" + bad + "=" + to + "\n" + good + "=" + to + "\n";
    f.home.WriteIni(ini);
    rel::Launch launch = recover ? rel::WindowHelperLaunch("recover") : rel::WithArgs({from + bad, from + good});
    launch.env["LD_PRELOAD"] = VOK_READ_FAULT;
    rel::Ended ended = rel::Run(f.home, launch);
    EXPECT_EQ(ended.code, recover ? 0 : 1);
    EXPECT_EQ(ended.err, ProblemsReading(from + bad));
    EXPECT_TRUE(rel::ReadFile(from + bad) == rel::ContentFor(bad, 400 * 1024));
    EXPECT_EQ(rel::Names(to), std::vector<std::string>{good});
    EXPECT_TRUE(rel::ReadFile(to + good) == rel::ContentFor(good, 400 * 1024));
    std::map<std::string, std::string> entries = f.Entries();
    EXPECT_EQ(entries.count(bad), recover ? 1u : 0u);
    EXPECT_EQ(entries.count(good), recover ? 0u : 1u);
  }
}

// The recover directory goes (removed, or made read-only) while a drop run waits on its
// replace question for the second of three files: the first has arrived, the other two stay
// where they were, each with a message (the second's question no longer applies, the third
// cannot be created), and nothing is recorded for them. The run
// reaches the directory through what it opened at its start, so a read-only mount laid over
// the path (root's way here) redirects nothing: the files arrive in that same directory.
TEST(Faults, ARecoverDirectoryGoneBetweenTwoFilesOfOneDropLeavesTheRestInPlace) {
  for (bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "removed" : "made read-only");
    Fixture f;
    f.home.WriteIni(Home::VokSection(f.bin, 1) + "[RECOVER]\nb=/old/\n");
    rel::WriteFile(f.bin + "b", "old b");
    for (const char* name : {"a", "b", "c"}) rel::WriteFile(f.src + name, std::string("new ") + name);
    rel::Launch launch = rel::WithArgs({f.src + "a", f.src + "b", f.src + "c"});
    launch.pipeInput = true;
    rel::Child child = rel::Start(f.home, launch);
    ASSERT_TRUE(rel::WaitForText(child.errPath, "Replace with")) << rel::ReadFile(child.errPath);
    bool readOnly = false;
    if (removed) {
      rel::fs::remove_all(f.bin);
    } else {
      readOnly = MakeReadOnly(f.bin);
    }
    if (!removed && !readOnly) {
      rel::Wait(child);
      GTEST_SKIP() << "cannot make a directory read-only for root without a private mount";
    }
    const bool overlaid = readOnly && geteuid() == 0;
    ASSERT_EQ(write(child.input, "y\n", 2), 2);
    rel::Ended ended = rel::Wait(child);
    if (readOnly) UndoReadOnly(f.bin);
    std::map<std::string, std::string> entries = f.Entries();
    EXPECT_FALSE(rel::Exists(f.src + "a"));
    EXPECT_EQ(entries["a"], f.src);
    if (overlaid) {
      EXPECT_EQ(ended.code, 0);
      EXPECT_EQ(rel::ReadFile(f.bin + "b"), "new b");
      EXPECT_EQ(rel::ReadFile(f.bin + "c"), "new c");
      EXPECT_EQ(entries["b"], f.src);
      EXPECT_EQ(entries["c"], f.src);
      continue;
    }
    EXPECT_EQ(ended.code, 1);
    // The recoverable b the question named is gone with its directory: the Yes no longer
    // applies, so nothing is replaced.
    const std::string forB = removed ? FormatText(kFmtRecoverableChanged, (f.src + "b").c_str())
                                     : FormatText(kFmtCannotCreate, (f.bin + "b").c_str());
    const std::string tail = Box(forB) + Box(FormatText(kFmtCannotCreate, (f.bin + "c").c_str()));
    EXPECT_TRUE(ended.err.ends_with(tail)) << ended.err;
    EXPECT_EQ(rel::ReadFile(f.src + "b"), "new b");
    EXPECT_EQ(rel::ReadFile(f.src + "c"), "new c");
    EXPECT_EQ(entries["b"], "/old/");
    EXPECT_EQ(entries.count("c"), 0u);
    if (!removed) {
      EXPECT_EQ(rel::ReadFile(f.bin + "a"), "new a");
      EXPECT_EQ(rel::ReadFile(f.bin + "b"), "old b");
      EXPECT_EQ(rel::Names(f.bin), (std::vector<std::string>{"a", "b"}));
    }
  }
}

// A VOK.INI that cannot be written: a drop would leave the file without the place it came
// from, so each file stays where it was, with a message, and VOK.INI stays as it was.
TEST(Faults, AReadOnlyVokIniStaysAsItWasAndTheDroppedFilesAreKept) {
  enum class Spoil { ReadOnlyMount, WriteBitsCleared, FullFileSystem };
  struct Case {
    const char* what;
    Spoil spoil;
  };
  std::string skipped;
  for (Case c : {Case{"read-only file system", Spoil::ReadOnlyMount}, Case{"write bits cleared", Spoil::WriteBitsCleared},
                 Case{"a full file system", Spoil::FullFileSystem}}) {
    SCOPED_TRACE(c.what);
    Fixture f;
    std::string before = Home::VokSection(f.bin) + "[RECOVER]\nold=/somewhere/\n";
    rel::WriteFile(f.src + "x", "x");
    rel::WriteFile(f.src + "y", "y");
    const std::string configDir = f.home.config + "/vok";
    bool mounted = false;
    if (c.spoil == Spoil::FullFileSystem) {
      if (!rel::PrivateMounts || mount("tmpfs", configDir.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        skipped += "no small file system can be mounted here. ";
        continue;
      }
      mounted = true;
      // A VOK.INI that fills its page exactly, so that an appended line needs room there is
      // none of once the rest of the file system is filled.
      before += ";" + std::string(4096 - before.size() - 2, 'p') + "\n";
      f.home.WriteIni(before);
      rel::WriteFile(f.home.Ini() + ".lock", "");
      const int filler = open((configDir + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
      const std::string block(4096, 'f');
      while (write(filler, block.data(), block.size()) > 0) {
      }
      close(filler);
    } else {
      f.home.WriteIni(before);
    }
    if (c.spoil == Spoil::ReadOnlyMount) {
      if (!MakeReadOnly(configDir)) {
        skipped += "no read-only mount can be made here. ";
        continue;
      }
    } else if (c.spoil == Spoil::WriteBitsCleared) {
      chmod(f.home.Ini().c_str(), 0444);
    }
    rel::Ended ended = rel::Run(f.home, rel::WithArgs({f.src + "x", f.src + "y"}));
    if (c.spoil == Spoil::ReadOnlyMount) UndoReadOnly(configDir);
    chmod(f.home.Ini().c_str(), 0600);
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.err, Box(WithPath(kFmtNotRecorded, f.src + "x")) + Box(WithPath(kFmtNotRecorded, f.src + "y")));
    EXPECT_EQ(rel::ReadFile(f.src + "x"), "x");
    EXPECT_EQ(rel::ReadFile(f.src + "y"), "y");
    EXPECT_TRUE(rel::Names(f.bin).empty());
    EXPECT_EQ(rel::ReadFile(f.home.Ini()), before);
    if (mounted) umount2(configDir.c_str(), MNT_DETACH);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// No config folder at all: the drop is refused with its message, nothing moves and nothing
// is created.
TEST(Faults, AMissingConfigFolderRefusesTheDropAndCreatesNothing) {
  Fixture f;
  const std::string missing = f.home.dir.path + "no-config";
  rel::WriteFile(f.src + "keep", "keep");
  rel::Launch launch = rel::WithArgs({f.src + "keep"});
  launch.env["XDG_CONFIG_HOME"] = missing;
  rel::Ended ended = rel::Run(f.home, launch);
  EXPECT_EQ(ended.code, 1);
  EXPECT_EQ(ended.err, Box(kMsgMustSetDirectory) + kMsgSetDirectoryFromShell + "\n");
  EXPECT_EQ(rel::ReadFile(f.src + "keep"), "keep");
  EXPECT_TRUE(rel::Names(f.bin).empty());
  EXPECT_FALSE(rel::Exists(missing));
}

}  // namespace
