// SPDX-License-Identifier: GPL-3.0-or-later
// Listing a trash that the real peers filled: every item under the place its info gives, the
// peers' collision names never taken for original names, orphans marked, infos that cannot be
// used never read as a place.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "tests/trash/peer_tools.h"
#include "trash/trash_info.h"
#include "trash/trash_listing.h"

namespace trash_test {
namespace {

using namespace std::string_literals;

struct Listed {
  std::string original;
  TrashItemKind kind;
  bool operator<(const Listed& other) const { return original < other.original; }
  bool operator==(const Listed& other) const { return original == other.original && kind == other.kind; }
};

std::vector<Listed> OriginalsOf(const std::vector<TrashItem>& items) {
  std::vector<Listed> listed;
  for (const TrashItem& item : items) {
    EXPECT_FALSE(item.IsOrphan()) << item.name;
    EXPECT_GT(DeletionSeconds(item.deletionDate), 0) << item.name << ": " << item.deletionDate;
    listed.push_back({item.originalPath, item.kind});
  }
  std::sort(listed.begin(), listed.end());
  return listed;
}

class TrashListing : public PeerTest {};

// Three a.txt from three folders, trashed by gio and trash-cli (gio names the second a.2.txt,
// trash-cli the third a.txt_1), a folder and a link, and an item as KIO names a second x.txt:
// each is listed under its own original path, with its kind.
TEST_F(TrashListing, ItemsThePeersTrashedListUnderTheirOriginalPaths) {
  if (!HaveTrashCli() || !Installed("gio")) GTEST_SKIP() << "skipped: needs trash-cli and gio";
  const std::string one = Source("one/a.txt"), two = Source("two/a.txt"), three = Source("three/a.txt");
  const std::string folder = src_ + "/folder";
  Source("folder/inside.txt");
  const std::string link = src_ + "/link";
  fs::create_symlink("one", link);
  ASSERT_EQ(Peer({"gio", "trash", one, two, folder}).exitCode, 0);
  ASSERT_EQ(Peer({"trash-put", three, link}).exitCode, 0);
  // KIO's name for a second x.txt, written as its trash leaves it.
  WriteWholeFile(HomeTrash() + "files/x.txt (1)", "k");
  WriteWholeFile(HomeTrash() + "info/x.txt (1).trashinfo",
                 "[Trash Info]\nPath=" + src_ + "/kde/x.txt\nDeletionDate=2026-05-06T07:08:09\n");
  for (const char* name : {"a.2.txt", "a.txt_1", "x.txt (1)"}) {
    ASSERT_TRUE(fs::exists(HomeTrash() + "files/" + name)) << name;
  }

  TrashCheck check;
  TrashDirectory home = OpenHomeTrash(MakeMissing::No, &check);
  ASSERT_TRUE(home.IsOpen()) << static_cast<int>(check);
  const std::vector<Listed> expected = {
      {folder, TrashItemKind::Folder}, {src_ + "/kde/x.txt", TrashItemKind::File},
      {link, TrashItemKind::Link},     {one, TrashItemKind::File},
      {three, TrashItemKind::File},    {two, TrashItemKind::File},
  };
  EXPECT_EQ(OriginalsOf(ListTrash(home)), expected);
}

// An item whose info VOK cannot use is an orphan, never an item at "/": no info, a FIFO (never
// opened for reading, so the listing cannot hang), a link, over 64 KiB, a NUL byte, no Path, a
// Path with "..", a Path of "/".
TEST_F(TrashListing, ItemsWithoutAUsableInfoAreOrphans) {
  TrashCheck check;
  TrashDirectory home = OpenHomeTrash(MakeMissing::Yes, &check);
  ASSERT_TRUE(home.IsOpen());
  const std::string info = HomeTrash() + "info/";
  const std::string good = "[Trash Info]\nPath=/x/good\nDeletionDate=2026-01-01T00:00:00\n";
  struct Case {
    std::string name;
    InfoProblem problem;
    std::string infoText;  // "" with the problems that make no info file of text
  };
  const Case kCases[] = {
      {"missing", InfoProblem::Missing, ""},
      {"fifo", InfoProblem::NotAFile, ""},
      {"link", InfoProblem::NotAFile, ""},
      {"folder", InfoProblem::NotAFile, ""},
      {"big", InfoProblem::TooLong, good + std::string(64 * 1024, '#')},
      {"nul", InfoProblem::HoldsNul, "[Trash Info]\nPath=/x/nul\0\nDeletionDate=2026-01-01T00:00:00\n"s},
      {"nopath", InfoProblem::NoUsablePath, "[Trash Info]\nDeletionDate=2026-01-01T00:00:00\n"},
      {"wronggroup", InfoProblem::NoUsablePath, "[Desktop Entry]\nPath=/x/wronggroup\n"},
      {"dotdot", InfoProblem::NoUsablePath, "[Trash Info]\nPath=/x/../etc/dotdot\n"},
      {"root", InfoProblem::NoUsablePath, "[Trash Info]\nPath=/\n"},
      {"empty", InfoProblem::NoUsablePath, "[Trash Info]\nPath=\n"},
  };
  for (const Case& c : kCases) {
    WriteWholeFile(HomeTrash() + "files/" + c.name, "item");
    if (!c.infoText.empty()) WriteWholeFile(info + c.name + ".trashinfo", c.infoText);
  }
  ASSERT_EQ(mkfifo((info + "fifo.trashinfo").c_str(), 0600), 0);
  WriteWholeFile(info + "target", good);
  fs::create_symlink("target", info + "link.trashinfo");
  fs::create_directory(info + "folder.trashinfo");
  // One byte under the limit is still read.
  WriteWholeFile(HomeTrash() + "files/justfits", "item");
  WriteWholeFile(info + "justfits.trashinfo", good + std::string(64 * 1024 - good.size(), '#'));

  const std::vector<TrashItem> items = ListTrash(home);
  ASSERT_EQ(items.size(), std::size(kCases) + 1);
  for (const TrashItem& item : items) {
    SCOPED_TRACE(item.name);
    EXPECT_NE(item.originalPath, "/");
    if (item.name == "justfits") {
      EXPECT_EQ(item.originalPath, "/x/good");
      continue;
    }
    const auto c = std::find_if(std::begin(kCases), std::end(kCases), [&](const Case& k) { return k.name == item.name; });
    ASSERT_NE(c, std::end(kCases));
    EXPECT_EQ(item.problem, c->problem);
    EXPECT_TRUE(item.IsOrphan());
    EXPECT_EQ(item.originalPath, "");
  }
}

// A relative Path is taken from the directory that holds the trash: $XDG_DATA_HOME for the
// home trash (as gio reads it; trash-list reads it from "/").
TEST_F(TrashListing, RelativePathsOfTheHomeTrashStartAtTheDataHome) {
  TrashCheck check;
  TrashDirectory home = OpenHomeTrash(MakeMissing::Yes, &check);
  ASSERT_TRUE(home.IsOpen());
  WriteWholeFile(HomeTrash() + "files/r", "r");
  WriteWholeFile(HomeTrash() + "info/r.trashinfo", "[Trash Info]\nPath=docs/r\nDeletionDate=2026-01-01T00:00:00\n");
  TrashItem item;
  ASSERT_TRUE(ReadTrashItem(home, "r", &item));
  EXPECT_EQ(item.originalPath, data_ + "/docs/r");
  if (HaveGio()) {
    EXPECT_EQ(GioListPaths(Gio({"trash", "--list"}).out), std::vector<std::string>{data_ + "/docs/r"});
  }
}

// An info without its item may be another program's trash under way: it stays while it is
// younger than a day, and goes after that; one whose item came back stays.
TEST_F(TrashListing, LonelyInfosGoOnlyWhenADayOld) {
  TrashCheck check;
  TrashDirectory home = OpenHomeTrash(MakeMissing::Yes, &check);
  ASSERT_TRUE(home.IsOpen());
  const std::string text = "[Trash Info]\nPath=/x/y\nDeletionDate=2026-01-01T00:00:00\n";
  for (const char* name : {"alone", "paired"}) WriteWholeFile(HomeTrash() + "info/" + name + ".trashinfo", text);
  WriteWholeFile(HomeTrash() + "files/paired", "p");
  // Another program's own names in info/ are no info files.
  WriteWholeFile(HomeTrash() + "info/alone.trashinfo.1OMQ03", "");
  const std::vector<LonelyInfo> lonely = LonelyInfos(home);
  ASSERT_EQ(lonely.size(), 1u);
  EXPECT_EQ(lonely[0].name, "alone");
  const std::int64_t now = std::time(nullptr);
  EXPECT_EQ(RemoveOldLonelyInfos(home, now), 0);
  EXPECT_EQ(RemoveOldLonelyInfos(home, now + kLonelyInfoGraceSeconds - 60), 0);
  EXPECT_TRUE(fs::exists(HomeTrash() + "info/alone.trashinfo"));
  EXPECT_EQ(RemoveOldLonelyInfos(home, now + kLonelyInfoGraceSeconds + 60), 1);
  EXPECT_FALSE(fs::exists(HomeTrash() + "info/alone.trashinfo"));
  EXPECT_TRUE(fs::exists(HomeTrash() + "info/paired.trashinfo"));
  EXPECT_TRUE(fs::exists(HomeTrash() + "info/alone.trashinfo.1OMQ03"));
}

}  // namespace
}  // namespace trash_test
