// SPDX-License-Identifier: GPL-3.0-or-later
// Drops and Recovers between every two of ext4, tmpfs, ramfs, FAT and ext4 without O_TMPFILE, in
// both directions: a folder and a file carrying ACLs, user attributes, a set-id bit, a foreign
// group, hard links, a sparse image, a link and a FIFO arrive as `cp -a` makes them there, or,
// where the destination cannot hold an item at all, the folder is refused with nothing moved.
// Where a destination keeps modes but no ACLs, the copy is narrowed where `cp -a` widens.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>

#include "file_systems.h"
#include "rel_support.h"
#include "tests/support/file_trees.h"

namespace {

using rel::Describe;
using rel::Differences;
using rel::MountedFileSystem;
using rel::Quoted;
using rel::Shell;

constexpr gid_t kForeignGroup = 2000;
// The ACL every sample file gets: one more reader, and the group shut out.
constexpr const char* kAcl = "u:65534:r,g::-,m::r";

// A sparse image: data at its start and in its middle, holes around.
void MakeSparse(const std::string& path, std::size_t megabytes) {
  std::ofstream{path};
  truncate(path.c_str(), static_cast<off_t>(megabytes) << 20);
  std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
  out << std::string(4096, 's');
  out.seekp(static_cast<std::streamoff>(megabytes / 2) << 20);
  out << std::string(4096, 'm');
}

// Each step only as far as the file system allows: what it cannot hold, the source lacks too.
void Decorate(const std::string& path, unsigned mode, const char* note) {
  chmod(path.c_str(), mode);
  Shell("setfacl -m " + std::string(kAcl) + " " + Quoted(path));
  setxattr(path.c_str(), "user.note", note, std::strlen(note), 0);
}

enum class Links { With, Without };

// A folder with every kind of thing a folder may hold; links, hard links and a FIFO only
// Links::With, so that a folder onto FAT can go too.
void MakeFolder(const std::string& root, Links links) {
  mkdir(root.c_str(), 0755);
  rel::WriteFile(root + "/a.txt", "alpha");
  Decorate(root + "/a.txt", 0640, "first");
  rel::WriteFile(root + "/run", "#!/bin/sh\n");
  chmod((root + "/run").c_str(), 04755);
  rel::WriteFile(root + "/group.txt", "shared");
  chown((root + "/group.txt").c_str(), 0, kForeignGroup);
  chmod((root + "/group.txt").c_str(), 0640);
  MakeSparse(root + "/sparse.img", 4);
  mkdir((root + "/sub").c_str(), 0750);
  Shell("setfacl -d -m u:65534:rx " + Quoted(root + "/sub"));
  setxattr((root + "/sub").c_str(), "user.kind", "album", 5, 0);
  rel::WriteFile(root + "/sub/c.txt", "deep");
  if (links == Links::With) {
    rel::WriteFile(root + "/hard1", "linked");
    link((root + "/hard1").c_str(), (root + "/sub/hard2").c_str());
    symlink("a.txt", (root + "/link").c_str());
    mkfifo((root + "/fifo").c_str(), 0620);
  }
  time_t stamp = 1600000000;
  for (const char* name : {"/a.txt", "/run", "/group.txt", "/sparse.img", "/sub/c.txt", "/hard1", "/link", "/fifo"}) {
    file_trees::SetTimes(root + name, stamp++, 250000000);
  }
  file_trees::SetTimes(root + "/sub", stamp++, 5);
  file_trees::SetTimes(root, stamp++, 5);
}

void MakeFile(const std::string& path) {
  MakeSparse(path, 4);
  chown(path.c_str(), 0, kForeignGroup);
  Decorate(path, 04750, "single");
  file_trees::SetTimes(path, 1500000000, 123456789);
}

// What cp -a makes, narrowed where it widens: a copy without its ACL keeps only what the ACL
// gave the group and others (here nothing).
enum class Item { Folder, File };

void NarrowWhereTheAclIsLost(const std::string& copy, Item item) {
  if (item == Item::Folder) {
    chmod((copy + "/a.txt").c_str(), 0600);
  } else {
    chmod(copy.c_str(), 04700);
  }
}

class MovesAcrossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skipped;
    for (const rel::FileSystemKind kind : rel::kAllFileSystems) {
      std::string why;
      auto made = MountedFileSystem::Make(kind, &why);
      if (made) systems_.push_back(std::move(made));
      else skipped += std::string(rel::NameOf(kind)) + ": " + why + "; ";
    }
    if (!skipped.empty()) std::printf("[ file systems left out: %s]\n", skipped.c_str());
    for (const char* tool : {"getfacl", "setfacl", "getfattr"}) {
      if (!rel::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps test)";
    }
    if (systems_.size() < 2) GTEST_SKIP() << "fewer than two file systems could be made: " << skipped;
  }

  rel::Ended RunVok(const std::vector<std::string>& args, const MountedFileSystem& a, const MountedFileSystem& b) {
    rel::Launch launch = rel::WithArgs(args);
    a.AddTo(&launch);
    b.AddTo(&launch);
    return rel::Run(home_, launch, 120);
  }

  rel::Home home_;
  std::vector<std::unique_ptr<MountedFileSystem>> systems_;
};

