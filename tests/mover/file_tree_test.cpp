// SPDX-License-Identifier: GPL-3.0-or-later
// Whole folders through handles: copied across file systems whole or not at all, placed
// without replacing anything, removed without following links or leaving their mount, and a
// copy's source removed only where it is still what was copied.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <functional>

#include "mover/file_tree.h"
#include "platform/files.h"
#include "tests/support/file_trees.h"
#include "tests/support/test_files.h"
#include "tests/support/root_powers.h"

namespace {

using file_trees::Fingerprint;
using file_trees::HiddenOfVok;
using file_trees::InChild;
using test_files::PathExists;
using test_files::ReadWholeFile;
using test_files::WriteWholeFile;


int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// Two places on two file systems: "near" in the build tree, "far" under /dev/shm.
class FileTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    near_ = test_files::MakeTempDirectory(VOK_BUILD_DIR) + "/";
    const std::string far = test_files::MakeTempDirectory("/dev/shm");
    if (!far.empty()) far_ = far + "/";
    struct stat a {}, b {};
    haveTwo_ = !far_.empty() && stat(near_.c_str(), &a) == 0 && stat(far_.c_str(), &b) == 0 && a.st_dev != b.st_dev;
  }
  void TearDown() override {
    for (DirHandle handle : handles_) CloseDirectory(handle);
    test_files::RemoveTree(near_);
    if (!far_.empty()) test_files::RemoveTree(far_);
  }
  DirHandle Open(const std::string& path) {
    handles_.push_back(OpenDirectory(path));
    return handles_.back();
  }
  // A configuration directory for the journal of a child (as root, or as nobody, whose own it is).
  std::string JournalHome(bool asNobody) const {
    const std::string config = near_ + (asNobody ? "journal-nobody" : "journal-root");
    mkdir(config.c_str(), 0700);
    if (asNobody) chown(config.c_str(), 65534, 65534);
    return config;
  }
  std::string Place(bool far, const std::string& name) const {
    const std::string path = (far ? far_ : near_) + name;
    mkdir(path.c_str(), 0700);
    return path + "/";
  }

  std::string near_, far_;
  bool haveTwo_ = false;
  std::vector<DirHandle> handles_;
};

#define REQUIRE_TWO_FILE_SYSTEMS()                                                              \
  do {                                                                                          \
    if (!haveTwo_) GTEST_SKIP() << "skipped: /dev/shm is not a second file system to copy onto"; \
  } while (0)

struct Route {
  const char* label;  // also the name of its folders
  bool sourceFar, destinationFar;
};
const Route kRoutes[] = {{"onto-shm", false, true}, {"from-shm", true, false}, {"one-file-system", false, false}};

TEST_F(FileTreeTest, ATreeIsCopiedWholePlacedAndItsSourceRemoved) {
  REQUIRE_TWO_FILE_SYSTEMS();
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.label);
    const std::string from = Place(route.sourceFar, std::string("from-") + route.label);
    const std::string to = Place(route.destinationFar, std::string("to-") + route.label);
    file_trees::MakeSampleTree(from + "tree");
    if (geteuid() == 0) mknod((from + "tree/null").c_str(), S_IFCHR | 0640, makedev(1, 3));
    const std::string before = Fingerprint(from + "tree");
    struct stat sourceText {};
    lstat((from + "tree/a.txt").c_str(), &sourceText);  // after the fingerprint, which reads it
    const int descriptors = OpenDescriptors();

    PartialTree partial;
    const TreeFailure failure = CopyToPartialTree(Open(from), "tree", Open(to), "tree", &partial);
    ASSERT_FALSE(failure.failed()) << static_cast<int>(failure.fault) << " at " << failure.path;
    // Until it is placed the copy lies under its hidden name only, which the journal lists.
    EXPECT_EQ(HiddenOfVok(to), std::vector<std::string>{partial.hiddenName});
    EXPECT_FALSE(PathExists(to + "tree"));
    EXPECT_EQ(SweepJournal(Open(to)), std::vector<std::string>{partial.hiddenName});

    ASSERT_EQ(PlacePartialTree(&partial, "tree"), RenameResult::Renamed);
    // The copy has its source's access time (the copy's own reads leave the source's alone).
    struct stat copyText {};
    lstat((to + "tree/a.txt").c_str(), &copyText);
    EXPECT_EQ(copyText.st_atim.tv_sec, sourceText.st_atim.tv_sec);
    EXPECT_EQ(copyText.st_atim.tv_nsec, sourceText.st_atim.tv_nsec);
    // Read before the source goes, as a file indexer might: that changes nothing.
    EXPECT_EQ(Fingerprint(to + "tree"), before);
    EXPECT_TRUE(HiddenOfVok(to).empty());
    EXPECT_TRUE(SweepJournal(Open(to)).empty());

    EXPECT_TRUE(RemoveCopiedTree(Open(from), "tree", partial, "tree"));
    EXPECT_FALSE(PathExists(from + "tree"));
    EXPECT_EQ(ReadWholeFile(file_trees::OutsideFile(from + "tree")), "not part of the tree");
    EXPECT_EQ(Fingerprint(to + "tree"), before);
    for (DirHandle handle : handles_) CloseDirectory(handle);
    handles_.clear();
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a walk left descriptors open";
  }
}

