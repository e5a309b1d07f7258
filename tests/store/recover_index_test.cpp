// The recover index and directory: display texts, lookups, the purge, hostile names, and what
// the directory search sees.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/profile.h"
#include "store/display_text.h"
#include "store/index_profile.h"
#include "store/recover_index.h"
#include "store_fixture.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// ---- display texts -------------------------------------------------------------------------

struct SplitCase {
  const char* text;
  const char* directory;
  const char* name;
};

const SplitCase kSplitCases[] = {
    {"/home/ann/docs/REPORT.TXT", "/home/ann/docs/", "REPORT.TXT"},
    {"/REPORT.TXT", "/", "REPORT.TXT"},
    {"REPORT.TXT", "", "REPORT.TXT"},                   // an entry with an empty value
    {"/home/ann/a\\b.txt", "/home/ann/", "a\\b.txt"},   // a backslash is part of the name
    {"C:\\DOCS\\REPORT.TXT", "", "C:\\DOCS\\REPORT.TXT"},  // no "/" at all: one name
    {"/odd dir/with\nbreak/x y", "/odd dir/with\nbreak/", "x y"},
    {"/home/ann/docsREPORT.TXT", "/home/ann/", "docsREPORT.TXT"},  // a directory without its "/"
};

TEST(DisplayText, SplitsAfterTheLastSlash) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.text);
    DisplayParts parts = SplitDisplayText(c.text);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(MakeDisplayText(parts.directory, parts.name), c.text);
  }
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
    {"a value is kept as written, backslashes and all", "[RECOVER]\nREPORT.TXT=C:\\DOCS\\\n", {"REPORT.TXT"},
     {"C:\\DOCS\\REPORT.TXT"}},
    {"a hidden file is recoverable", "[RECOVER]\n.profile=/home/ann/\n", {".profile", "b"},
     {"/b", "/home/ann/.profile"}},
    {"an empty recover directory lists nothing", "[RECOVER]\nA.TXT=/srv/\n", {}, {}},
    {"only [RECOVER] is the index", "[VOK]\nA.TXT=/wrong/\n[RECOVER]\n", {"A.TXT"}, {"/A.TXT"}},
};

TEST_F(StoreTest, ListRecoverableEdgeCases) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.label);
    RemoveTree(home_ + "/config/vok");
    RemoveTree(recoverDir_);
    ASSERT_EQ(mkdir(recoverDir_.c_str(), 0700), 0);
    if (c.ini != nullptr) WriteIni(c.ini);
    for (const std::string& name : c.files) PutRecoverable(name);
    EXPECT_EQ(Sorted(ListRecoverable()), Sorted(c.expected));
    EXPECT_EQ(CountRecoverable(), static_cast<int>(c.expected.size()));
  }
}

TEST_F(StoreTest, LookupFollowsTheCurrentDriveRootAndTheEntry) {
  CurrentDriveRoot = "/mnt/elsewhere/";
  EXPECT_EQ(LookupOriginal("NONE.TXT"), "/mnt/elsewhere/");
  RecordOriginal("Report.txt", "/home/ann/");
  EXPECT_EQ(LookupOriginal("REPORT.TXT"), "/home/ann/");  // one key whatever the ASCII case
  RecordOriginal("REPORT.TXT", "/srv/");
  EXPECT_EQ(LookupOriginal("report.txt"), "/srv/");
  ForgetOriginal("rEpOrT.TxT");
  EXPECT_EQ(LookupOriginal("Report.txt"), "/mnt/elsewhere/");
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
  EXPECT_EQ(Sorted(ListRecoverable()), Sorted(expected));
  EXPECT_EQ(CountRecoverable(), 6);

  EmptyRecoverDirectory();
  close(sock);
  EXPECT_EQ(CountRecoverable(), 0);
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
    EXPECT_TRUE(ListRecoverable().empty());
    EXPECT_EQ(CountRecoverable(), 0);
    EmptyRecoverDirectory();
  }
  EXPECT_EQ(ReadTextFile(plainFile), "data");
  EXPECT_TRUE(PathExists(fifo));
}

