// SPDX-License-Identifier: GPL-3.0-or-later
// The five profile calls against small VOK.INI files: reads, integers, key lists, writes,
// refusals, and that reads and unchanged writes leave the disk alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "profile/profile.h"
#include "profile_home.h"
#include "tests/support/root_powers.h"

namespace {

using profile_test::RunUnprivileged;

using profile_test::Exists;
using profile_test::ProfileHome;
using profile_test::StatOf;

// Drives the profile calls end to end: a test puts exact bytes in VOK.INI through the fixture,
// makes calls by the bare file name, then compares returned text, raw bytes or file identity.
// ReadString is the common path for string reads, so its checks on length and termination run with
// each of them. The larger tests are tables whose rows start from a fresh file, and SCOPED_TRACE
// names the failing row. Environment variables and the files under the fixture's paths are the
// shared state, so the order of steps within a test matters.
constexpr const char* kIni = "VOK.INI";
// A marker compared with Case::file, not file text. It differs from "", which would stand for a
// file that exists but is empty.
const std::string kNoFile = "(none)";

// The '#' filling exposes a missing terminator: strlen would then run on to the string's own zero
// at index size and disagree with the returned length. That length excludes the zero, so a buffer
// of 5 holding "a lo" must report 4.
std::string ReadString(const char* section, const char* key, const char* fallback, int size = 256) {
  std::string buffer(static_cast<std::size_t>(size), '#');
  int length = GetPrivateProfileString(section, key, fallback, buffer.data(), size, kIni);
  EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(buffer.c_str()));
  return std::string(buffer.c_str());
}

// Gives the form in which a written value should read back, so "  5 " becomes "5". For text of
// blanks only, the first erase gets npos and clears everything; the second then gets npos + 1,
// which is 0, and erases nothing from the empty string.
std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  return text;
}

class ProfileCalls : public ProfileHome {};