TEST_F(FileTreeTest, OneFileOrLinkIsATreeOfItsOwn) {
  REQUIRE_TWO_FILE_SYSTEMS();
  const std::string from = Place(false, "from"), to = Place(true, "to");
  WriteWholeFile(from + "file", "one file");
  chmod((from + "file").c_str(), 0444);
  symlink("somewhere", (from + "link").c_str());
  for (const char* name : {"file", "link"}) {
    SCOPED_TRACE(name);
    const std::string before = Fingerprint(from + name);
    PartialTree partial;
    ASSERT_FALSE(CopyToPartialTree(Open(from), name, Open(to), name, &partial).failed());
    ASSERT_EQ(PlacePartialTree(&partial, name), RenameResult::Renamed);
    EXPECT_TRUE(RemoveCopiedTree(Open(from), name, partial, name));
    EXPECT_EQ(Fingerprint(to + name), before);
    EXPECT_FALSE(PathExists(from + name));
  }
}

TEST_F(FileTreeTest, PlacingNeverReplacesWhatIsThere) {
  REQUIRE_TWO_FILE_SYSTEMS();
  const std::string from = Place(false, "from"), to = Place(true, "to");
  file_trees::MakeSampleTree(from + "tree");
  const std::function<void()> kTaken[] = {
      [&] { mkdir((to + "tree").c_str(), 0700); },  // an empty folder, which a plain rename would replace
      [&] { WriteWholeFile(to + "tree", "a file"); },
  };
  for (const auto& take : kTaken) {
    test_files::RemoveTree(to + "tree");
    unlink((to + "tree").c_str());
    take();
    const std::string there = Fingerprint(to + "tree");
    PartialTree partial;
    ASSERT_FALSE(CopyToPartialTree(Open(from), "tree", Open(to), "tree", &partial).failed());
    EXPECT_EQ(PlacePartialTree(&partial, "tree"), RenameResult::Taken);
    EXPECT_EQ(Fingerprint(to + "tree"), there);
    DiscardPartialTree(&partial);
    EXPECT_TRUE(HiddenOfVok(to).empty());
  }
}

// After the copy is placed, the source changes; what changed, and the folders that hold it,
// stay where they are, and everything else of the source goes.
struct Change {
  const char* label;  // also the name of its folders
  const char* kept;  // the one path of the source that stays, with the folders above it
  std::function<void(const std::string& tree)> make;
};

const Change kChanges[] = {
    {"written-to", "sub/b.bin", [](const std::string& t) { WriteWholeFile(t + "/sub/b.bin", "new content"); }},
    {"new-mode", "sub/deeper/c", [](const std::string& t) { chmod((t + "/sub/deeper/c").c_str(), 0600); }},
    {"replaced-by-one-of-same-length-and-time", "sub/deeper/c",
     [](const std::string& t) {
       const std::string other = t + "/sub/deeper/other";
       WriteWholeFile(other, "DEEP");
       struct stat original {};
       lstat((t + "/sub/deeper/c").c_str(), &original);
       const struct timespec times[2] = {original.st_atim, original.st_mtim};
       utimensat(AT_FDCWD, other.c_str(), times, 0);
       rename(other.c_str(), (t + "/sub/deeper/c").c_str());
     }},
    {"arrived-in-a-subfolder", "sub/deeper/new", [](const std::string& t) { WriteWholeFile(t + "/sub/deeper/new", "n"); }},
    {"link-pointed-elsewhere", "sub/inside-link",
     [](const std::string& t) {
       unlink((t + "/sub/inside-link").c_str());
       symlink("../x.txt", (t + "/sub/inside-link").c_str());  // the same length as before
     }},
};

