// SPDX-License-Identifier: GPL-3.0-or-later
// The recover index and directory: display texts, lookups, the purge, hostile names, and what
// the directory search sees.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/paths.h"
#include "profile/profile.h"
#include "store/display_text.h"
#include "store/index_entries.h"
#include "store/recover_directory.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "store/store_command.h"
#include "store_fixture.h"
#include "tests/support/store_looks.h"
#include "tests/support/journal_items.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}
// ---- the listing of the recover directory --------------------------------------------------

struct ListCase {
  const char* label;
  const char* ini;  // VOK.INI as it lies on disk; nullptr for none
  std::vector<std::string> files;
  std::vector<std::string> expected;
};

const ListCase kListCases[] = {
    {"a file without an entry lies under the current-drive root", nullptr, {"REPORT.TXT"}, {"/REPORT.TXT"}},
    {"an entry with an empty value gives the bare name", "[RECOVER]\nREPORT.TXT=\n", {"REPORT.TXT"}, {"REPORT.TXT"}},
    {"an entry in lower case serves the upper-case name", "[RECOVER]\nreport.txt=/home/ann/docs/\n",
     {"REPORT.TXT"}, {"/home/ann/docs/REPORT.TXT"}},
    {"an entry without its file is not shown", "[RECOVER]\nGONE.TXT=/tmp/\nA.TXT=/srv/\n", {"A.TXT"},
     {"/srv/A.TXT"}},
    {"a value is kept as written, backslashes and all, with its missing \"/\"", "[RECOVER]\nREPORT.TXT=C:\\DOCS\\\n",
     {"REPORT.TXT"}, {"C:\\DOCS\\/REPORT.TXT"}},
    {"a value without its trailing \"/\" is a directory all the same", "[RECOVER]\na=/x/src/b\n", {"a"}, {"/x/src/b/a"}},
    {"a relative value lists as written", "[RECOVER]\nup.txt=../../\n", {"up.txt"}, {"../../up.txt"}},
    {"an entry of another spelling whose own file is there belongs to that file",
     "[RECOVER]\nREPORT.TXT=/two/\n", {"REPORT.TXT", "report.txt"}, {"/two/REPORT.TXT", "/report.txt"}},
    {"a hidden file is recoverable", "[RECOVER]\n.profile=/home/ann/\n", {".profile", "b"},
     {"/b", "/home/ann/.profile"}},
    {"an empty recover directory lists nothing", "[RECOVER]\nA.TXT=/srv/\n", {}, {}},
    {"only [RECOVER] is the index", "[VOK]\nA.TXT=/wrong/\n[RECOVER]\n", {"A.TXT"}, {"/A.TXT"}},
};

// A recover directory and VOK.INI as the case has them, and nothing else.
class ListCaseTest : public StoreTest {
 protected:
  void StartCase(const ListCase& c) {
    RemoveTree(home_ + "/config/vok");
    RemoveTree(recoverDir_);
    ASSERT_EQ(mkdir(recoverDir_.c_str(), 0700), 0);
    if (c.ini != nullptr) WriteIni(c.ini);
    for (const std::string& name : c.files) PutRecoverable(name);
  }
};

TEST_F(ListCaseTest, ListRecoverableEdgeCases) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(StartCase(c));
    EXPECT_EQ(Sorted(store_looks::ListedNow()), Sorted(c.expected));
    EXPECT_EQ(store_looks::CountedNow(), static_cast<int>(c.expected.size()));
  }
}

// Each file looked up by its name alone (as --recover looks up what it is given) gets the text
// the whole listing gives it; a name under which nothing recoverable lies gets none.
TEST_F(ListCaseTest, AnItemLookedUpByNameHasTheTextTheWholeListingGivesIt) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(StartCase(c));
    std::vector<std::string> asked = c.files;
    asked.insert(asked.end(), {"missing.txt", ".", "..", "", "a/b"});
    const RecoverableList named = RecoverableItemsNamed(RecoverDirectory{}, asked);
    EXPECT_EQ(Sorted(named.Texts()), Sorted(c.expected));
    for (const std::string& name : c.files) {
      const RecoverableList one = RecoverableItemsNamed(RecoverDirectory{}, {name});
      ASSERT_EQ(one.Size(), 1u) << name;
      EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), one.Text(0)), c.expected.end()) << one.Text(0);
    }
  }
}