TEST_F(ProfileCalls, WindowsDirectoryFollowsTheConfigHome) {
  EXPECT_EQ(GetWindowsDirectory(), config_ + "/vok/");
  const char* home = getenv("HOME");
  // Copied before the first setenv, which may invalidate the text getenv returned. Afterwards the
  // pointer only tells whether HOME was set at all, so that an unset HOME is unset again and not
  // left empty.
  const std::string savedHome = home ? home : "";
  setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
  setenv("HOME", (root_ + "/home").c_str(), 1);
  EXPECT_EQ(GetWindowsDirectory(), root_ + "/home/.config/vok/");
  // An unset variable must lead to the same fallback as the relative path above.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(GetWindowsDirectory(), root_ + "/home/.config/vok/");
  if (home) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(ProfileCalls, ReadsAString) {
  struct Case {
    const char* what;
    std::string file;  // kNoFile: no VOK.INI at all
    const char* section;
    const char* key;
    std::string expected;
  };
  // Lookup settles on the first section whose name matches, ignoring case, and on the first
  // matching key in it. That is why B, present only under the second [s], yields the default.
  // "dflt" is no row's stored value, so an empty value that was found can be told from a missing
  // key.
  const Case cases[] = {
      {"no file", kNoFile, "VOK", "VOKDirectory", "dflt"},
      {"plain", "[VOK]\nVOKDirectory=/bin/\n", "VOK", "VOKDirectory", "/bin/"},
      {"names in another case", "[vok]\nvokdirectory=/x/\n", "VOK", "VOKDIRECTORY", "/x/"},
      {"caller's names trimmed", "[VOK]\nA=1\n", " VOK\t", "  A ", "1"},
      {"blanks around everything", "  [  VOK ]  \n\t A \t=\t v a l \t\n", "VOK", "A", "v a l"},
      {"CRLF", "[VOK]\r\nA=1\r\nB=two\r\n", "VOK", "B", "two"},
      {"CR alone", "[VOK]\rA=1\rB=two\r", "VOK", "B", "two"},
      {"first of two keys", "[S]\nK=first\nk=second\n", "S", "K", "first"},
      {"first of two sections", "[S]\nA=1\n[T]\n[S]\nA=2\nB=3\n", "S", "A", "1"},
      {"a key only in the second section of a name", "[S]\nA=1\n[s]\nB=3\n", "S", "B", "dflt"},
      {"= in the value", "[S]\nK=a=b\n", "S", "K", "a=b"},
      {"no quote processing", "[S]\nK=\"x\"\n", "S", "K", "\"x\""},
      {"empty value is not the default", "[S]\nK=\n", "S", "K", ""},
      {"comment line", "[S]\n;K=hidden\n", "S", "K", "dflt"},
      {"line without =", "[S]\nK\n", "S", "K", "dflt"},
      {"section name to the last ]", "[a]b] tail\nK=1\n", "a]b", "K", "1"},
      {"key before any section", "K=1\n[S]\n", "S", "K", "dflt"},
      {"key in another section", "[S]\n[T]\nK=1\n", "S", "K", "dflt"},
      {"no final line break", "[S]\nK=last", "S", "K", "last"},
      {"a line with zero bytes", std::string("[S]\nZ=1\0\0x\nK=2\n", 15), "S", "K", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file == kNoFile) {
      // Removing a file that is not there is no error, so this works whatever the row before left.
      std::filesystem::remove(ini_);
    } else {
      WriteIni(c.file);
    }
    EXPECT_EQ(ReadString(c.section, c.key, "dflt"), c.expected);
  }
}

TEST_F(ProfileCalls, ZeroByteLineIsNeverAnEntry) {
  // The length is given because a plain literal would end at the embedded zero: 4 bytes of header
  // line, then Z=1, the zero, x and the line feed make 10.
  WriteIni(std::string("[S]\nZ=1\0x\n", 10));
  EXPECT_EQ(ReadString("S", "Z", "dflt"), "dflt");
  char list[16];
  // A null key asks for the list of key names. The result 0 shows that the line is missing from
  // the list too, not just from lookup.
  EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", list, sizeof list, kIni), 0);
}

TEST_F(ProfileCalls, StringIsCutToTheBuffer) {
  WriteIni("[S]\nK=abcdef\n");
  struct Case {
    int size;
    std::string expected;
  };
  // One byte always goes to the terminator: six letters need a buffer of 7, a buffer of 6 keeps
  // five, and a buffer of 1 holds only the zero.
  const Case cases[] = {{7, "abcdef"}, {6, "abcde"}, {4, "abc"}, {2, "a"}, {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(ReadString("S", "K", "", c.size), c.expected);
  }
  // The default is cut by the same rule as a stored value.
  EXPECT_EQ(ReadString("S", "missing", "a long default", 5), "a lo");
}

TEST_F(ProfileCalls, ReadsAnInteger) {
  struct Case {
    const char* line;  // nullptr: no such key
    int expected;
  };
  // Results wrap to signed 16 bits: 32768 becomes -32768, 70000 - 65536 gives 4464, and -32769
  // comes round to 32767. The twenty nines are one below a multiple of 65536, hence -1. An empty
  // or blank value gives the default, while text without leading digits gives 0; "- 5" counts as
  // such, since a blank follows the sign.
  const Case cases[] = {
      {nullptr, 77},          {"K=", 77},           {"K=   ", 77},          {"K=5", 5},
      {"K=  -12abc", -12},    {"K=+7", 7},          {"K=abc", 0},           {"K=-", 0},
      {"K=1 2", 1},           {"K=007", 7},         {"K=32767", 32767},     {"K=32768", -32768},
      {"K=65535", -1},        {"K=65536", 0},       {"K=70000", 4464},      {"K=-32769", 32767},
      {"K=99999999999999999999", -1},               {"K=- 5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "(no key)");
    // For the row without a key the section is still written, with another key in it, so the
    // default comes from the missing key and not from a missing section.
    WriteIni(std::string("[VOK]\n") + (c.line ? c.line : "Other=1") + "\n");
    EXPECT_EQ(GetPrivateProfileInt("vok", "k", 77, kIni), c.expected);
  }
}

TEST_F(ProfileCalls, ListsTheKeysOfASection) {
  // Only Alpha, beta and Gamma may be listed. ALPHA repeats a name already given, the comment and
  // the line without = are no entries, and Delta sits in a second section of the same name. Gamma
  // counts although its value is empty.
  WriteIni("[S]\nAlpha=1\nbeta=2\n;c=3\nnoequals\n\nALPHA=dup\nGamma=\n[T]\nX=1\n[s]\nDelta=4\n[E]\n");
  struct Case {
    const char* section;
    int size;
    std::string expected;  // the buffer up to and including the final zero
    int result;
  };
  // Each name ends in a zero and one more zero ends the list: 6 + 5 + 6 + 1 = 18 bytes, with a
  // result of 17 that leaves out the last zero. A list that does not fit is cut to size - 2 bytes,
  // which is also the result, and two zeros close it: size 17 gives 15 and size 10 gives 8. At
  // size 8 "Alpha" and its zero fill those 6 bytes, so beta never starts.
  const Case cases[] = {
      {"S", 64, std::string("Alpha\0beta\0Gamma\0\0", 18), 17},
      {"S", 18, std::string("Alpha\0beta\0Gamma\0\0", 18), 17},  // just fits
      {"S", 17, std::string("Alpha\0beta\0Gamm\0\0", 17), 15},  // the last name cut
      {"S", 10, std::string("Alpha\0be\0\0", 10), 8},
      {"S", 8, std::string("Alpha\0\0\0", 8), 6},  // the next name does not start
      {"S", 4, std::string("Al\0\0", 4), 2},
      {"S", 2, std::string("\0\0", 2), 0},
      {"S", 1, std::string("\0", 1), 0},
      {"E", 64, std::string("\0", 1), 0},
      {"missing", 64, std::string("\0", 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + std::to_string(c.size));
    std::string buffer(static_cast<std::size_t>(c.size), '#');
    EXPECT_EQ(GetPrivateProfileString(c.section, nullptr, "ignored", buffer.data(), c.size, kIni), c.result);
    // Compared as strings with explicit lengths, so the inner zeros count. Bytes after the
    // expected part are not looked at.
    EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected);
  }
}

TEST_F(ProfileCalls, WritesAndDeletes) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;  // nullptr: delete
    const char* after;  // nullptr: still no file
  };
  // A new key goes after the last line of its section that is not blank, comments included, so
  // blank lines stay in front of the next header. Deleting takes every line of the key: with K=1
  // and k=2, removing only the first would let a read find 2. Both work on the first section of a
  // name only.
  const Case cases[] = {
      {"creates the file", nullptr, "VOK", "SafeDelete", "1", "[VOK]\nSafeDelete=1\n"},
      {"replaces in place, keeping the file's spelling, comments and odd lines",
       "; top\n[VOK]\nsafedelete=1\n\nno equals here\n[RECOVER]\nA=b\n", "VOK", "SafeDelete", "0",
       "; top\n[VOK]\nsafedelete=0\n\nno equals here\n[RECOVER]\nA=b\n"},
      {"new key at the end of its section, before the blank lines", "[VOK]\nA=1\n\n\n[RECOVER]\nB=2\n", "vok", "C",
       "3", "[VOK]\nA=1\nC=3\n\n\n[RECOVER]\nB=2\n"},
      {"new key after a trailing comment of its section", "[VOK]\nA=1\n; note\n[R]\n", "VOK", "C", "3",
       "[VOK]\nA=1\n; note\nC=3\n[R]\n"},
      {"new key into an empty section", "[VOK]\n[R]\nB=2\n", "VOK", "C", "3", "[VOK]\nC=3\n[R]\nB=2\n"},
      {"new key in the last section", "[VOK]\nA=1\n[RECOVER]\nB=2\n", "RECOVER", "C", "/d/",
       "[VOK]\nA=1\n[RECOVER]\nB=2\nC=/d/\n"},
      {"new key after a last line without line break", "[RECOVER]\nB=2", "RECOVER", "C", "3",
       "[RECOVER]\nB=2\nC=3\n"},
      {"new section at the end of the file", "[VOK]\nA=1\n", "RECOVER", "K", "v", "[VOK]\nA=1\n[RECOVER]\nK=v\n"},
      {"the first of two sections gets the key", "[S]\nA=1\n[T]\n[S]\n", "S", "B", "2", "[S]\nA=1\nB=2\n[T]\n[S]\n"},
      {"CRLF file written back with LF", "[VOK]\r\nA=1\r\n[R]\r\n", "VOK", "A", "2", "[VOK]\nA=2\n[R]\n"},
      {"caller's names and value trimmed", "[VOK]\nA=1\n", " VOK ", "\tA ", "  5 ", "[VOK]\nA=5\n"},
      {"value with = and quotes", nullptr, "S", "K", "a=\"b\"", "[S]\nK=a=\"b\"\n"},
      {"empty value", "[S]\nK=1\n", "S", "K", "", "[S]\nK=\n"},
      {"delete removes every line of the key", "[S]\nK=1\nk=2\nJ=3\n[T]\nK=9\n", "S", "K", nullptr,
       "[S]\nJ=3\n[T]\nK=9\n"},
      {"delete keeps the other lines", "[S]\n; c\nK=1\n\nJ=3\n", "s", "k", nullptr, "[S]\n; c\n\nJ=3\n"},
      {"delete of a missing key", "[S]\nJ=3\n", "S", "K", nullptr, "[S]\nJ=3\n"},
      {"delete with no file", nullptr, "S", "K", nullptr, nullptr},
      {"delete from a duplicate section leaves it", "[S]\nA=1\n[S]\nK=2\n", "S", "K", nullptr, "[S]\nA=1\n[S]\nK=2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the directory too, so that a row without a file can show whether the call made one.
    std::filesystem::remove_all(dir_);
    if (c.before) WriteIni(c.before);
    // Deleting what is not there counts as success, even without a file.
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, kIni));
    if (c.after) {
      EXPECT_EQ(IniText(), c.after);
    } else {
      EXPECT_FALSE(Exists(dir_)) << "nothing to write, so nothing is made";
    }
    // Read back through the parse that the write left behind.
    if (c.value) {
      // The names go in exactly as the row has them, so " VOK " and "\tA " must find what was
      // stored under the trimmed names.
      EXPECT_EQ(ReadString(c.section, c.key, "dflt"), Trimmed(c.value));
    }
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(ProfileCalls, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
  };
  // Written out, these would read back as something else: a=b as key a with another value, [x as a
  // header, ;x as a comment, and a CR or LF as the start of a new line. A trailing CR is refused,
  // not trimmed away like a blank.
  const Case cases[] = {
      {"= in a key", "S", "a=b", "v"},
      {"key starting with [", "S", "[x", "v"},
      {"key starting with ; after blanks", "S", "  ;x", "v"},
      {"LF in a key", "S", "a\nb", "v"},
      {"CR in a key", "S", "a\rb", "v"},
      {"empty key", "S", "", "v"},
      {"blank key", "S", " \t", "v"},
      {"LF in a value", "S", "K", "x\ny"},
      {"CR in a value", "S", "K", "x\r"},
      {"LF in a section", "S\nT", "K", "v"},
      {"delete with LF in the key", "S", "K\n", nullptr},
      {"no key", "S", nullptr, "v"},
      {"no section", nullptr, "K", "v"},
  };
  const std::string before = "[S]\nK=1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(before);
    const struct stat was = StatOf(ini_);
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, kIni));
    EXPECT_EQ(IniText(), before);
    // The text alone would not reveal a file replaced by an identical copy; the inode number does.
    EXPECT_EQ(StatOf(ini_).st_ino, was.st_ino);
    // The second round has no directory, which shows that the refusal comes before anything is
    // created.
    std::filesystem::remove_all(dir_);
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, kIni));
    EXPECT_FALSE(Exists(dir_));
  }
  // Their near neighbours are held.
  EXPECT_TRUE(WritePrivateProfileString("S", "a[b;c", "[x;y=z]", kIni));
  // Inside a key, [ and ; are harmless since they matter only at its start, and the first = ends
  // the key, so the value may hold more of them.
  EXPECT_EQ(ReadString("S", "A[B;C", ""), "[x;y=z]");
}