TEST_F(FileTreeTest, TheSourceOfACopyGoesOnlyWhereItIsStillWhatWasCopied) {
  REQUIRE_TWO_FILE_SYSTEMS();
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.label);
    const std::string from = Place(false, std::string("from-") + change.label);
    const std::string to = Place(true, std::string("to-") + change.label);
    file_trees::MakeSampleTree(from + "tree");
    PartialTree partial;
    ASSERT_FALSE(CopyToPartialTree(Open(from), "tree", Open(to), "tree", &partial).failed());
    ASSERT_EQ(PlacePartialTree(&partial, "tree"), RenameResult::Renamed);
    const std::string copied = Fingerprint(to + "tree");
    change.make(from + "tree");
    const std::string changed = ReadWholeFile(from + "tree/" + change.kept);

    EXPECT_FALSE(RemoveCopiedTree(Open(from), "tree", partial, "tree"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from + "tree")) {
      left.push_back(entry.path().string().substr(from.size() + 5));
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected;
    for (std::string path = change.kept;; path = path.substr(0, path.rfind('/'))) {
      expected.push_back(path);
      if (path.find('/') == std::string::npos) break;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(ReadWholeFile(from + "tree/" + change.kept), changed);
    EXPECT_EQ(Fingerprint(to + "tree"), copied);
  }
}

TEST_F(FileTreeTest, RemovalNeverFollowsALinkNorLeavesTheTreesMount) {
  const std::string at = Place(false, "at");
  file_trees::MakeSampleTree(at + "tree");
  EXPECT_TRUE(RemoveTreeAt(Open(at), "tree"));
  EXPECT_FALSE(PathExists(at + "tree"));
  EXPECT_EQ(ReadWholeFile(file_trees::OutsideFile(at + "tree")), "not part of the tree");

  // A file system mounted inside, or on the tree itself: what is mounted stays untouched.
  const bool ran = InChild({true, false}, [&] {
    file_trees::MakeSampleTree(at + "mounted");
    mkdir((at + "mounted/sub/mnt").c_str(), 0700);
    mkdir((at + "on-top").c_str(), 0700);
    if (mount("tmpfs", (at + "mounted/sub/mnt").c_str(), "tmpfs", 0, "size=1m") != 0) return false;
    if (mount("tmpfs", (at + "on-top").c_str(), "tmpfs", 0, "size=1m") != 0) return false;
    WriteWholeFile(at + "mounted/sub/mnt/kept", "k");
    WriteWholeFile(at + "on-top/kept", "k");
    const DirHandle handle = OpenDirectory(at);
    const bool inside = RemoveTreeAt(handle, "mounted");
    const bool onTop = RemoveTreeAt(handle, "on-top");
    CloseDirectory(handle);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(at + "mounted")) left.push_back(entry.path());
    return !inside && !onTop && ReadWholeFile(at + "mounted/sub/mnt/kept") == "k" &&
           ReadWholeFile(at + "on-top/kept") == "k" &&
           left == std::vector<std::string>{at + "mounted/sub", at + "mounted/sub/mnt", at + "mounted/sub/mnt/kept"};
  });
  if (geteuid() != 0) GTEST_SKIP() << "mounts need root";
  EXPECT_TRUE(ran);
}