TEST_F(StoreTest, EmptyDeletesReadOnlyFilesAndLeavesTheIndex) {
  RecordOriginal("A.TXT", "/srv/");
  PutRecoverable("A.TXT");
  PutRecoverable("B.TXT");
  chmod((recoverDir_ + "A.TXT").c_str(), 0444);
  EmptyRecoverDirectory();
  EXPECT_FALSE(PathExists(recoverDir_ + "A.TXT"));
  EXPECT_FALSE(PathExists(recoverDir_ + "B.TXT"));
  EXPECT_EQ(LookupOriginal("A.TXT"), "/srv/");  // the index is PurgeIndex's to clear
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

  ForgetRecovered({"A.TXT", "B.TXT", "C.TXT"});

  EXPECT_EQ(LookupOriginal("A.TXT"), CurrentDriveRoot);
  EXPECT_EQ(LookupOriginal("B.TXT"), "/srv/");
  EXPECT_EQ(LookupOriginal("C.TXT"), CurrentDriveRoot);
  EXPECT_EQ(LookupOriginal("OTHER"), "/elsewhere/");
  struct stat after {};
  ASSERT_EQ(stat(IniPath().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "the entries were not forgotten by one rewrite";
  EXPECT_EQ(ReadTextFile(IniPath()), "[RECOVER]\nB.TXT=/srv/\nOTHER=/elsewhere/\n");
}

// Empty holds VOK.INI from its first delete to its last purge: a drop run that records a file
// while Empty works waits, so the entry it writes is not purged. The record is let go at the
// purge's first listing, after the files are deleted and before any entry is.
int releaseRecordPipe = -1;
int ListAndReleaseTheRecord(const char* section, const char* key, const char* defaultValue, char* buffer, int size,
                            const char* file) {
  if (releaseRecordPipe >= 0) {
    if (write(releaseRecordPipe, "g", 1) != 1) ADD_FAILURE() << "the recording run was not started";
    close(releaseRecordPipe);
    releaseRecordPipe = -1;
    usleep(200 * 1000);  // time enough for the record to be written, were VOK.INI not held
  }
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, file);
}

TEST_F(StoreTest, EmptyRecoverStoreMakesAConcurrentRecordWaitForThePurge) {
  for (const char* name : {"A", "B"}) {
    PutRecoverable(name);
    RecordOriginal(name, "/old/");
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char go;
    close(ready[1]);
    if (read(ready[0], &go, 1) != 1) _exit(2);
    RecordOriginal("LATE", "/new/");
    _exit(0);
  }
  close(ready[0]);
  releaseRecordPipe = ready[1];
  const IndexProfileCalls watched = {ListAndReleaseTheRecord, WritePrivateProfileString};
  SetIndexProfileCalls(&watched);
  EmptyRecoverStore();
  SetIndexProfileCalls(nullptr);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(LookupOriginal("LATE"), "/new/");
  EXPECT_EQ(LookupOriginal("A"), CurrentDriveRoot);
  EXPECT_EQ(CountRecoverable(), 0);
}

// A partial copy of a process that is gone, or one left untouched for an hour, is removed by
// the next listing; one that a live process is writing is left to it. None is ever listed.
TEST_F(StoreTest, PartialCopiesAreNeverListedAndStaleOnesGo) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = ".vok-partial-A.TXT-" + std::to_string(child);
  const std::string live = ".vok-partial-B.TXT-" + std::to_string(getppid());
  const std::string old = ".vok-partial-C.TXT-" + std::to_string(getppid());
  const std::string notOurs = ".vok-partial-D.TXT-12x";
  for (const std::string& name : {dead, live, old, notOurs}) PutRecoverable(name);
  struct utimbuf hourAgo {
    time(nullptr) - 3600, time(nullptr) - 3600
  };
  utime((recoverDir_ + old).c_str(), &hourAgo);

  EXPECT_EQ(ListRecoverable(), std::vector<std::string>{"/" + notOurs});
  EXPECT_FALSE(PathExists(recoverDir_ + dead));
  EXPECT_FALSE(PathExists(recoverDir_ + old));
  EXPECT_TRUE(PathExists(recoverDir_ + live));
  EXPECT_EQ(CountRecoverable(), 1);
  EmptyRecoverDirectory();
  EXPECT_TRUE(PathExists(recoverDir_ + live));
  EXPECT_FALSE(PathExists(recoverDir_ + notOurs));
}