TEST_F(ProfileCalls, OnlyABareFileNameIsUsed) {
  WriteIni("[S]\nK=1\n");
  std::filesystem::create_directories(config_ + "/x");
  // This is where "../x/VOK.INI" would lead from the vok directory. Following the path would
  // return "outside", so getting the default proves the name was rejected and not merely that no
  // file was found.
  std::ofstream(config_ + "/x/VOK.INI") << "[S]\nK=outside\n";
  for (const char* file : {"../x/VOK.INI", "", ".", "..", "/etc/VOK.INI"}) {
    SCOPED_TRACE(file);
    char buffer[32];
    GetPrivateProfileString("S", "K", "dflt", buffer, sizeof buffer, file);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "2", file));
  }
  EXPECT_EQ(profile_test::ReadBytes(config_ + "/x/VOK.INI"), "[S]\nK=outside\n");
  EXPECT_EQ(IniText(), "[S]\nK=1\n");
}

TEST_F(ProfileCalls, WritingWhatIsThereTouchesNothing) {
  // The blanks around = are deliberate: writing "1" must be compared with the parsed value, since
  // a comparison of whole lines would see a change.
  WriteIni("[VOK]\nSafeDelete = 1\n[R]\n");
  const struct stat was = StatOf(ini_);
  EXPECT_TRUE(WritePrivateProfileString("vok", "safedelete", "1", kIni));
  EXPECT_TRUE(WritePrivateProfileString("VOK", "Missing", nullptr, kIni));
  EXPECT_TRUE(WritePrivateProfileString("Nowhere", "X", nullptr, kIni));
  const struct stat now = StatOf(ini_);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_size, was.st_size);
  // The nanoseconds catch a rewrite in place of the same size within the same second.
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_FALSE(Exists(ini_ + ".lock")) << "not even the lock was taken";

  // A new key at the end of the last section is appended; any other change replaces the file.
  EXPECT_TRUE(WritePrivateProfileString("R", "New", "1", kIni));
  // Same inode: the new key was added to the existing file. The changed value below must give a
  // new inode instead.
  EXPECT_EQ(StatOf(ini_).st_ino, was.st_ino);
  EXPECT_TRUE(WritePrivateProfileString("VOK", "SafeDelete", "0", kIni));
  EXPECT_NE(StatOf(ini_).st_ino, was.st_ino);
  EXPECT_EQ(IniText(), "[VOK]\nSafeDelete=0\n[R]\nNew=1\n");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ProfileCalls, FirstWriteMakesThePrivateDirectory) {
  // Has to come before the write, since the next check needs a state in which nothing has been
  // created yet.
  EXPECT_EQ(ReadString("VOK", "A", "none"), "none");
  EXPECT_FALSE(Exists(config_)) << "a read makes nothing";
  EXPECT_TRUE(WritePrivateProfileString("VOK", "A", "1", kIni));
  // The mask drops the file type bits. Both the config home and the directory inside it must be
  // closed to group and others.
  EXPECT_EQ(StatOf(config_).st_mode & 0777, 0700u);
  EXPECT_EQ(StatOf(dir_).st_mode & 0777, 0700u);
  EXPECT_EQ(IniText(), "[VOK]\nA=1\n");
}

