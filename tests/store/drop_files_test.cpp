// SPDX-License-Identifier: GPL-3.0-or-later
// Drops in this process, as a drop run carries them out: what each kind of name gets, the
// replace question and its answers, case variants, and VOK.INI's lock let go while it waits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "store/drop_files.h"
#include "store/store_command.h"
#include "store_fixture.h"
#include "tests/support/store_looks.h"

namespace {

using store_looks::OriginalOf;

class DropTest : public StoreTest {
 public:
  std::string Source(const std::string& name, const std::string& content = "x") {
    WriteTextFile(source_ + name, content);
    return source_ + name;
  }

  std::string source_;

 protected:
  void SetUp() override {
    StoreTest::SetUp();
    source_ = home_ + "/src/";
    mkdir(source_.c_str(), 0700);
  }
  Dropped DropOne(const std::string& name) {
    StoreCommand command;
    DropRun run(command);
    return run.Drop(name);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes_) texts.push_back(box.text);
    return texts;
  }
  std::string Said(const char* format, const std::string& name) const {
    return FormatText(format, QuoteForTerminal(name).c_str());
  }
};

enum class Lands { InRecoverDirectory, Nowhere, WhereItWas };

struct NameCase {
  const char* what;
  int safeDelete;
  std::function<std::string(DropTest&)> make;  // makes what is dropped; returns the name
  Dropped dropped;
  Lands lands;
  const char* format;  // the one box it shows (%s: the name), or nullptr for none
  const char* key = nullptr;  // what it would be recorded under, when not the name's last part
};

const NameCase kNameCases[] = {
    {"a plain file", 1, [](DropTest& t) { return t.Source("REPORT.TXT"); }, Dropped::Done, Lands::InRecoverDirectory,
     nullptr},
    {"a name with a newline", 1, [](DropTest& t) { return t.Source("two\nlines"); }, Dropped::Done,
     Lands::InRecoverDirectory, nullptr},
    {"a folder", 1, [](DropTest& t) {
       mkdir((t.source_ + "d").c_str(), 0700);
       return t.source_ + "d"; }, Dropped::Done, Lands::InRecoverDirectory, nullptr},
    {"a missing name", 1, [](DropTest& t) { return t.source_ + "nothing"; }, Dropped::Failed, Lands::Nowhere,
     "Cannot find: %s"},
    {"a read-only file", 1, [](DropTest& t) {
       const std::string name = t.Source("ro");
       chmod(name.c_str(), 0444);
       return name; }, Dropped::Failed, Lands::WhereItWas, kFmtReadOnly},
    {"a file named as a folder", 1, [](DropTest& t) { return t.Source("f") + "/"; }, Dropped::Failed,
     Lands::WhereItWas, kFmtReadOnly},
    {"a name ending in \".\"", 1, [](DropTest& t) {
       mkdir((t.source_ + "d").c_str(), 0700);
       return t.source_ + "d/."; }, Dropped::Failed, Lands::WhereItWas, kFmtDotName, "d"},
    {"a FIFO", 1, [](DropTest& t) {
       mkfifo((t.source_ + "fifo").c_str(), 0600);
       return t.source_ + "fifo"; }, Dropped::Failed, Lands::WhereItWas, kFmtNotKept},
    {"a dangling link", 1, [](DropTest& t) {
       symlink((t.source_ + "gone").c_str(), (t.source_ + "dangling").c_str());
       return t.source_ + "dangling"; }, Dropped::Done, Lands::InRecoverDirectory, nullptr},
    {"a plain file, SafeDelete 0", 0, [](DropTest& t) { return t.Source("doomed"); }, Dropped::Done, Lands::Nowhere,
     nullptr},
    {"a folder, SafeDelete 0", 0, [](DropTest& t) {
       mkdir((t.source_ + "d").c_str(), 0700);
       t.Source("d/inner");
       return t.source_ + "d"; }, Dropped::Done, Lands::Nowhere, nullptr},
};

TEST_F(DropTest, EachKindOfNameGetsItsTreatment) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    RemoveTree(source_);
    mkdir(source_.c_str(), 0700);
    boxes_.clear();
    Settings.SafeDelete = c.safeDelete;
    const std::string name = c.make(*this);
    const std::string key = c.key ? c.key : SplitAtLastSlash(WithoutTrailingSlashes(name)).name;
    const std::string at = source_ + key;

    EXPECT_EQ(DropOne(name), c.dropped);
    EXPECT_EQ(Texts(), c.format ? std::vector<std::string>{Said(c.format, name)} : std::vector<std::string>{});
    const bool inRecoverDirectory = c.lands == Lands::InRecoverDirectory;
    EXPECT_EQ(PathExists(recoverDir_ + key), inRecoverDirectory);
    EXPECT_EQ(PathExists(at), c.lands == Lands::WhereItWas);
    EXPECT_EQ(OriginalOf(key), inRecoverDirectory ? source_ : "/");
    RemoveTree(recoverDir_);
    mkdir(recoverDir_.c_str(), 0700);
    RemoveTree(home_ + "/config/vok");
  }
}

// A recoverable REPORT.TXT from /old/place/, and a new one dropped on top of it.
struct ReplaceCase {
  const char* what;
  int warnDelete;
  int answer;
  Dropped dropped;
  bool asked;
};

const ReplaceCase kReplaceCases[] = {
    {"No keeps both", 1, IDNO, Dropped::Skipped, true},
    {"Yes replaces", 1, IDYES, Dropped::Done, true},
    {"WarnDelete 0 replaces unasked", 0, IDNO, Dropped::Done, false},
};