// The window's order is that of the texts' bytes, whatever directories and folders share a
// beginning: a name that sorts before "/" beside a folder, one directory inside another, bytes
// above 0x7F.
TEST_F(FolderStoreTest, TheListInOrderIsTheOrderOfTheTextsBytes) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"b!", "/a/"}, {"b0", "/a/"}, {"c", "/a/b/"}, {"d", "/a/b/"}, {"\xff", "/a/"},
      {"z", "/a/b!/"}, {"a b", "/"}, {"ab", "/"}, {"a", "/a"}, {"loose", ""}, {"x", "/a/b0/"},
  };
  for (const auto& [name, origin] : files) {
    PutRecoverable(name);
    RecordOriginal(name, origin);
  }
  PutFolder("b", "/a/");
  PutFolder("bb", "/a/");
  PutFolder("b!x", "/a/b/");
  std::vector<std::string> expected = store_looks::ListedNow();
  ASSERT_EQ(expected.size(), files.size() + 3);
  std::sort(expected.begin(), expected.end());
  StoreCommand command;
  EXPECT_EQ(ListRecoverableInOrder(command), expected);
  EXPECT_EQ(RecoverableInOrder(RecoverDirectory{}).Texts(), expected);
}

TEST_F(StoreTest, LookupFollowsTheCurrentDriveRootAndTheEntry) {
  CurrentDriveRoot = "/mnt/elsewhere/";
  EXPECT_EQ(store_looks::OriginalOf("NONE.TXT"), "/mnt/elsewhere/");
  RecordOriginal("Report.txt", "/home/ann/");
  EXPECT_EQ(store_looks::OriginalOf("REPORT.TXT"), "/home/ann/");  // one key whatever the ASCII case
  RecordOriginal("REPORT.TXT", "/srv/");
  EXPECT_EQ(store_looks::OriginalOf("report.txt"), "/srv/");
  // The entry now carries the spelling last recorded, and only that one.
  EXPECT_EQ(ReadTextFile(IniPath()), "[RECOVER]\nREPORT.TXT=/srv/\n");
  ForgetOriginal("rEpOrT.TxT");
  EXPECT_EQ(store_looks::OriginalOf("Report.txt"), "/mnt/elsewhere/");
}