// As an ordinary user: a folder without write or search permission for its owner is given it
// so that its entries can go; another user's folder keeps its mode, and what it holds stays.
TEST_F(FileTreeTest, RemovalOpensOwnReadOnlyFoldersAndLeavesOthersAlone) {
  if (!test_powers::CanActAsOtherUsers()) GTEST_SKIP() << test_powers::kNoPowersOverOthers;
  chmod(near_.c_str(), 0755);
  const std::string at = Place(false, "at");
  file_trees::MakeSampleTree(at + "tree");
  mkdir((at + "tree/closed").c_str(), 0700);
  WriteWholeFile(at + "tree/closed/x", "x");
  mkdir((at + "tree/foreign").c_str(), 0755);
  WriteWholeFile(at + "tree/foreign/y", "y");
  file_trees::GiveToNobody(at);
  chmod((at + "tree/closed").c_str(), 0);
  chown((at + "tree/foreign").c_str(), 0, 0);
  chmod((at + "tree/foreign").c_str(), 0555);
  EXPECT_TRUE(InChild({false, true}, [&] {
    const DirHandle handle = OpenDirectory(at);
    const bool all = RemoveTreeAt(handle, "tree");
    CloseDirectory(handle);
    return !all;
  }));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(at + "tree")) left.push_back(entry.path());
  EXPECT_EQ(left, (std::vector<std::string>{at + "tree/foreign", at + "tree/foreign/y"}));
  struct stat foreign {};
  lstat((at + "tree/foreign").c_str(), &foreign);
  EXPECT_EQ(foreign.st_mode & 07777, 0555u);
}

// A copy that fails on the way leaves no trace of itself, the source as it was, and names
// where it failed.
struct CopyFault {
  const char* label;
  TreeFault fault;
  const char* path;
  file_trees::ChildOptions child;
  // Makes the fault, in the child before it becomes another user; false when it cannot.
  std::function<bool(const std::string& from, const std::string& to)> make;
};

const CopyFault kCopyFaults[] = {
    {"unreadable", TreeFault::CannotOpen, "sub/secret", {false, true},
     [](const std::string& from, const std::string&) {
       WriteWholeFile(from + "tree/sub/secret", "s");
       file_trees::GiveToNobody(from);
       return chown((from + "tree/sub/secret").c_str(), 0, 0) == 0 && chmod((from + "tree/sub/secret").c_str(), 0600) == 0;
     }},
    {"destination-fills-up", TreeFault::WriteFailed, "sub/b.bin", {true, false},
     [](const std::string&, const std::string& to) {
       return mount("tmpfs", to.c_str(), "tmpfs", 0, "size=128k,mode=0700") == 0;
     }},
    {"mount-inside", TreeFault::MountPoint, "sub/mnt", {true, false},
     [](const std::string& from, const std::string&) {
       mkdir((from + "tree/sub/mnt").c_str(), 0700);
       return mount("tmpfs", (from + "tree/sub/mnt").c_str(), "tmpfs", 0, "size=1m") == 0;
     }},
};

TEST_F(FileTreeTest, AFailedCopyLeavesNothingAndNamesWhereItFailed) {
  if (!test_powers::CanActAsOtherUsers()) GTEST_SKIP() << "the faults are made with mounts and another user: " << test_powers::kNoPowersOverOthers;
  chmod(near_.c_str(), 0755);  // for the other user
  for (const CopyFault& c : kCopyFaults) {
    SCOPED_TRACE(c.label);
    const std::string config = JournalHome(c.child.asNobody);
    const std::string from = Place(false, c.label), to = from + "to/";  // labels are plain names
    mkdir(to.c_str(), 0700);
    file_trees::MakeSampleTree(from + "tree");
    const std::string result = from + "result";
    const bool ran = InChild(
        c.child,
        [&] {
          setenv("XDG_CONFIG_HOME", config.c_str(), 1);
          const std::string before = Fingerprint(from + "tree");
          const DirHandle source = OpenDirectory(from), destination = OpenDirectory(to);
          PartialTree partial;
          const TreeFailure failure = CopyToPartialTree(source, "tree", destination, "tree", &partial);
          WriteWholeFile(result, std::to_string(static_cast<int>(failure.fault)) + " " + failure.path + " " +
                                     std::to_string(HiddenOfVok(to).size()) + " " +
                                     std::to_string(Fingerprint(from + "tree") == before));
          return true;
        },
        [&] { return c.make(from, to); });
    ASSERT_TRUE(ran) << "the fault could not be made";
    EXPECT_EQ(ReadWholeFile(result), std::to_string(static_cast<int>(c.fault)) + " " + c.path + " 0 1");
  }
}

