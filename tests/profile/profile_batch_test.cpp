// SPDX-License-Identifier: GPL-3.0-or-later
// Write batches on VOK.INI: the writes of a batch land in one rewrite when it closes, are seen
// by this process's reads before that, keep other writers waiting, and a process killed inside
// one leaves the file as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "profile/ini_document.h"
#include "profile/profile.h"
#include "profile_home.h"
#include "tests/support/root_powers.h"

namespace {

using profile_test::RunUnprivileged;

using profile_test::ProfileHome;
using profile_test::ReadBytes;
using profile_test::StatOf;

constexpr const char* kIni = "VOK.INI";

struct Op {
  std::string section, key;
  std::optional<std::string> value;  // none: delete
};

bool Apply(const Op& op) {
  return WritePrivateProfileString(op.section.c_str(), op.key.c_str(), op.value ? op.value->c_str() : nullptr, kIni);
}

std::string Read(const std::string& section, const std::string& key) {
  char buffer[512];
  GetPrivateProfileString(section.c_str(), key.c_str(), "<none>", buffer, sizeof buffer, kIni);
  return buffer;
}

std::string Listing(const std::string& section) {
  std::vector<char> buffer(1 << 16);
  int listed = GetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(), static_cast<int>(buffer.size()), kIni);
  return std::string(buffer.data(), static_cast<std::size_t>(listed));
}

// Writes of every kind the service makes differently: values changed, keys added at the end of
// the file and inside an earlier section, keys deleted (some twice, some in another spelling),
// new sections, values written back unchanged.
std::vector<Op> MakeOps(std::mt19937& random, int count) {
  const char* const kSections[] = {"VOK", "RECOVER", "Extra", "NEW1", "new2"};
  std::vector<Op> ops;
  for (int i = 0; i < count; ++i) {
    const std::string section = kSections[random() % 5];
    std::string key = "K" + std::to_string(random() % 12);
    if (random() % 4 == 0) key = "k" + key.substr(1);
    if (random() % 3 == 0) {
      ops.push_back({section, key, std::nullopt});
    } else {
      ops.push_back({section, key, "v" + std::to_string(random() % 3)});
    }
  }
  return ops;
}

const char* const kFixtures[] = {
    nullptr,  // no VOK.INI yet
    "[VOK]\nSafeDelete=1\nK1=v0\n\n[RECOVER]\nK0=v1\nK2=v2\nK3=v0\n",
    // CRLF, comments, a repeated key, a repeated section and no final line break.
    "; kept\r\n[VOK]\r\nK1=v1\r\nK1=shadow\r\n\r\n[Extra]\r\nK4 = v2\r\n[vok]\r\nK5=inert\r\n[RECOVER]\r\nK6=v0",
};

class ProfileBatch : public ProfileHome {
 protected:
  void Lay(const char* fixture) {
    std::filesystem::remove_all(dir_);
    if (fixture != nullptr) WriteIni(fixture);
  }
  void UseHome(const std::string& config) { setenv("XDG_CONFIG_HOME", config.c_str(), 1); }
};