TEST_F(ProfileCalls, EveryCallSeesTheFileAsItIsNow) {
  WriteIni("[S]\nK=one\n");
  EXPECT_EQ(ReadString("S", "K", ""), "one");
  WriteIni("[S]\nK=two\n");  // another file of the same size
  EXPECT_EQ(ReadString("S", "K", ""), "two");
  {
    // The inode and size stay the same and the time may too, so they cannot be relied on to show
    // the change. The braces close the stream, which flushes the text before the next read.
    std::ofstream inPlace(ini_, std::ios::binary | std::ios::trunc);  // same file, same size, same tick
    inPlace << "[S]\nK=six\n";
  }
  EXPECT_EQ(ReadString("S", "K", ""), "six");
  {
    std::ofstream appended(ini_, std::ios::binary | std::ios::app);
    appended << "J=3\n";
  }
  EXPECT_EQ(GetPrivateProfileInt("S", "J", 0, kIni), 3);
  std::filesystem::remove(ini_);
  EXPECT_EQ(ReadString("S", "K", "gone"), "gone");

  // A write starts from what is on disk, not from what was read before.
  WriteIni("[S]\nK=1\n");
  EXPECT_EQ(ReadString("S", "K", ""), "1");
  WriteIni("[S]\nK=1\nL=2\n");
  EXPECT_TRUE(WritePrivateProfileString("S", "M", "3", kIni));
  EXPECT_EQ(IniText(), "[S]\nK=1\nL=2\nM=3\n");
  WriteIni("[S]\nK=9\n[T]\n");
  // The value equals what the file held before it was rewritten. Judged by that older content the
  // write would look unchanged and be skipped, leaving K=9.
  EXPECT_TRUE(WritePrivateProfileString("S", "K", "1", kIni));
  EXPECT_EQ(IniText(), "[S]\nK=1\n[T]\n");
}