TEST(MountPoints, AFolderHoldsTheMountsBelowItWhateverTheirNames) {
  if (geteuid() != 0) GTEST_SKIP() << "mounts need root";
  const std::string root = test_files::MakeTempDirectory(VOK_BUILD_DIR);
  const std::string odd = root + "/with space\nand\ttab\\";
  mkdir(odd.c_str(), 0700);
  mkdir((odd + "/m").c_str(), 0700);
  mkdir((root + "/with space").c_str(), 0700);  // a prefix of the mount's name, not its folder
  EXPECT_TRUE(InChild({true, false}, [&] {
    if (mount("tmpfs", (odd + "/m").c_str(), "tmpfs", 0, "size=1m") != 0) return false;
    return HoldsMountPoint(root) && HoldsMountPoint(odd) && HoldsMountPoint(odd + "/m") &&
           !HoldsMountPoint(root + "/with space") && HoldsMountPoint("/");
  }));
  EXPECT_FALSE(HoldsMountPoint(root));
  test_files::RemoveTree(root);
}

TEST_F(FileTreeTest, ADeepTreeIsCopiedAndRemovedWhole) {
  REQUIRE_TWO_FILE_SYSTEMS();
  const std::string from = Place(false, "from"), to = Place(true, "to");
  std::string path = from + "tree";
  mkdir(path.c_str(), 0700);
  const DirHandle top = Open(path);
  // Deeper than a path may be written: made one level at a time through handles.
  int level = top;
  for (int i = 0; i < 1200; ++i) {
    mkdirat(level, "level-of-a-deep-tree", 0700);
    const int next = openat(level, "level-of-a-deep-tree", O_RDONLY | O_DIRECTORY);
    if (level != top) close(level);
    level = next;
  }
  close(openat(level, "leaf", O_CREAT | O_WRONLY, 0600));
  close(level);
  PartialTree partial;
  const TreeFailure failure = CopyToPartialTree(Open(from), "tree", Open(to), "tree", &partial);
  ASSERT_FALSE(failure.failed()) << failure.path.size();
  ASSERT_EQ(PlacePartialTree(&partial, "tree"), RenameResult::Renamed);
  EXPECT_TRUE(RemoveCopiedTree(Open(from), "tree", partial, "tree"));
  EXPECT_FALSE(PathExists(from + "tree"));
  EXPECT_TRUE(RemoveTreeAt(Open(to), "tree"));
  EXPECT_FALSE(PathExists(to + "tree"));
}

}  // namespace

namespace {

// A user who is not in a file's group cannot give its copy that group: the copy is then closed
// to the group and to others (the user's own group must not read what group 2000 alone could),
// and its set-id bits go; the user's own file in the user's group keeps all of its mode.
TEST_F(FileTreeTest, AGroupThatCannotBeKeptClosesTheCopyInsteadOfWideningIt) {
  REQUIRE_TWO_FILE_SYSTEMS();
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
  const std::string from = Place(true, "from"), to = Place(false, "to");
  for (const std::string& dir : {near_, far_, from, to}) chmod(dir.c_str(), 0777);
  mkdir((from + "tree").c_str(), 0755);
  WriteWholeFile(from + "tree/foreign", "group 2000 only");
  WriteWholeFile(from + "tree/own", "mine");
  file_trees::GiveToNobody(from + "tree");
  chown((from + "tree/foreign").c_str(), 65534, 2000);
  chmod((from + "tree/foreign").c_str(), 02640);
  chmod((from + "tree/own").c_str(), 04750);
  const std::string result = near_ + "result";
  const std::string config = JournalHome(true);
  const bool ran = InChild({false, true}, [&] {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    PartialTree partial;
    const bool copied = !CopyToPartialTree(OpenDirectory(from), "tree", OpenDirectory(to), "tree", &partial).failed() &&
                        PlacePartialTree(&partial, "tree") == RenameResult::Renamed;
    struct stat foreign {}, own {};
    lstat((to + "tree/foreign").c_str(), &foreign);
    lstat((to + "tree/own").c_str(), &own);
    char text[128];
    std::snprintf(text, sizeof text, "%d %o %u %o %u", copied, foreign.st_mode & 07777, foreign.st_gid,
                  own.st_mode & 07777, own.st_gid);
    WriteWholeFile(result, text);
    return true;
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(ReadWholeFile(result), "1 600 65534 4750 65534");
}

}  // namespace