// The same writes, one by one in one home and inside one batch in another: after each write
// both answer every read alike, the batch's file is untouched until it closes, and then it holds
// the very bytes of the other, on a new inode.
TEST_F(ProfileBatch, OneRewriteGivesWhatTheWritesOneByOneGive) {
  const std::string plainConfig = root_ + "/plain";
  const std::string plainIni = plainConfig + "/vok/VOK.INI";
  std::mt19937 random(1222);
  for (const char* fixture : kFixtures) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(std::string(fixture ? fixture : "no file") + " / round " + std::to_string(round));
      const std::vector<Op> ops = MakeOps(random, 40);
      UseHome(plainConfig);
      std::filesystem::remove_all(plainConfig);
      if (fixture != nullptr) {
        std::filesystem::create_directories(plainConfig + "/vok");
        std::ofstream(plainIni, std::ios::binary) << fixture;
      }
      UseHome(config_);
      Lay(fixture);
      const bool existed = fixture != nullptr;
      const struct stat before = StatOf(ini_);

      ::ProfileBatch batch(kIni);
      ASSERT_TRUE(batch.Open());
      for (const Op& op : ops) {
        UseHome(plainConfig);
        const bool plainResult = Apply(op);
        const std::string plainValue = Read(op.section, op.key);
        const std::string plainList = Listing(op.section);
        UseHome(config_);
        EXPECT_EQ(Apply(op), plainResult);
        EXPECT_EQ(Read(op.section, op.key), plainValue);
        EXPECT_EQ(Listing(op.section), plainList);
      }
      const struct stat during = StatOf(ini_);
      EXPECT_EQ(profile_test::Exists(ini_), existed);
      EXPECT_EQ(during.st_ino, before.st_ino);
      EXPECT_EQ(during.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      EXPECT_EQ(IniText(), fixture ? fixture : "");
      ASSERT_TRUE(batch.End());

      const std::string expected = ReadBytes(plainIni);
      EXPECT_EQ(IniText(), expected);
      if (expected != (fixture ? fixture : "")) {
        EXPECT_NE(StatOf(ini_).st_ino, before.st_ino) << "a changed file is a new one, put in by rename";
      }
      EXPECT_TRUE(Leftovers().empty());
      // What the batch leaves in memory reads as the file does.
      for (const Op& op : ops) {
        UseHome(plainConfig);
        const std::string plainValue = Read(op.section, op.key);
        UseHome(config_);
        EXPECT_EQ(Read(op.section, op.key), plainValue);
      }
    }
  }
}

// New values for keys already there, set inside a batch, land in the very lines the same writes
// one by one rewrite: the first of a repeated key, whatever spelling the write uses, in a file
// of mixed line ends that begins with a byte order mark. The writes after them in the batch, of
// every kind, and the reads between, go as they would one by one.
TEST_F(ProfileBatch, ValuesSetInABatchLandInTheLinesTheWritesOneByOneChange) {
  const std::string plainConfig = root_ + "/plain";
  const std::string plainIni = plainConfig + "/vok/VOK.INI";
  const char* const fixtures[] = {
      "\xEF\xBB\xBF[VOK]\r\nSafeDelete=1\r\nK1 = v1 \r\nk1=shadow\r\n\r\n[RECOVER]\rA.TXT=/a/\rB.TXT=/b/\r"
      "a.txt=/shadow/\r[vok]\nK1=inert\n[Extra]\nK2=v2",
      "[RECOVER]\nA.TXT=/a/\nA.TXT=/again/\n; note\nB.TXT=/b/\n\n[VOK]\nSafeDelete=0\nK1=v1\nK1=shadow\n[Extra]\nK2=v2\n",
  };
  const std::vector<Op> ops = {
      {"VOK", "k1", "x=y;[z] \"q\" \xC3\xA9 "},  // another spelling of a repeated key
      {"recover", "a.txt", "/new dir/"},
      {"RECOVER", "A.TXT", "/newer/"},  // the same key again
      {"Extra", "K2", "=v2="},
      {"RECOVER", "B.TXT", std::nullopt},
      {"NEWSECTION", "K", "appended"},  // at the end of the text the sets have left
      {"VOK", "SafeDelete", ""},
      {"VOK", "NEW", "1"},
      {"RECOVER", "C.TXT", "/c/"},
      {"vok", "K1", "last"},
  };
  const char* const kSections[] = {"VOK", "RECOVER", "Extra", "NEWSECTION"};
  auto everything = [&] {
    std::string seen;
    for (const char* section : kSections) {
      for (const ProfileEntry& entry : GetProfileSectionEntries(section, kIni)) {
        seen += std::string(section) + ": " + entry.key + "=" + entry.value + "\n";
      }
    }
    return seen;
  };
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    UseHome(plainConfig);
    std::filesystem::remove_all(plainConfig);
    std::filesystem::create_directories(plainConfig + "/vok");
    std::ofstream(plainIni, std::ios::binary) << fixture;
    UseHome(config_);
    Lay(fixture);
    ::ProfileBatch batch(kIni);
    ASSERT_TRUE(batch.Open());
    for (const Op& op : ops) {
      SCOPED_TRACE(op.section + " " + op.key);
      UseHome(plainConfig);
      ASSERT_TRUE(Apply(op));
      const std::string plainSeen = everything();
      UseHome(config_);
      ASSERT_TRUE(Apply(op));
      EXPECT_EQ(everything(), plainSeen);
    }
    ASSERT_TRUE(batch.End());
    const std::string expected = ReadBytes(plainIni);
    EXPECT_EQ(IniText(), expected);
    UseHome(plainConfig);
    const std::string plainSeen = everything();
    UseHome(config_);
    EXPECT_EQ(everything(), plainSeen) << "what the batch leaves in memory reads as the file does";
  }
}

