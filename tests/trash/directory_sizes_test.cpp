// SPDX-License-Identifier: GPL-3.0-or-later
// directorysizes kept in step: a folder's line as the Trash specification writes it (du -B1's size,
// its info's mtime, its name percent-encoded), every other line kept, and no line of another
// program lost while that program rewrites the file at the same time.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "tests/trash/peer_tools.h"
#include "trash/directory_sizes.h"
#include "trash/trash_claim.h"

namespace trash_test {
namespace {

class DirectorySizes : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    TrashCheck check;
    home_ = OpenHomeTrash(MakeMissing::Yes, &check);
    ASSERT_TRUE(home_.IsOpen());
  }
  // A folder put in the trash as a drop leaves it: its info, then the folder itself.
  void TrashFolder(const std::string& name, std::size_t fileBytes) {
    TrashClaim claim(home_);
    ASSERT_TRUE(claim.Claim(src_ + "/" + name, std::time(nullptr)));
    ASSERT_EQ(claim.Name(), name);
    const std::string folder = HomeTrash() + "files/" + name;
    fs::create_directories(folder + "/sub");
    WriteWholeFile(folder + "/sub/data", std::string(fileBytes, 'd'));
    fs::create_hard_link(folder + "/sub/data", folder + "/again");
    claim.Keep();
  }
  std::string Sizes() { return ReadWholeFile(HomeTrash() + "directorysizes"); }
  TrashDirectory home_;
};

TEST_F(DirectorySizes, AFoldersLineIsWhatTheSpecificationAsks) {
  TrashFolder("my folder", 100000);
  ASSERT_TRUE(RecordFolderSize(home_, "my folder"));
  const Ran du = Peer({"du", "-B1", "-s", HomeTrash() + "files/my folder"});
  const std::string bytes = du.out.substr(0, du.out.find('\t'));
  struct stat info {};
  ASSERT_EQ(stat((HomeTrash() + "info/my folder.trashinfo").c_str(), &info), 0);
  EXPECT_EQ(Sizes(), bytes + " " + std::to_string(info.st_mtime) + " my%20folder\n");
  ASSERT_EQ(stat((HomeTrash() + "directorysizes").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Lines of other programs, and lines VOK cannot read, stay through every change; a folder's
// line is replaced, never doubled; a removal of a folder with no line leaves the file alone.
TEST_F(DirectorySizes, OtherLinesStay) {
  const std::string theirs = "4096 1700000000 Their%20Folder\nnot a line VOK reads\n";
  WriteWholeFile(HomeTrash() + "directorysizes", theirs);
  // What a run killed in its swap left behind.
  WriteWholeFile(HomeTrash() + ".vok-sizes-0123456789abcdef", "stale");
  ASSERT_TRUE(ChangeDirectorySizes(home_, {{"ours", 8192, 1700000001}}, {}));
  ASSERT_TRUE(ChangeDirectorySizes(home_, {{"ours", 12288, 1700000002}, {"second", 1, 2}}, {}));
  EXPECT_EQ(Sizes(), theirs + "12288 1700000002 ours\n1 2 second\n");
  ASSERT_TRUE(ChangeDirectorySizes(home_, {}, {"ours", "second"}));
  EXPECT_EQ(Sizes(), theirs);
  struct stat before {};
  stat((HomeTrash() + "directorysizes").c_str(), &before);
  ASSERT_TRUE(ChangeDirectorySizes(home_, {}, {"never there"}));
  struct stat after {};
  stat((HomeTrash() + "directorysizes").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // No file of VOK's is left beside it, a killed run's neither.
  for (const auto& entry : fs::directory_iterator(HomeTrash())) {
    EXPECT_EQ(entry.path().filename().string().rfind(".vok-", 0), std::string::npos) << entry.path();
  }
}

// Another program rewrites the file as the Trash specification lets it (read, add its line, write a
// new file, rename it over) a few hundred times while VOK changes it too. The other program may
// lose VOK's lines (the Trash specification accepts that), but VOK never loses one of its.
TEST_F(DirectorySizes, AnotherWritersLinesAreNeverLost) {
  if (!Installed("python3")) GTEST_SKIP() << "skipped: python3 is not installed";
  const std::string file = HomeTrash() + "directorysizes";
  WriteWholeFile(file, "");
  const std::string writer =
      "import os, sys\n"
      "path = sys.argv[1]\n"
      "for i in range(400):\n"
      "    text = open(path).read()\n"
      "    tmp = path + '.other'\n"
      "    with open(tmp, 'w') as f:\n"
      "        f.write(text + '1 1 other-%d\\n' % i)\n"
      "    os.rename(tmp, path)\n";
  WriteWholeFile(root_ + "/writer.py", writer);
  Process other({"python3", root_ + "/writer.py", file}, PeerEnvironment(), root_);
  int changes = 0;
  for (; changes < 400; ++changes) {
    const std::string name = "ours-" + std::to_string(changes % 7);
    if (changes % 2 == 0) ChangeDirectorySizes(home_, {{name, 1, 1}}, {});
    else ChangeDirectorySizes(home_, {}, {name});
  }
  const Ran ran = other.Finish(60);
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  const std::string text = Sizes();
  int missing = 0;
  for (int i = 0; i < 400; ++i) {
    if (text.find("1 1 other-" + std::to_string(i) + "\n") == std::string::npos) ++missing;
  }
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace trash_test