// ---- PurgeIndex, watched through the profile calls it makes --------------------------------

struct ProfileEvent {
  bool listing;     // a listing of [RECOVER]'s keys, else a delete
  int result;       // a listing's result
  std::string key;  // a delete's key
};

std::vector<ProfileEvent>* recorded = nullptr;
bool refuseDeletes = false;

int RecordingGet(const char* section, const char* key, const char* fallback, char* buffer, int size,
                 const char* file) {
  int result = GetPrivateProfileString(section, key, fallback, buffer, size, file);
  if (key == nullptr && std::strcmp(section, "RECOVER") == 0) recorded->push_back({true, result, ""});
  return result;
}

bool RecordingWrite(const char* section, const char* key, const char* value, const char* file) {
  if (value == nullptr && std::strcmp(section, "RECOVER") == 0) recorded->push_back({false, 0, key});
  if (refuseDeletes && value == nullptr) return false;
  return WritePrivateProfileString(section, key, value, file);
}

const IndexProfileCalls kRecordingCalls = {RecordingGet, RecordingWrite};

class PurgeTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    recorded = &events_;
    refuseDeletes = false;
  }
  void TearDown() override {
    SetIndexProfileCalls(nullptr);
    recorded = nullptr;
    StoreTest::TearDown();
  }
  void Purge() {
    SetIndexProfileCalls(&kRecordingCalls);
    PurgeIndex();
    SetIndexProfileCalls(nullptr);
  }
  int RemainingKeys() {
    char buffer[4096];
    return GetPrivateProfileString("RECOVER", nullptr, "", buffer, sizeof buffer, "VOK.INI");
  }
  std::vector<ProfileEvent> events_;
};

TEST_F(PurgeTest, HundredTwelveCharacterNamesGoInThreePasses) {
  const std::string vokSection = "[VOK]\nSafeDelete=1\nVOKDirectory=" + recoverDir_ + "\n";
  std::string ini = vokSection + "[RECOVER]\n";
  std::set<std::string> names;
  for (int i = 1; i <= 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%04d.TXT", i);
    ASSERT_EQ(std::strlen(name), 12u);
    names.insert(name);
    ini += std::string(name) + "=/home/ann/\n";
  }
  WriteIni(ini);

  Purge();

  std::vector<int> listings;
  std::vector<int> deletedPerPass;
  std::set<std::string> deleted;
  for (const ProfileEvent& event : events_) {
    if (event.listing) {
      listings.push_back(event.result);
      deletedPerPass.push_back(0);
    } else if (names.count(event.key) != 0 && deleted.insert(event.key).second) {
      ASSERT_FALSE(deletedPerPass.empty());
      ++deletedPerPass.back();
    }
  }
  ASSERT_EQ(listings.size(), 4u);
  EXPECT_EQ(listings.back(), 0);
  EXPECT_EQ(deletedPerPass, (std::vector<int>{39, 39, 22, 0}));
  EXPECT_EQ(deleted, names);
  EXPECT_EQ(RemainingKeys(), 0);
  EXPECT_EQ(ReadTextFile(IniPath()).substr(0, vokSection.size()), vokSection);
}

TEST_F(PurgeTest, AnEmptyOrMissingSectionTakesOneListingAndNoWrite) {
  const char* const kInis[] = {nullptr, "[VOK]\nSafeDelete=0\n", "[VOK]\nSafeDelete=0\n[RECOVER]\n"};
  for (const char* ini : kInis) {
    SCOPED_TRACE(ini ? ini : "no VOK.INI");
    events_.clear();
    RemoveTree(home_ + "/config/vok");
    if (ini != nullptr) WriteIni(ini);
    Purge();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_TRUE(events_[0].listing);
    EXPECT_EQ(events_[0].result, 0);
    EXPECT_EQ(PathExists(IniPath()), ini != nullptr);
    if (ini != nullptr) {
      EXPECT_EQ(ReadTextFile(IniPath()), ini);
    }
  }
}