TEST_F(ProfileBatch, ABatchThatChangesNothingWritesNothing) {
  struct Case {
    const char* what;
    std::vector<Op> ops;
  };
  const std::string fixture = "[VOK]\nA=1\n[RECOVER]\nF.TXT=/srv/\n";
  const Case cases[] = {
      {"no writes", {}},
      {"values already there, keys already gone",
       {{"VOK", "A", "1"}, {"RECOVER", "GONE.TXT", std::nullopt}, {"NOSECTION", "K", std::nullopt}}},
      {"a change and its undoing", {{"VOK", "A", "2"}, {"VOK", "A", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(fixture);
    const struct stat before = StatOf(ini_);
    ::ProfileBatch batch(kIni);
    ASSERT_TRUE(batch.Open());
    for (const Op& op : c.ops) EXPECT_TRUE(Apply(op));
    EXPECT_TRUE(batch.End());
    const struct stat after = StatOf(ini_);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(IniText(), fixture);
    EXPECT_EQ(Read("VOK", "A"), "1");
  }
  // A batch on a missing file that writes nothing makes no file.
  std::filesystem::remove(ini_);
  ::ProfileBatch batch(kIni);
  ASSERT_TRUE(batch.Open());
  EXPECT_EQ(Read("VOK", "A"), "<none>");
  EXPECT_TRUE(batch.End());
  EXPECT_FALSE(profile_test::Exists(ini_));
}

TEST_F(ProfileBatch, OnlyOneBatchIsOpenAndOnlyOnABareName) {
  WriteIni("[VOK]\nA=1\n");
  EXPECT_FALSE(::ProfileBatch("../VOK.INI").Open());
  ::ProfileBatch none(nullptr);
  EXPECT_FALSE(none.Open());
  EXPECT_TRUE(none.End()) << "no batch open: nothing to do";

  const struct stat before = StatOf(ini_);
  ::ProfileBatch batch(kIni);
  ASSERT_TRUE(batch.Open());
  EXPECT_FALSE(::ProfileBatch(kIni).Open());
  EXPECT_TRUE(WritePrivateProfileString("VOK", "A", "2", kIni));
  EXPECT_EQ(StatOf(ini_).st_ino, before.st_ino) << "the write joined the batch already open";
  EXPECT_TRUE(batch.End());
  EXPECT_EQ(IniText(), "[VOK]\nA=2\n");
  EXPECT_TRUE(batch.End());
  // After the batch, writes go to the file at once again.
  EXPECT_TRUE(WritePrivateProfileString("VOK", "A", "3", kIni));
  EXPECT_EQ(IniText(), "[VOK]\nA=3\n");
}

// Another process that writes while a batch is open waits for it, and neither loses the other's
// change: the batch's read, change and write are one whole operation.
TEST_F(ProfileBatch, AnotherWriterWaitsForTheBatchToClose) {
  WriteIni("[VOK]\nA=1\n[RECOVER]\nOLD.TXT=/srv/\n");
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  // Forked before the batch opens, so the child shares neither the batch nor its lock.
  pid_t child = fork();
  if (child == 0) {
    char start;
    if (read(go[0], &start, 1) != 1) _exit(3);
    bool ok = WritePrivateProfileString("RECOVER", "DROPPED.TXT", "/home/u/", kIni);
    if (write(done[1], "x", 1) != 1) _exit(4);
    _exit(ok ? 0 : 1);
  }
  close(go[0]);
  close(done[1]);
  ::ProfileBatch batch(kIni);
  ASSERT_TRUE(batch.Open());
  EXPECT_TRUE(WritePrivateProfileString("RECOVER", "OLD.TXT", nullptr, kIni));
  EXPECT_TRUE(WritePrivateProfileString("VOK", "A", "2", kIni));
  ASSERT_EQ(write(go[1], "x", 1), 1);
  usleep(300 * 1000);
  char mark;
  // The child cannot have finished: its write needs the lock the batch holds.
  ASSERT_EQ(fcntl(done[0], F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(read(done[0], &mark, 1), -1) << "the other writer went ahead while the batch was open";
  EXPECT_TRUE(batch.End());
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(IniText(), "[VOK]\nA=2\n[RECOVER]\nDROPPED.TXT=/home/u/\n");
  EXPECT_EQ(Read("RECOVER", "DROPPED.TXT"), "/home/u/");
  close(go[1]);
  close(done[0]);
}

TEST_F(ProfileBatch, KilledInsideABatchLeavesTheOldFile) {
  std::string fixture = "[VOK]\nSafeDelete=1\n[RECOVER]\n";
  for (int i = 0; i < 200; ++i) fixture += "FILE" + std::to_string(i) + ".TXT=/home/u/\n";
  WriteIni(fixture);
  int inside[2];
  ASSERT_EQ(pipe(inside), 0);
  pid_t child = fork();
  if (child == 0) {
    ::ProfileBatch batch(kIni);
    if (!batch.Open()) _exit(1);
    for (int i = 0; i < 200; ++i) WritePrivateProfileString("RECOVER", ("FILE" + std::to_string(i) + ".TXT").c_str(), nullptr, kIni);
    WritePrivateProfileString("VOK", "SafeDelete", "0", kIni);
    WritePrivateProfileString("NEW", "K", "1", kIni);
    if (write(inside[1], "x", 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  close(inside[1]);
  char mark;
  ASSERT_EQ(read(inside[0], &mark, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  close(inside[0]);
  EXPECT_EQ(IniText(), fixture);
  EXPECT_TRUE(Leftovers().empty());
  // The lock went with the process.
  EXPECT_TRUE(WritePrivateProfileString("VOK", "SafeDelete", "0", kIni));
  EXPECT_EQ(GetPrivateProfileInt("VOK", "SafeDelete", 1, kIni), 0);
}

// Killed at any moment in a run of batches, the file holds what some whole number of them made.
TEST_F(ProfileBatch, KilledAnywhereLeavesAWholeNumberOfBatches) {
  const std::string fixture = "[VOK]\nSafeDelete=1\n[RECOVER]\nK1=v0\nK2=v1\n[Extra]\nK3=v2\n";
  const std::string plainConfig = root_ + "/plain";
  std::mt19937 random(20261222);
  int killedMidway = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::vector<Op>> batches;
    for (int i = 0; i < 30; ++i) batches.push_back(MakeOps(random, 1 + random() % 12));
    WriteIni(fixture);
    const unsigned delayMicroseconds = random() % 20000;
    pid_t child = fork();
    if (child == 0) {
      for (const std::vector<Op>& ops : batches) {
        ::ProfileBatch batch(kIni);
        for (const Op& op : ops) Apply(op);
        batch.End();
      }
      _exit(0);
    }
    usleep(delayMicroseconds);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++killedMidway;
    const std::string found = IniText();

    // The states after 0, 1, 2, ... whole batches, made one write at a time in a home of its own.
    UseHome(plainConfig);
    std::filesystem::remove_all(plainConfig);
    std::filesystem::create_directories(plainConfig + "/vok");
    std::ofstream(plainConfig + "/vok/VOK.INI", std::ios::binary) << fixture;
    bool matched = found == fixture;
    for (std::size_t done = 0; !matched && done < batches.size(); ++done) {
      for (const Op& op : batches[done]) Apply(op);
      matched = ReadBytes(plainConfig + "/vok/VOK.INI") == found;
    }
    UseHome(config_);
    ASSERT_TRUE(matched) << "the file holds no state between batches:\n" << found;
    std::filesystem::remove(dir_ + "VOK.INI.new");  // a rewrite cut short leaves only this
  }
  EXPECT_GT(killedMidway, 20) << "most runs must have been stopped part way";
}

// A batch on a file that cannot be written fails as the writes one by one would, and the file
// keeps its content; reads after it see the file, not the batch's lost changes.
TEST_F(ProfileBatch, AnUnwritableFileOrDirectoryKeepsTheOldContent) {
  if (test_powers::RootWithoutPowersOverOthers()) GTEST_SKIP() << test_powers::kNoPowersOverOthers;
  static const std::string kBefore = "[VOK]\nA=1\n[RECOVER]\nF.TXT=/srv/\n";
  struct Case {
    const char* what;
    mode_t fileMode;
    mode_t dirMode;
    bool (*body)();
  };
  // Read-only file: no batch opens, each write is refused at once.
  auto readOnlyFile = [] {
    ::ProfileBatch batch(kIni);
    return !batch.Open() && !WritePrivateProfileString("RECOVER", "F.TXT", nullptr, kIni) && batch.End();
  };
  // Read-only directory: the new file cannot be made, which the end of the batch reports.
  auto readOnlyDirectory = [] {
    ::ProfileBatch batch(kIni);
    return batch.Open() && WritePrivateProfileString("RECOVER", "F.TXT", nullptr, kIni) &&
           WritePrivateProfileString("VOK", "A", "2", kIni) && !batch.End() && Read("VOK", "A") == "1" &&
           Read("RECOVER", "F.TXT") == "/srv/";
  };
  const Case cases[] = {
      {"read-only file", 0400, 0700, readOnlyFile},
      {"read-only directory", 0600, 0500, readOnlyDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(kBefore);
    close(open((dir_ + "VOK.INI.lock").c_str(), O_WRONLY | O_CREAT, 0600));
    chmod(ini_.c_str(), c.fileMode);
    chmod(dir_.c_str(), c.dirMode);
    EXPECT_TRUE(RunUnprivileged(root_, c.body)) << "each step succeeds or fails as it should";
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(IniText(), kBefore);
    EXPECT_TRUE(Leftovers().empty());
  }
}

// Removing keys in memory and dropping the removed lines gives the parse that the file's new
// text gives, and the text that deleting the same keys one rewrite at a time gives.
TEST_F(ProfileBatch, RemovedLinesCompactToAFreshParse) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> removals;  // section, key
  };
  const Case cases[] = {
      {"[A]\nK1=1\nK2=2\nK3=3\n[B]\nK1=b\n", {{"A", "K2"}, {"a", "k1"}, {"B", "K1"}}},
      {"[A]\r\nK1=1\r\n; note\r\nK1=again\r\nK2=2\r\n\r\n[B]\rX=1\r[a]\nK2=inert\nK3", {{"A", "K1"}, {"A", "K2"}}},
      {"top=1\n[A]\nK1=1\n[B]\n[C]\nK1=1\nK2 = 2 ", {{"C", "K2"}, {"A", "K1"}, {"C", "missing"}, {"Z", "K1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IniDocument doc = ParseIni(c.text);
    IniDocument oneByOne = ParseIni(c.text);
    for (const auto& [section, key] : c.removals) {
      const bool there = FindIniEntry(doc, section, key) != nullptr;
      EXPECT_EQ(RemoveIniEntry(doc, section, key), there);
      EXPECT_EQ(FindIniEntry(doc, section, key), nullptr);
      IniEdit edit = PlanIniDelete(oneByOne, section, key);
      if (edit.kind == IniEditKind::Rewrite) oneByOne = ParseIni(edit.text);
    }
    CompactIni(doc);
    EXPECT_EQ(doc.removedLines, 0u);
    EXPECT_EQ(doc.text, oneByOne.text);
    const IniDocument fresh = ParseIni(doc.text);
    ASSERT_EQ(doc.sections.size(), fresh.sections.size());
    for (std::size_t i = 0; i < doc.sections.size(); ++i) {
      const IniSection& x = doc.sections[i];
      const IniSection& y = fresh.sections[i];
      EXPECT_EQ(x.bodyBegin, y.bodyBegin);
      EXPECT_EQ(x.bodyEnd, y.bodyEnd);
      EXPECT_EQ(x.counts, y.counts);
      const IniSectionLines& xLines = IniLinesOf(doc, x);
      const IniSectionLines& yLines = IniLinesOf(fresh, y);
      ASSERT_EQ(xLines.lines.size(), yLines.lines.size());
      for (std::size_t j = 0; j < xLines.lines.size(); ++j) {
        const IniLine& a = xLines.lines[j];
        const IniLine& b = yLines.lines[j];
        EXPECT_TRUE(a.begin == b.begin && a.length == b.length && a.kind == b.kind && a.nameBegin == b.nameBegin &&
                    a.nameLength == b.nameLength && a.valueBegin == b.valueBegin && a.valueLength == b.valueLength &&
                    !a.removed)
            << "section " << i << " line " << j;
      }
      EXPECT_EQ(xLines.keyLines, yLines.keyLines);
      EXPECT_EQ(xLines.keyIndex.Size(), yLines.keyIndex.Size());
      if (!y.counts) continue;
      const std::string_view section = IniLineName(fresh, y.header);
      for (std::size_t line : yLines.keyLines) {
        const std::string_view key = IniLineName(fresh, yLines.lines[line]);
        EXPECT_EQ(FindIniEntry(doc, section, key), &xLines.lines[line]);
      }
    }
  }
}

// A big section is scanned for the few keys a run looks up, deletes or adds, not taken apart:
// what the service reads and writes is what a parse of the whole section reads and writes,
// with LF or CRLF, the section last in the file or not.
TEST_F(ProfileBatch, ABigSectionReadForAFewKeysWritesWhatTheWholeParseWrites) {
  for (const bool last : {true, false}) {
    for (const char* eol : {"\n", "\r\n"}) {
      SCOPED_TRACE(std::string(last ? "last" : "not last") + (eol[0] == '\r' ? ", CRLF" : ", LF"));
      std::string text = std::string("[VOK]") + eol + "A=1" + eol + "[RECOVER]" + eol;
      for (int i = 0; i < 4000; ++i) text += "Key" + std::to_string(i) + " = /dir/" + std::to_string(i) + "/" + eol;
      text += std::string("; a note") + eol + "key7=dup" + eol;
      if (!last) text += std::string("[Tail]") + eol + "T=1" + eol;
      ASSERT_GT(text.size(), kIniScanFrom);
      WriteIni(text);
      // The same changes on a parse that takes every section apart at once.
      IniDocument whole = ParseIni(text);
      whole.scanFrom = static_cast<std::size_t>(-1);

      EXPECT_EQ(Read("RECOVER", "key5"), "/dir/5/");
      EXPECT_EQ(Read("recover", "KEY7"), "/dir/7/");  // the first of a key counts
      EXPECT_EQ(Read("RECOVER", "Key4000"), "<none>");
      const std::vector<std::string> gone = {"KEY7", "Key9", "missing"};
      ASSERT_TRUE(DeleteProfileKeys("RECOVER", gone, kIni));
      RemoveIniEntries(whole, "RECOVER", {"KEY7", "Key9", "missing"});
      CompactIni(whole);
      EXPECT_EQ(IniText(), whole.text);
      EXPECT_EQ(Read("RECOVER", "key7"), "<none>");  // its later duplicate went with it

      ASSERT_TRUE(WritePrivateProfileString("RECOVER", "New", "/n/", kIni));
      const IniEdit added = PlanIniSet(whole, "RECOVER", "New", "/n/");
      ASSERT_EQ(added.kind, last ? IniEditKind::Append : IniEditKind::Rewrite);
      const std::string afterAdd = last ? whole.text + added.text : added.text;
      EXPECT_EQ(IniText(), afterAdd);
      ASSERT_TRUE(WritePrivateProfileString("RECOVER", "key5", "/five/", kIni));
      const IniEdit changed = PlanIniSet(ParseIni(afterAdd), "RECOVER", "key5", "/five/");
      EXPECT_EQ(IniText(), changed.text);
      EXPECT_EQ(Read("RECOVER", "new"), "/n/");
      EXPECT_EQ(Read("RECOVER", "Key5"), "/five/");
      const IniDocument fresh = ParseIni(changed.text);
      std::string keys;
      for (std::size_t line : IniLinesOf(fresh, *FindIniSection(fresh, "RECOVER")).keyLines) {
        keys += std::string(IniLineName(fresh, IniLinesOf(fresh, *FindIniSection(fresh, "RECOVER")).lines[line])) + '\0';
      }
      EXPECT_EQ(Listing("RECOVER"), keys);
    }
  }
}

// A big section with keys removed in a random order, each in another spelling: every key still
// there is found at its line, none removed is, and the compacted document is a fresh parse.
TEST_F(ProfileBatch, ManyKeysRemovedInAnyOrderLeaveTheOthersFound) {
  constexpr int kKeys = 3000;
  std::string text = "[Other]\nKey1=elsewhere\n[Many]\n";
  for (int i = 0; i < kKeys; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  IniDocument doc = ParseIni(text);
  std::vector<int> order(kKeys);
  for (int i = 0; i < kKeys; ++i) order[i] = i;
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<bool> removed(kKeys, false);
  for (std::size_t step = 0; step < order.size() * 2 / 3; ++step) {
    const int i = order[step];
    ASSERT_TRUE(RemoveIniEntry(doc, "many", "KEY" + std::to_string(i)));
    removed[i] = true;
    if (step % 500 != 0) continue;
    for (int k = 0; k < kKeys; ++k) {
      const IniLine* entry = FindIniEntry(doc, "Many", "key" + std::to_string(k));
      ASSERT_EQ(entry == nullptr, removed[k]) << "key " << k << " after " << step << " removals";
      if (entry != nullptr) {
        EXPECT_EQ(IniLineValue(doc, *entry), std::to_string(k));
      }
    }
  }
  ASSERT_NE(FindIniEntry(doc, "Other", "key1"), nullptr);
  CompactIni(doc);
  const IniDocument fresh = ParseIni(doc.text);
  const IniSection* many = FindIniSection(doc, "Many");
  const IniSection* freshMany = FindIniSection(fresh, "Many");
  ASSERT_TRUE(many != nullptr && freshMany != nullptr);
  EXPECT_EQ(IniLinesOf(doc, *many).keyLines, IniLinesOf(fresh, *freshMany).keyLines);
  EXPECT_EQ(IniLinesOf(doc, *many).keyIndex.Size(), IniLinesOf(fresh, *freshMany).keyIndex.Size());
  for (int k = 0; k < kKeys; ++k) {
    const IniLine* entry = FindIniEntry(doc, "MANY", "Key" + std::to_string(k));
    ASSERT_EQ(entry == nullptr, removed[k]) << "key " << k << " after compacting";
    if (entry != nullptr) {
      EXPECT_EQ(entry - IniLinesOf(doc, *many).lines.data(),
                FindIniEntry(fresh, "Many", "Key" + std::to_string(k)) - IniLinesOf(fresh, *freshMany).lines.data());
    }
  }
}

}  // namespace