TEST_F(ProfileCalls, BadFilesAreReadAsFarAsTheyGoAndNeverWritten) {
  std::string binary;
  // Since 131 is odd, each run of 256 steps gives every byte value once, zeros, line breaks and
  // brackets included; 4096 bytes make 16 such runs.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 131 + 7) % 256));
  const std::string megabyte(1 << 20, 'x');
  struct Case {
    const char* what;
    std::string text;
    const char* key;
    std::string expected;
  };
  // The reads below use a buffer of 4096, so long values come back as 4095 characters: the slash
  // and 4094 letters in the last row. A header without ] takes its name from the rest of the line,
  // so "[S" still opens S, while a lone [ does not.
  const Case cases[] = {
      {"empty", "", "K", "dflt"},
      {"line breaks only", "\r\n\r\n\n\r", "K", "dflt"},
      {"binary, then a section", binary + "\n[S]\nK=after\n", "K", "after"},
      {"a line of 1 MB before the key", "[S]\n" + megabyte + "\nK=after\n", "K", "after"},
      {"a value of 1 MB", "[S]\nK=" + megabyte + "\n", "K", std::string(4095, 'x')},
      {"a header without ]", "[S\nK=1\n", "K", "1"},
      {"a lone [", "[\nK=1\n", "K", "dflt"},
      {"a directory of 5000 characters", "[S]\nK=/" + std::string(4999, 'd') + "\n", "K",
       "/" + std::string(4094, 'd')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_);
    WriteIni(c.text);
    const struct stat was = StatOf(ini_);
    EXPECT_EQ(ReadString("S", c.key, "dflt", 4096), c.expected);
    // The results of this call and of the key list are ignored; both run only so that the checks
    // below cover all three kinds of read.
    GetPrivateProfileInt("S", c.key, 1, kIni);
    std::vector<char> list(1 << 16);
    GetPrivateProfileString("S", nullptr, "", list.data(), static_cast<int>(list.size()), kIni);
    EXPECT_EQ(IniText(), c.text);
    EXPECT_EQ(StatOf(ini_).st_ino, was.st_ino);
    EXPECT_FALSE(Exists(ini_ + ".lock"));
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(ProfileCalls, UnwritableFileOrDirectoryFailsAndKeepsTheOldContent) {
  if (test_powers::RootWithoutPowersOverOthers()) GTEST_SKIP() << test_powers::kNoPowersOverOthers;
  struct Case {
    const char* what;
    mode_t fileMode;
    mode_t dirMode;
    // A plain function pointer, which the lambdas below convert to because they capture nothing;
    // kIni needs no capture as a constant at namespace scope.
    bool (*write)();
  };
  auto change = [] { return WritePrivateProfileString("VOK", "A", "2", kIni); };
  auto append = [] { return WritePrivateProfileString("R", "New", "1", kIni); };
  auto create = [] { return WritePrivateProfileString("New", "K", "1", kIni); };
  // The same child with everything writable succeeds, so a failure below is the permission's.
  WriteIni("[VOK]\nA=1\n[R]\n");
  ASSERT_TRUE(RunUnprivileged(root_, change));
  ASSERT_TRUE(RunUnprivileged(root_, append));
  // The read-only directory is tried only with a changed value, which replaces the file and so
  // needs a new entry in the directory. A key added to the last section goes into the existing
  // file, which directory permissions do not prevent.
  const Case cases[] = {
      {"read-only file, a changed value", 0400, 0700, change},
      {"read-only file, a new key at the end", 0400, 0700, append},
      {"read-only file, a new section", 0400, 0700, create},
      {"read-only directory, a changed value", 0600, 0500, change},
  };
  const std::string before = "[VOK]\nA=1\n[R]\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(before);
    ASSERT_TRUE(WritePrivateProfileString("R", "Old", "0", kIni));  // the lock file exists from here
    // Taken after the extra write, so it includes Old=0; comparing with the row's starting text
    // would fail.
    const std::string held = IniText();
    chmod(ini_.c_str(), c.fileMode);
    chmod(dir_.c_str(), c.dirMode);
    EXPECT_FALSE(RunUnprivileged(root_, c.write)) << "the write must report its failure";
    // Restored before the checks, and because the next row has to write in this directory again.
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(IniText(), held);
    EXPECT_TRUE(Leftovers().empty());
  }

  // No directory yet, and none can be made.
  std::filesystem::remove_all(config_);
  // Mode 0500 lets the directory be entered and read but allows no new entries, so the vok
  // directory cannot be made inside it.
  ASSERT_EQ(mkdir(config_.c_str(), 0500), 0);
  EXPECT_FALSE(RunUnprivileged(root_, create));
  EXPECT_FALSE(Exists(dir_));
}

}  // namespace