// A FIFO, a socket, links and a subdirectory with a file inside, beside two plain files.
TEST_F(StoreTest, DirectorySearchSeesEveryEntryButDirectories) {
  PutRecoverable("plain");
  PutRecoverable(".hidden");
  chmod((recoverDir_ + ".hidden").c_str(), 0444);
  ASSERT_EQ(mkfifo((recoverDir_ + "pipe").c_str(), 0600), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = recoverDir_ + "sock";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(symlink("plain", (recoverDir_ + "link").c_str()), 0);
  ASSERT_EQ(symlink(home_.c_str(), (recoverDir_ + "dirlink").c_str()), 0);
  ASSERT_EQ(mkdir((recoverDir_ + "sub").c_str(), 0700), 0);
  WriteTextFile(recoverDir_ + "sub/inner", "keep");
  WriteTextFile(home_ + "/outside", "keep");

  std::vector<std::string> expected = {"/plain", "/.hidden", "/pipe", "/sock", "/link", "/dirlink"};
  EXPECT_EQ(Sorted(store_looks::ListedNow()), Sorted(expected));
  EXPECT_EQ(store_looks::CountedNow(), 6);

  {
    StoreCommand command;
    EmptyListedFiles(command, ListRecoverable(command));
  }
  close(sock);
  EXPECT_EQ(store_looks::CountedNow(), 0);
  EXPECT_TRUE(PathExists(recoverDir_ + "sub/inner"));
  EXPECT_EQ(ReadTextFile(home_ + "/outside"), "keep");  // the link's target is not touched
  EXPECT_TRUE(PathExists(home_ + "/bin"));
}

TEST_F(StoreTest, ARecoverDirectoryThatCannotBeSearched) {
  const std::string plainFile = home_ + "/afile";
  WriteTextFile(plainFile, "data");
  const std::string fifo = home_ + "/afifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string kinds[] = {home_ + "/missing/", plainFile, plainFile + "/", fifo, fifo + "/", "", "@:\\"};
  for (const std::string& directory : kinds) {
    SCOPED_TRACE(directory);
    Settings.VOKDirectory = directory;
    EXPECT_TRUE(store_looks::ListedNow().empty());
    EXPECT_EQ(store_looks::CountedNow(), 0);
    StoreCommand command;
    EmptyListedFiles(command, {"/srv/afile", "/srv/afifo"});
  }
  EXPECT_EQ(ReadTextFile(plainFile), "data");
  EXPECT_TRUE(PathExists(fifo));
}

// Recover forgets its files' entries together at its end: every name whose file is gone loses
// its entry in one rewrite of VOK.INI, and a name under which a file lies again (a drop run put
// a new one there meanwhile) keeps the entry that run wrote.
TEST_F(StoreTest, ForgetRecoveredSparesAFileThatIsBackAndRewritesOnce) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) RecordOriginal(name, "/srv/");
  RecordOriginal("OTHER", "/elsewhere/");
  PutRecoverable("B.TXT");
  struct stat before {};
  ASSERT_EQ(stat(IniPath().c_str(), &before), 0);

  ForgetRecovered(RecoverDirectory{}, {"A.TXT", "B.TXT", "C.TXT"});

  EXPECT_EQ(store_looks::OriginalOf("A.TXT"), CurrentDriveRoot);
  EXPECT_EQ(store_looks::OriginalOf("B.TXT"), "/srv/");
  EXPECT_EQ(store_looks::OriginalOf("C.TXT"), CurrentDriveRoot);
  EXPECT_EQ(store_looks::OriginalOf("OTHER"), "/elsewhere/");
  struct stat after {};
  ASSERT_EQ(stat(IniPath().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "the entries were not forgotten by one rewrite";
  EXPECT_EQ(ReadTextFile(IniPath()), "[RECOVER]\nB.TXT=/srv/\nOTHER=/elsewhere/\n");
}

// A copy is VOK's own only when VOK's journal lists it: listed ones are never listed as
// recoverable, and those whose run is gone are removed. A user's file that merely has such a
// name, or also carries the mark VOK once gave its copies, is an ordinary recoverable file.
TEST_F(StoreTest, OnlyJournalledPartialCopiesAreSetAsideAndStaleOnesGo) {
  const std::string dead = ".vok-partial-A.TXT-1";
  const std::string live = ".vok-partial-B.TXT-2";
  const std::string users = ".vok-partial-notes-999999";
  const std::string forged = ".vok-partial-C.TXT-3";
  auto put = [this](const std::string& path) { PutRecoverable(path.substr(recoverDir_.size())); };
  JournalEntry running;
  ASSERT_TRUE(journal_items::PutHidden(recoverDir_, dead, put));
  ASSERT_TRUE(journal_items::PutHidden(recoverDir_, live, put, &running));
  PutRecoverable(users);
  PutRecoverable(forged);
  const std::string pid = "1";
  setxattr((recoverDir_ + forged).c_str(), "user.vok.partial", pid.data(), pid.size(), 0);
  RecordOriginal(users, "/home/ann/");

  EXPECT_EQ(store_looks::ListedNow(), (std::vector<std::string>{"/home/ann/" + users, "/" + forged}));
  EXPECT_FALSE(PathExists(recoverDir_ + dead));
  EXPECT_TRUE(PathExists(recoverDir_ + live));
  EXPECT_EQ(store_looks::CountedNow(), 2);
  EXPECT_TRUE(PathExists(recoverDir_ + users));
  EXPECT_TRUE(PathExists(recoverDir_ + forged));
  EXPECT_EQ(store_looks::OriginalOf(users), "/home/ann/");
  // Once its run ends the live one is stale too, and goes with the next look.
  running = JournalEntry();
  EXPECT_EQ(store_looks::CountedNow(), 2);
  EXPECT_FALSE(PathExists(recoverDir_ + live));
}

// ---- folders ---------------------------------------------------------------------------------

// Recoverable folders are those with an entry of their own spelling; VOK's hidden folders (those
// its journal lists) of killed runs go, one of a run still going on stays, and both stay out of
// sight. A folder named and marked as VOK's used to mark them, which anyone may do, is the
// user's and stays.
TEST_F(FolderStoreTest, OnlyFoldersWithTheirOwnEntryAreListedCountedAndKept) {
  PutFolder("photos", "/home/ann/");
  PutFolder("plain", "");
  PutFolder("Other", "");
  RecordOriginal("OTHER", "/home/bob/");  // another spelling: not this folder's entry
  PutRecoverable("notes.txt");
  const std::string dead = ".vok-partial-photos-1";
  const std::string live = ".vok-partial-docs-2";
  // Made, not yet identified in the journal, when its run was killed: empty. One that holds
  // anything is not known to be VOK's.
  const std::string unidentified = ".vok-partial-music-3";
  const std::string users = ".vok-partial-letters-4";
  JournalEntry running;
  ASSERT_TRUE(PutHiddenFolder(dead));
  ASSERT_TRUE(PutHiddenFolder(live, &running));
  ASSERT_TRUE(journal_items::PutHidden(recoverDir_, unidentified, [](const std::string& path) {
    mkdir(path.c_str(), 0700);
  }));
  PutFolder(users, "/home/cy/");
  const std::string pid = "1";
  setxattr((recoverDir_ + users).c_str(), "user.vok.partial", pid.data(), pid.size(), 0);

  EXPECT_EQ(Sorted(store_looks::ListedNow()),
            (std::vector<std::string>{"/home/ann/photos/", "/home/cy/" + users + "/", "/notes.txt"}));
  EXPECT_EQ(store_looks::CountedNow(), 3);
  EXPECT_FALSE(PathExists(recoverDir_ + dead));
  EXPECT_FALSE(PathExists(recoverDir_ + unidentified));
  EXPECT_TRUE(PathExists(recoverDir_ + users + "/a.txt"));
  EXPECT_TRUE(PathExists(recoverDir_ + live + "/sub/b.bin"));
  EXPECT_TRUE(PathExists(recoverDir_ + "plain/a.txt"));

  // By name, as a command that gave them a new place asks: each folder with its "/".
  EXPECT_EQ(DisplayTextsOf(RecoverDirectory{}, std::vector<std::string>{"photos", "notes.txt", "plain"}),
            (std::vector<std::string>{"/home/ann/photos/", "/notes.txt", ""}));

  PurgeIndex(RecoverDirectory{});
  EXPECT_EQ(store_looks::OriginalOf("photos"), "/home/ann/");
  EXPECT_EQ(store_looks::OriginalOf("OTHER"), "/");
}

// ---- PurgeIndex --------------------------------------------------------------------------------

// Every entry whose file is gone goes, in one rewrite; an entry of a recoverable file stays,
// whatever spelling the file has.
TEST_F(StoreTest, PurgeIndexKeepsTheEntriesOfRecoverableFiles) {
  std::string ini = "[VOK]\nSafeDelete=1\n[RECOVER]\n";
  for (int i = 0; i < 100; ++i) ini += "GONE" + std::to_string(i) + "=/srv/\n";
  ini += "KEPT.TXT=/home/ann/\nOther.Txt=/home/bob/\n";
  WriteIni(ini);
  PutRecoverable("KEPT.TXT");
  PutRecoverable("Other.Txt");
  struct stat before {};
  ASSERT_EQ(stat(IniPath().c_str(), &before), 0);
  PurgeIndex(RecoverDirectory{});
  EXPECT_EQ(ReadTextFile(IniPath()), "[VOK]\nSafeDelete=1\n[RECOVER]\nKEPT.TXT=/home/ann/\nOther.Txt=/home/bob/\n");
  struct stat after {};
  ASSERT_EQ(stat(IniPath().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  // Nothing left to purge: nothing is written at all.
  PurgeIndex(RecoverDirectory{});
  struct stat again {};
  ASSERT_EQ(stat(IniPath().c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, after.st_ino);
}

// A VOK.INI that cannot be written leaves the purge with nothing done, and it ends.
TEST_F(StoreTest, PurgeIndexEndsOnAReadOnlyIndex) {
  for (int i = 0; i < 60; ++i) RecordOriginal("NAME" + std::to_string(i), "/srv/");
  ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
  PurgeIndex(RecoverDirectory{});
  chmod(IniPath().c_str(), 0644);
  EXPECT_EQ(store_looks::OriginalOf("NAME0"), "/srv/");
}

// ---- names the profile format cannot hold as they are --------------------------------------

struct HostileCase {
  const char* label;
  std::string name;
  std::string directory;
};

const HostileCase kHostileCases[] = {
    {"an equals sign", "a=b", "/home/ann/docs/"},
    {"a line feed inside", "two\nlines", "/home/ann/"},
    {"a carriage return inside", "cr\rname", "/home/ann/"},
    {"a leading square bracket", "[VOK]", "/srv/"},
    {"a leading semicolon", ";comment", "/srv/"},
    {"a leading blank", " lead", "/srv/"},
    {"a trailing blank", "trail ", "/srv/"},
    {"a leading tab and a trailing tab", "\ttabs\t", "/srv/"},
    {"a percent escape that must stay text", "%41", "/srv/"},
    {"a name of 255 bytes", std::string(255, 'n'), "/srv/"},
    {"a name of 255 bytes that all need escapes", std::string(255, '='), "/srv/"},
    {"bytes that are not UTF-8", "\xff\xfe\x80name\xc3", "/srv/\xe9t\xe9/"},
    {"a backslash", "back\\slash", "/srv/C:\\DOCS\\"},
    {"a directory with hostile text", "plain.txt", " /odd=dir;[x]%20 /\nnext/"},
    {"a directory with blanks at its end", "end.txt", "/srv/end \t"},
    {"an empty directory", "bare.txt", ""},
};

TEST_F(StoreTest, HostileNamesRoundTripAndLeaveTheFileReadable) {
  const std::string vokSection = "[VOK]\nSafeDelete=0\nWarnDelete=0\nX=33\nVOKDirectory=" + recoverDir_ + "\n";
  WriteIni(vokSection + "[RECOVER]\nREPORT.TXT=/home/ann/\n");
  std::vector<std::string> expected = {"/home/ann/REPORT.TXT"};
  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.label);
    PutRecoverable(c.name);
    ASSERT_TRUE(PathExists(recoverDir_ + c.name));
    RecordOriginal(c.name, c.directory);
    EXPECT_EQ(store_looks::OriginalOf(c.name), WithTrailingSlash(c.directory));
    expected.push_back(MakeDisplayText(WithTrailingSlash(c.directory), c.name));
  }
  PutRecoverable("REPORT.TXT");

  std::vector<std::string> listed = store_looks::ListedNow();
  EXPECT_EQ(Sorted(listed), Sorted(expected));
  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.label);
    DisplayParts parts = SplitDisplayText(MakeDisplayText(WithTrailingSlash(c.directory), c.name));
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.directory, WithTrailingSlash(c.directory));
  }

  // The file still parses: [VOK] reads as before, [RECOVER] holds one key per name, and an
  // ordinary entry is written exactly as it reads.
  const std::string text = ReadTextFile(IniPath());
  EXPECT_EQ(text.substr(0, vokSection.size()), vokSection);
  EXPECT_NE(text.find("\nREPORT.TXT=/home/ann/\n"), std::string::npos);
  EXPECT_EQ(GetPrivateProfileInt("VOK", "X", 10, "VOK.INI"), 33);
  char vokKeys[256];
  int vokLength = GetPrivateProfileString("VOK", nullptr, "", vokKeys, sizeof vokKeys, "VOK.INI");
  EXPECT_EQ(std::string(vokKeys, static_cast<std::size_t>(vokLength)),
            std::string("SafeDelete\0WarnDelete\0X\0VOKDirectory\0", 37));
  std::vector<char> keys(64 * 1024);
  int length = GetPrivateProfileString("RECOVER", nullptr, "", keys.data(), static_cast<int>(keys.size()), "VOK.INI");
  EXPECT_EQ(std::count(keys.begin(), keys.begin() + length, '\0'), static_cast<long>(std::size(kHostileCases)) + 1);

  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.label);
    ForgetOriginal(c.name);
    EXPECT_EQ(store_looks::OriginalOf(c.name), "/");
  }
  EXPECT_EQ(store_looks::OriginalOf("REPORT.TXT"), "/home/ann/");
  EXPECT_EQ(ReadTextFile(IniPath()), vokSection + "[RECOVER]\nREPORT.TXT=/home/ann/\n");
}