TEST_F(DropTest, TheReplaceQuestionAndItsAnswers) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    Settings.WarnDelete = c.warnDelete;
    PutRecoverable("REPORT.TXT", "old");
    RecordOriginal("REPORT.TXT", "/old/place/");
    const std::string name = Source("REPORT.TXT", "new");
    SetMessageBoxAnswerer([&](HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
      boxes_.push_back({owner, text, caption, flags});
      return (flags & MB_YESNO) ? c.answer : IDOK;
    });

    EXPECT_EQ(DropOne(name), c.dropped);
    const bool replaced = c.dropped == Dropped::Done;
    EXPECT_EQ(Texts(), c.asked ? std::vector<std::string>{FormatText(kFmtReplaceRecoverable, "/old/place/REPORT.TXT",
                                                                     name.c_str())}
                               : std::vector<std::string>{});
    if (c.asked) {
      EXPECT_EQ(boxes_[0].caption, kCaptionFileExists);
    }
    EXPECT_EQ(ReadTextFile(recoverDir_ + "REPORT.TXT"), replaced ? "new" : "old");
    EXPECT_EQ(PathExists(name), !replaced);
    EXPECT_EQ(OriginalOf("REPORT.TXT"), replaced ? source_ : "/old/place/");
  }
}

// The index cannot tell Report.txt from REPORT.TXT: the drop asks about the recoverable one and,
// on Yes, leaves only the new spelling, recorded under its own directory.
TEST_F(DropTest, AnotherSpellingOfARecoverableNameIsWhatItReplaces) {
  PutRecoverable("REPORT.TXT", "old");
  RecordOriginal("REPORT.TXT", "/old/");
  SetMessageBoxAnswerer([&](HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
    boxes_.push_back({owner, text, caption, flags});
    return IDYES;
  });
  const std::string name = Source("Report.txt", "new");
  EXPECT_EQ(DropOne(name), Dropped::Done);
  EXPECT_EQ(Texts(), std::vector<std::string>{FormatText(kFmtReplaceRecoverable, "/old/REPORT.TXT", name.c_str())});
  EXPECT_FALSE(PathExists(recoverDir_ + "REPORT.TXT"));
  EXPECT_EQ(ReadTextFile(recoverDir_ + "Report.txt"), "new");
  EXPECT_EQ(OriginalOf("Report.txt"), source_);
}

// A file that lies in the recover directory already is the very file at its destination.
TEST_F(DropTest, AFileFromTheRecoverDirectoryItselfStays) {
  PutRecoverable("keep.txt", "precious");
  RecordOriginal("keep.txt", "/origin/");
  EXPECT_EQ(DropOne(recoverDir_ + "keep.txt"), Dropped::Failed);
  EXPECT_EQ(Texts(), std::vector<std::string>{FormatText(kFmtOntoItself, QuoteForTerminal(recoverDir_ + "keep.txt").c_str())});
  EXPECT_EQ(ReadTextFile(recoverDir_ + "keep.txt"), "precious");
  EXPECT_EQ(OriginalOf("keep.txt"), "/origin/");
}

// A VOK.INI that refuses writes would leave the file unrecorded: it stays where it was.
TEST_F(DropTest, AnIndexThatRefusesWritesLeavesTheFileWhereItWas) {
  RecordOriginal("other", "/srv/");
  chmod(IniPath().c_str(), 0444);
  const std::string name = Source("a.txt");
  EXPECT_EQ(DropOne(name), Dropped::Failed);
  EXPECT_EQ(Texts(), std::vector<std::string>{Said(kFmtNotRecorded, name)});
  EXPECT_TRUE(PathExists(name));
  EXPECT_FALSE(PathExists(recoverDir_ + "a.txt"));
}

// Every name is tried; the count is of the names left for a failure, and a No is none.
TEST_F(DropTest, TheRunCountsTheNamesLeftForAFailure) {
  PutRecoverable("kept.txt", "old");
  SetMessageBoxAnswerer([&](HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
    boxes_.push_back({owner, text, caption, flags});
    return (flags & MB_YESNO) ? IDNO : IDOK;
  });
  const std::vector<std::string> names = {source_ + "missing", Source("one.txt"), Source("kept.txt", "new"),
                                          Source("two.txt")};
  StoreCommand command;
  EXPECT_EQ(DropFiles(command, names), 1);
  EXPECT_FALSE(command.Lock().Held()) << "the run ends its last stretch";
  EXPECT_EQ(OriginalOf("one.txt"), source_);
  EXPECT_EQ(OriginalOf("two.txt"), source_);
  EXPECT_EQ(ReadTextFile(recoverDir_ + "kept.txt"), "old");
  EXPECT_TRUE(PathExists(source_ + "kept.txt"));
}

// The drop holds VOK.INI's lock from before the question (its stretch); the question lets go
// of it while it waits, so that no other run waits on the answer.
TEST_F(DropTest, TheQuestionLetsGoOfTheLock) {
  PutRecoverable("REPORT.TXT", "old");
  const std::string name = Source("REPORT.TXT", "new");
  bool lockFree = false, heldAgain = false;
  StoreCommand command;
  DropRun run(command);
  SetMessageBoxAnswerer([&](HWND, const std::string&, const std::string&, unsigned flags) {
    if (flags & MB_YESNO) lockFree = AsAnotherRun([] {});
    return IDYES;
  });
  EXPECT_EQ(run.Drop(name), Dropped::Done);
  heldAgain = command.Lock().Held();
  EXPECT_TRUE(lockFree) << "the lock was held while the question waited";
  EXPECT_TRUE(heldAgain) << "the stretch goes on under the lock taken again";
  EXPECT_FALSE(AsAnotherRun([] {}));
  EXPECT_EQ(ReadTextFile(recoverDir_ + "REPORT.TXT"), "new");
}

}  // namespace