bool HoldsHidden(const std::string& dir) {
  return !file_trees::HiddenOfVok(dir).empty();
}

TEST_F(MovesAcrossTest, EveryMoveKeepsWhatCpKeepsOrRefusesBeforeAnythingMoves) {
  int pair = 0;
  for (const auto& from : systems_) {
    for (const auto& to : systems_) {
      if (from == to) continue;
      SCOPED_TRACE(std::string(from->name()) + " -> " + to->name());
      const std::string tag = "pair" + std::to_string(++pair);
      const std::string src = from->root() + tag + "/src/", back = from->root() + tag + "/back/";
      const std::string bin = to->root() + tag + "/bin/", ref = to->root() + tag + "/ref/";
      for (const std::string& dir : {src, back, bin, ref}) rel::fs::create_directories(dir);
      chmod(bin.c_str(), 0700);
      MakeFolder(src + "F", Links::With);
      MakeFolder(src + "G", Links::Without);
      MakeFile(src + "X.img");
      const auto sourceF = Describe(src + "F", *from);
      ASSERT_NE(Shell("cp -a " + Quoted(src + "F") + " " + Quoted(src + "G") + " " + Quoted(src + "X.img") + " " +
                      Quoted(ref)),
                -1);
      if (from->keeps().acls && !to->keeps().acls && to->keeps().modes) {
        NarrowWhereTheAclIsLost(ref + "F", Item::Folder);
        NarrowWhereTheAclIsLost(ref + "G", Item::Folder);
        NarrowWhereTheAclIsLost(ref + "X.img", Item::File);
      }
      const bool fHoldsSpecials = from->keeps().links || from->keeps().fifos;
      const bool fRefused = fHoldsSpecials && !(to->keeps().links && to->keeps().fifos);
      home_.WriteIni(rel::Home::VokSection(bin));
      // A sparse file read on ramfs (as cp -a has just read it) has its holes filled there.
      const MountedFileSystem& blocksAs = from->kind() == rel::FileSystemKind::Ramfs ? *from : *to;

      const rel::Ended dropped = RunVok({src + "F", src + "G", src + "X.img"}, *from, *to);
      EXPECT_EQ(dropped.code, fRefused ? 1 : 0) << dropped.err;
      if (fRefused) {
        EXPECT_NE(dropped.err.find("cannot be kept where the folder goes"), std::string::npos) << dropped.err;
        EXPECT_EQ(Differences(sourceF, Describe(src + "F", *from)), "") << "the refused folder changed";
        EXPECT_FALSE(rel::Exists(bin + "F"));
      } else {
        EXPECT_EQ(dropped.err, "");
        EXPECT_EQ(Differences(Describe(ref + "F", blocksAs), Describe(bin + "F", blocksAs)), "");
        EXPECT_FALSE(rel::Exists(src + "F"));
      }
      EXPECT_EQ(Differences(Describe(ref + "G", blocksAs), Describe(bin + "G", blocksAs)), "");
      EXPECT_EQ(Differences(Describe(ref + "X.img", blocksAs), Describe(bin + "X.img", blocksAs)), "");
      EXPECT_FALSE(rel::Exists(src + "G") || rel::Exists(src + "X.img"));
      EXPECT_FALSE(HoldsHidden(bin) || HoldsHidden(src)) << "a hidden copy was left";

      // And back: Recover makes what cp -a of the recoverable copies makes where they came from.
      std::vector<std::string> recover{"--recover", "--yes", "G", "X.img"};
      if (!fRefused) recover.push_back("F");
      for (std::size_t i = 2; i < recover.size(); ++i) Shell("cp -a " + Quoted(bin + recover[i]) + " " + Quoted(back));
      const rel::Ended recovered = RunVok(recover, *to, *from);
      EXPECT_EQ(recovered.code, 0) << recovered.err;
      for (std::size_t i = 2; i < recover.size(); ++i) {
        SCOPED_TRACE("recovered " + recover[i]);
        EXPECT_EQ(Differences(Describe(back + recover[i], *from), Describe(src + recover[i], *from)), "");
        EXPECT_FALSE(rel::Exists(bin + recover[i]));
      }
      EXPECT_FALSE(HoldsHidden(bin) || HoldsHidden(src)) << "a hidden copy was left";
      for (const auto* system : {from.get(), to.get()}) test_files::RemoveTree(system->root() + tag);
    }
  }
}

}  // namespace