// ---- one recoverable name whatever its ASCII case ------------------------------------------

// The name under which the item a drop under key would replace lies, found without a scan.
std::string RecoverableNameFor(const std::string& key) {
  const RecoverDirectory directory;
  return RecoverableItemFor(directory, key, EntryFactsAt(directory.Handle(), key)).name;
}

TEST_F(StoreTest, RecoverableNameForFindsEverySpelling) {
  PutRecoverable("REPORT.TXT", "old");
  RecordOriginal("REPORT.TXT", "/old/");
  PutRecoverable("exact.txt");
  RecordOriginal("GONE.TXT", "/old/");
  ASSERT_EQ(mkdir((recoverDir_ + "SUBDIR").c_str(), 0700), 0);
  RecordOriginal("subdir", "/old/");

  EXPECT_EQ(RecoverableNameFor("exact.txt"), "exact.txt");
  EXPECT_EQ(RecoverableNameFor("REPORT.TXT"), "REPORT.TXT");
  EXPECT_EQ(RecoverableNameFor("Report.txt"), "REPORT.TXT");
  EXPECT_EQ(RecoverableNameFor("gone.txt"), "");
  EXPECT_EQ(RecoverableNameFor("SUBDIR"), "");
  EXPECT_EQ(RecoverableNameFor("new.txt"), "");
}

}  // namespace