TEST_F(PurgeTest, StopsWhenNothingCanBeDeleted) {
  for (int i = 0; i < 60; ++i) RecordOriginal("NAME" + std::to_string(i), "/srv/");
  refuseDeletes = true;
  Purge();
  int listings = static_cast<int>(std::count_if(events_.begin(), events_.end(), [](auto& e) { return e.listing; }));
  EXPECT_GE(listings, 2);
  EXPECT_LE(listings, 20);
  EXPECT_EQ(LookupOriginal("NAME0"), "/srv/");
}

// Names whose stored keys are longer than the 512-character listing are purged all the same.
TEST_F(PurgeTest, KeysLongerThanTheListingAreDeletedToo) {
  const std::string longName(255, '=');  // 765 characters as a key
  RecordOriginal(longName, "/srv/");
  RecordOriginal("SHORT.TXT", "/srv/");
  RecordOriginal(std::string(200, '%') + "x", "/srv/");
  ASSERT_EQ(LookupOriginal(longName), "/srv/");
  Purge();
  EXPECT_EQ(RemainingKeys(), 0);
  EXPECT_EQ(LookupOriginal(longName), "/");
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
    EXPECT_EQ(LookupOriginal(c.name), c.directory);
    expected.push_back(MakeDisplayText(c.directory, c.name));
  }
  PutRecoverable("REPORT.TXT");

  std::vector<std::string> listed = ListRecoverable();
  EXPECT_EQ(Sorted(listed), Sorted(expected));
  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.label);
    if (!c.directory.empty() && c.directory.back() != '/') continue;  // the name would absorb its end
    DisplayParts parts = SplitDisplayText(MakeDisplayText(c.directory, c.name));
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.directory, c.directory);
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
    EXPECT_EQ(LookupOriginal(c.name), "/");
  }
  EXPECT_EQ(LookupOriginal("REPORT.TXT"), "/home/ann/");
  EXPECT_EQ(ReadTextFile(IniPath()), vokSection + "[RECOVER]\nREPORT.TXT=/home/ann/\n");
}

// ---- one recoverable name whatever its ASCII case ------------------------------------------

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

// The drop of Report.txt over a recoverable REPORT.TXT, in the order the drop run takes.
TEST_F(StoreTest, DropReplacedVariantLeavesOneFileUnderOneEntry) {
  PutRecoverable("REPORT.TXT", "old");
  RecordOriginal("REPORT.TXT", "/old/");
  const std::string existing = RecoverableNameFor("Report.txt");
  ASSERT_EQ(existing, "REPORT.TXT");
  PutRecoverable("Report.txt", "new");  // what MoveFileTo put there
  RecordOriginal("Report.txt", "/new/");
  DropReplacedVariant("Report.txt", existing);

  EXPECT_EQ(ListRecoverable(), std::vector<std::string>{"/new/Report.txt"});
  EXPECT_EQ(ReadTextFile(recoverDir_ + "Report.txt"), "new");
  // A third spelling finds the file through the entry's new spelling.
  EXPECT_EQ(RecoverableNameFor("REPORT.txt"), "Report.txt");
}

TEST_F(StoreTest, DropReplacedVariantKeepsTheSameFileUnderAnotherName) {
  PutRecoverable("Report.txt", "only copy");
  ASSERT_EQ(link((recoverDir_ + "Report.txt").c_str(), (recoverDir_ + "REPORT.TXT").c_str()), 0);
  RecordOriginal("Report.txt", "/new/");
  DropReplacedVariant("Report.txt", "REPORT.TXT");
  EXPECT_EQ(ReadTextFile(recoverDir_ + "REPORT.TXT"), "only copy");
  EXPECT_EQ(ReadTextFile(recoverDir_ + "Report.txt"), "only copy");
  DropReplacedVariant("Report.txt", "Report.txt");
  DropReplacedVariant("Report.txt", "");
  EXPECT_TRUE(PathExists(recoverDir_ + "Report.txt"));
  EXPECT_EQ(LookupOriginal("report.txt"), "/new/");
}

}  // namespace
