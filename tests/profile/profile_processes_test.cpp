// SPDX-License-Identifier: GPL-3.0-or-later
// Several processes on one VOK.INI: concurrent writers lose nothing, and a writer killed at
// any moment leaves the file as it was before the write under way or after it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "profile/ini_document.h"
#include "tests/profile/ini_names.h"
#include "profile/profile.h"
#include "profile_home.h"

namespace {

using profile_test::ProfileHome;
using Entries = std::map<std::string, std::string>;  // "section\nkey", case-folded -> value

constexpr const char* kIni = "VOK.INI";

std::string EntryName(const std::string& section, const std::string& key) {
  return FoldIniName(section) + "\n" + FoldIniName(key);
}

// Every entry that counts, read from the file's bytes by a parse of its own.
Entries EntriesOnDisk(const std::string& path) {
  IniDocument doc = ParseIni(profile_test::ReadBytes(path));
  Entries entries;
  for (const IniSection& section : doc.sections) {
    if (!section.counts) continue;
    std::string name(IniLineName(doc, section.header));
    const IniSectionLines& parsed = IniLinesOf(doc, section);
    for (std::size_t line : parsed.keyLines) {
      entries[EntryName(name, std::string(IniLineName(doc, parsed.lines[line])))] =
          std::string(IniLineValue(doc, parsed.lines[line]));
    }
  }
  return entries;
}

class ProfileProcesses : public ProfileHome {};

TEST_F(ProfileProcesses, TwoWritersAtOnceLoseNothing) {
  WriteIni("[VOK]\nSafeDelete=1\n[RECOVER]\n");
  constexpr int kKeys = 300;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  // One writer appends to the last section, the other inserts into the first: both paths race.
  for (const char* section : {"RECOVER", "VOK"}) {
    pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      char start;
      if (read(go[0], &start, 1) != 0) _exit(3);
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        const std::string key = std::string(section) + std::to_string(i);
        ok = WritePrivateProfileString(section, key.c_str(), ("/" + key + "/").c_str(), kIni) && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);  // both start now
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write reported success";
  }
  const Entries entries = EntriesOnDisk(ini_);
  EXPECT_EQ(entries.size(), 2u * kKeys + 1);
  for (const char* section : {"RECOVER", "VOK"}) {
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = std::string(section) + std::to_string(i);
      auto found = entries.find(EntryName(section, key));
      ASSERT_NE(found, entries.end()) << key;
      EXPECT_EQ(found->second, "/" + key + "/");
    }
  }
  EXPECT_EQ(GetPrivateProfileInt("VOK", "SafeDelete", 0, kIni), 1);
  EXPECT_TRUE(Leftovers().empty());
}

struct Op {
  std::string section, key;
  std::optional<std::string> value;  // none: delete
};

void Apply(Entries& entries, const Op& op) {
  if (op.value) {
    entries[EntryName(op.section, op.key)] = *op.value;
  } else {
    entries.erase(EntryName(op.section, op.key));
  }
}

// A mix of the writes VOK makes: new keys appended at the end, values changed and keys added
// or removed in the middle (each a whole new file).
std::vector<Op> MakeOps(std::mt19937& random, int count, int baseKeys) {
  std::vector<Op> ops;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (random() % 5) {
      case 0:
      case 1: ops.push_back({"RECOVER", "F" + n + ".TXT", "/home/u/dir " + n + "/"}); break;
      case 2: ops.push_back({"VOK", "X", n}); break;
      case 3: ops.push_back({"VOK", "K" + n, "1"}); break;
      default: ops.push_back({"RECOVER", "BASE" + std::to_string(random() % baseKeys) + ".TXT", std::nullopt}); break;
    }
  }
  return ops;
}

TEST_F(ProfileProcesses, KilledWriterLeavesTheOldFileOrTheNew) {
  constexpr int kBaseKeys = 40;
  std::string fixture = "[VOK]\nSafeDelete=1\nX=10\n\n[RECOVER]\n";
  for (int i = 0; i < kBaseKeys; ++i) {
    fixture += "BASE" + std::to_string(i) + ".TXT=/home/u/base/" + std::to_string(i) + "/\n";
  }
  WriteIni(fixture);
  const Entries start = EntriesOnDisk(ini_);
  std::mt19937 random(20261222);
  int killedMidway = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteIni(fixture);
    const std::vector<Op> ops = MakeOps(random, 400, kBaseKeys);
    const unsigned delayMicroseconds = random() % 4000;
    pid_t child = fork();
    if (child == 0) {
      for (const Op& op : ops) {
        WritePrivateProfileString(op.section.c_str(), op.key.c_str(), op.value ? op.value->c_str() : nullptr, kIni);
      }
      _exit(0);
    }
    usleep(delayMicroseconds);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++killedMidway;

    // The file must hold the state after some whole number of the writes.
    const Entries found = EntriesOnDisk(ini_);
    Entries model = start;
    bool matched = model == found;
    for (std::size_t done = 0; !matched && done < ops.size(); ++done) {
      Apply(model, ops[done]);
      matched = model == found;
    }
    ASSERT_TRUE(matched) << "the file holds no state the writes passed through:\n" << profile_test::ReadBytes(ini_);
  }
  EXPECT_GT(killedMidway, 100) << "most writers must have been stopped part way";
  // A leftover of a killed rewrite does not stand in the way of the next one.
  EXPECT_TRUE(WritePrivateProfileString("VOK", "X", "after", kIni));
  EXPECT_EQ(EntriesOnDisk(ini_)[EntryName("VOK", "X")], "after");
}

}  // namespace