namespace {

// The hidden copy's file of that name in bin, once it has begun to fill.
std::string CopyUnderWay(const std::string& bin, const std::string& name) {
  for (const std::string& hidden : file_trees::HiddenOfVok(bin)) {
    struct stat info {};
    const std::string path = bin + hidden + "/" + name;
    if (stat(path.c_str(), &info) == 0 && info.st_size > 0) return path;
  }
  return std::string();
}

// FAT keeps times to the second (or two) and no change time: a write of the same length during
// the copy leaves the source's facts as they were. The write is never lost: either the source
// stays, with it, or the copy that replaced it holds it.
TEST(WriteDuringCopy, AWriteToAFileOfAFolderOnFatIsNeverLost) {
  std::string why;
  auto fat = MountedFileSystem::Make(rel::FileSystemKind::Fat, &why);
  if (!fat) GTEST_SKIP() << "FAT: " << why;
  auto far = MountedFileSystem::Make(rel::FileSystemKind::Tmpfs, &why);
  if (!far) GTEST_SKIP() << "tmpfs: " << why;
  rel::Home home;
  const std::string src = fat->root() + "src/", bin = far->root() + "bin/";
  rel::fs::create_directories(src);
  rel::MakeRecoverDirectory(bin);
  chmod(bin.c_str(), 0700);
  home.WriteIni(rel::Home::VokSection(bin));
  const std::string original = rel::ContentFor("big", 24 << 20);
  std::string changed = original;
  changed.replace(0, 8, "CHANGED!");
  int caught = 0, kept = 0;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    for (const std::string& dir : {src, bin}) {
      for (const auto& entry : rel::fs::directory_iterator(dir)) test_files::RemoveTree(entry.path());
    }
    rel::fs::create_directories(src + "G");
    rel::WriteFile(src + "G/big", original);
    rel::WriteFile(src + "G/small", "small");
    rel::Child drop = rel::Start(home, rel::WithArgs({src + "G"}));
    std::string copying;
    for (int wait = 0; wait < 20000 && copying.empty() && rel::StillRunning(drop); ++wait) {
      copying = CopyUnderWay(bin, "big");
      if (copying.empty()) usleep(200);
    }
    // The same length, at the start: no size changes, and the time moves within its second.
    if (!copying.empty()) {
      std::fstream file(src + "G/big", std::ios::in | std::ios::out | std::ios::binary);
      file.write("CHANGED!", 8);
      ++caught;
    }
    const rel::Ended ended = rel::Wait(drop);
    const bool atSource = rel::Exists(src + "G/big");
    if (atSource) {
      ++kept;
      EXPECT_EQ(rel::ReadFile(src + "G/big") == changed, !copying.empty()) << "the source lost its write";
    } else {
      EXPECT_TRUE(copying.empty() || rel::ReadFile(bin + "G/big") == changed) << "the write is lost: " << ended.err;
    }
  }
  std::printf("[ %d writes made during the copy, %d sources kept ]\n", caught, kept);
  EXPECT_GT(caught, 0) << "no write came during a copy";
}

}  // namespace
