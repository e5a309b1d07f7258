// SPDX-License-Identifier: GPL-3.0-or-later
// The last drop's list in the runtime directory: read back as written, a line a killed run left
// half written not taken, a later run taking over, an Undo's rewrite followed, and nothing read
// through a link or from a file that is not the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/runtime_files.h"
#include "tests/support/private_home.h"

namespace {

class LastDropTest : public PrivateHomeTest {
 protected:
  void SetUp() override {
    PrivateHomeTest::SetUp();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) PutRecoverable(name);
  }
  LastDropItem Item(const std::string& name) const {
    return {name, "/home/ann/" + name, PathFacts(recoverDir_ + name)};
  }
  std::string ListPath() const { return home_ + "/run/vok/last-drop"; }
  static std::vector<std::string> Names(const LastDrop& list) {
    std::vector<std::string> names;
    for (const LastDropItem& item : list.items) names.push_back(item.name);
    return names;
  }
};

TEST_F(LastDropTest, ItemsReadBackAsTheyArrivedAndAHalfWrittenLineIsNotTaken) {
  LastDropList run;
  ASSERT_TRUE(run.Begin(LastDropKind::Moved, recoverDir_));
  EXPECT_EQ(ReadLastDrop().kind, LastDropKind::Moved) << "begun before the first item moves";
  EXPECT_TRUE(ReadLastDrop().items.empty());
  run.Add(Item("a.txt"));
  run.Add({"b.txt", "/home/ann/with\nnewline/b.txt", PathFacts(recoverDir_ + "b.txt")});
  const LastDrop list = ReadLastDrop();
  EXPECT_EQ(list.recoverDirectory, recoverDir_);
  ASSERT_EQ(Names(list), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(list.items[1].displayText, "/home/ann/with\nnewline/b.txt");
  EXPECT_TRUE(SameUnchangedInode(list.items[0].facts, PathFacts(recoverDir_ + "a.txt")));
  EXPECT_EQ(list.items[0].facts.kind, EntryKind::File);
  EXPECT_FALSE(SameInode(list.items[0].facts, list.items[1].facts));

  // A run killed in the middle of a line: the whole lines before it stand.
  const std::string text = ReadTextFile(ListPath());
  for (std::size_t cut = text.size() - 1; cut > text.size() - 30; --cut) {
    WriteTextFile(ListPath(), text.substr(0, cut));
    EXPECT_EQ(Names(ReadLastDrop()), std::vector<std::string>{"a.txt"}) << "cut at " << cut;
  }
}

// Of two runs, the one that began its list last is the last drop: the first adds no more.
TEST_F(LastDropTest, ALaterRunTakesOverAndTheEarlierAddsNoMore) {
  LastDropList first;
  ASSERT_TRUE(first.Begin(LastDropKind::Moved, recoverDir_));
  first.Add(Item("a.txt"));
  LastDropList second;
  ASSERT_TRUE(second.Begin(LastDropKind::Moved, recoverDir_));
  first.Add(Item("b.txt"));
  second.Add(Item("c.txt"));
  EXPECT_EQ(Names(ReadLastDrop()), std::vector<std::string>{"c.txt"});
  first.Add(Item("b.txt"));
  EXPECT_EQ(Names(ReadLastDrop()), std::vector<std::string>{"c.txt"});
}

// An Undo while the run goes on: what it left is rewritten under the same run, and the run adds
// after it; once it has put back everything and removed the list, the run's next item begins
// the list again. A list of another run is never rewritten by an Undo of an older one.
TEST_F(LastDropTest, TheRunGoesOnAfterAnUndoRewroteOrRemovedItsList) {
  LastDropList run;
  ASSERT_TRUE(run.Begin(LastDropKind::Moved, recoverDir_));
  run.Add(Item("a.txt"));
  run.Add(Item("b.txt"));
  LastDrop left = ReadLastDrop();
  left.items.erase(left.items.begin());
  KeepInLastDrop(left);
  EXPECT_EQ(Names(ReadLastDrop()), std::vector<std::string>{"b.txt"});
  run.Add(Item("c.txt"));
  EXPECT_EQ(Names(ReadLastDrop()), (std::vector<std::string>{"b.txt", "c.txt"}));

  left.items.clear();
  KeepInLastDrop(left);
  EXPECT_FALSE(PathExists(ListPath()));
  run.Add(Item("a.txt"));
  EXPECT_EQ(Names(ReadLastDrop()), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ReadLastDrop().run, left.run);

  LastDrop older = ReadLastDrop();
  older.run = "1.2.3";
  older.items.clear();
  KeepInLastDrop(older);
  EXPECT_EQ(Names(ReadLastDrop()), std::vector<std::string>{"a.txt"});
}

// The list is only ever read from a file of the user's own at its place: a link there (even to
// a list the user wrote) reads as no list, and so does a list in the words of another version.
TEST_F(LastDropTest, NoListIsReadThroughALinkOrFromAnotherFormat) {
  {
    LastDropList run;
    ASSERT_TRUE(run.Begin(LastDropKind::Moved, recoverDir_));
    run.Add(Item("a.txt"));
  }
  const std::string elsewhere = home_ + "/list";
  ASSERT_EQ(rename(ListPath().c_str(), elsewhere.c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), ListPath().c_str()), 0);
  EXPECT_EQ(ReadLastDrop().kind, LastDropKind::None);
  EXPECT_FALSE(LastDropMayBeUndone());
  ASSERT_EQ(unlink(ListPath().c_str()), 0);
  WriteTextFile(ListPath(), std::string("VOK last drop 2\0moved\0", 22));
  EXPECT_EQ(ReadLastDrop().kind, LastDropKind::None);
}

}  // namespace
