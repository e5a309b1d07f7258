// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop trash's layout and info files, as the freedesktop.org Trash specification has them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "trash/trash_info.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The moment that a local date and time name.
std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  // std::tm counts years from 1900 and months from 0, so 2026 is stored as 126 and December as 11.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value leaves it to mktime to work out whether summer time holds on that date. With
  // 0, a summer date would come out shifted in zones that change their clocks.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The expected DeletionDate is the wall-clock time given to LocalTime, so the test holds in
// whatever time zone it runs.
TEST(TrashInfo, TextEncodesThePathAndGivesTheLocalTime) {
  const std::int64_t when = LocalTime(2026, 12, 22, 7, 5, 9);
  EXPECT_EQ(TrashInfoText("/home/ann/my report%.txt", when),
            "[Trash Info]\nPath=/home/ann/my%20report%25.txt\nDeletionDate=2026-12-22T07:05:09\n");
  // The first 44 characters are the 13 of the group line, the 5 of "Path=" and the 26 of the
  // encoded path, so the comparison stops just before the newline that ends the Path line.
  EXPECT_EQ(TrashInfoText("/a/two\nlines\xff=#?", when).substr(0, 44),
            "[Trash Info]\nPath=/a/two%0Alines%FF%3D%23%3F");
}

TEST(TrashInfo, PathIsDecodedAndRoundTrips) {
  struct Case {
    std::string text;
    bool found;
    std::string path;
  };
  // Besides plain decoding, these pin the lenient cases: CRLF line ends, lower-case hex digits,
  // bytes that are not valid UTF-8, and a "%" without two hex digits after it, which stays as it
  // is.
  const Case kCases[] = {
      {"[Trash Info]\nPath=/home/ann/a%20b\nDeletionDate=2026-01-01T00:00:00\n", true, "/home/ann/a b"},
      {"[Trash Info]\r\nPath=/x/%e9t%C3%A9\r\n", true, "/x/\xe9t\xc3\xa9"},
      {"[Trash Info]\nPath=relative/dir/f\n", true, "relative/dir/f"},
      {"[Other]\nPath=/not/this\n", false, ""},
      {"Path=/outside/the/group\n", false, ""},
      {"[Trash Info]\nPath=\n", false, ""},
      {"[Trash Info]\nPath=/a%00b\n", false, ""},  // a NUL byte names no file
      {"[Trash Info]\nPath=/100%\n", true, "/100%"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string path;
    EXPECT_EQ(TrashInfoPath(c.text, &path), c.found);
    if (c.found) {
      EXPECT_EQ(path, c.path);
    }
  }
  // The bytes most likely to break the line format (newline, "=", "%", a control byte, non-ASCII)
  // must survive encoding and decoding. Only the path is read back, so a time of 0 will do.
  for (const std::string original : {"/a b/c", "/odd\n=%\xff\x01/x", "/ünï/cödé"}) {
    std::string back;
    ASSERT_TRUE(TrashInfoPath(TrashInfoText(original, 0), &back));
    EXPECT_EQ(back, original);
  }
}

// The reading rules: the group's keys only, blanks around "=", the first Path and DeletionDate,
// nothing from a text with a NUL byte; and which decoded Paths name a place.
TEST(TrashInfo, FieldsAreReadAsTheSpecificationSays) {
  struct Case {
    std::string text;
    bool usable;
    std::string path, date;
  };
  // The case with a raw NUL needs the s suffix: built from a plain literal, the string would end
  // at the NUL and the parser would never see it. DeletionDate is kept as raw text, so "1" is
  // accepted here, and a missing date leaves the info usable.
  const Case kCases[] = {
      {"[Trash Info]\nPath = /x/a\nDeletionDate\t=  2026-01-02T03:04:05\n", true, "/x/a", "2026-01-02T03:04:05"},
      {"[Trash Info]\nPath=/x/first\nPath=/x/second\nDeletionDate=1\nDeletionDate=2\n", true, "/x/first", "1"},
      {"# a comment\n\n[Trash Info]\nPath=/x/c\n", true, "/x/c", ""},
      {"[Trash Info]\nPath[de]=/not/this\nPathX=/nor/this\nPath=/x/d\n", true, "/x/d", ""},
      {"[Trash Info]\n[Other]\nPath=/x/e\n", false, "", ""},
      {"[Trash Info]\nPath=/x/nul\0\nDeletionDate=2026-01-01T00:00:00\n"s, false, "", ""},
      {"[Trash Info]\nPath=/x/%00\n", false, "", ""},
      {"[Trash Info]\nDeletionDate=2026-01-01T00:00:00\n", false, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    TrashInfoFields fields;
    EXPECT_EQ(ParseTrashInfo(c.text, &fields), c.usable);
    if (!c.usable) continue;
    EXPECT_EQ(fields.path, c.path);
    EXPECT_EQ(fields.deletionDate, c.date);
  }
  struct Place {
    std::string path, top, absolute;
  };
  // A relative path is joined to top ("rel/f" under "/top/" gives "/top/rel/f") and a trailing
  // slash is dropped. An empty result means that the path names no usable place: it has a "." or
  // ".." component, or no name at all.
  const Place kPlaces[] = {
      {"/a/b", "/top/", "/a/b"},     {"rel/f", "/top/", "/top/rel/f"}, {"/a/b/", "/t/", "/a/b"},
      {"/a/../etc/x", "/t/", ""},   {"./f", "/t/", ""},               {"a/./f", "/t/", ""},
      {"/", "/t/", ""},             {"///", "/t/", ""},               {"", "/t/", ""},
  };
  for (const Place& p : kPlaces) {
    EXPECT_EQ(UsableOriginalPath(p.path, p.top), p.absolute) << p.path;
  }
}

TEST(TrashInfo, DeletionDatesReadInLocalTime) {
  const std::int64_t when = LocalTime(2026, 3, 4, 5, 6, 7);
  EXPECT_EQ(DeletionSeconds("2026-03-04T05:06:07"), when);
  // The date without dashes is read as the same moment.
  EXPECT_EQ(DeletionSeconds("20260304T05:06:07"), when);
  EXPECT_EQ(DeletionSeconds(TrashDeletionDate(when)), when);
  // Month 13 has to be refused before the conversion, since mktime alone would roll it over into
  // January 2027.
  for (const char* bad : {"", "2026-03-04", "2026-13-04T05:06:07", "2026-03-04 05:06:07", "yesterday"}) {
    EXPECT_EQ(DeletionSeconds(bad), -1) << bad;
  }
}

TEST(TrashInfo, PlacesOfTrashDirectories) {
  // mkdtemp writes the generated name over the X's, so the pattern must be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/vok-trash-XXXXXX";
  const std::string root = mkdtemp(pattern);
  const char* old = getenv("XDG_DATA_HOME");
  // The value is copied because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  const std::string uid = std::to_string(getuid());
  fs::create_directories(root + "/real/Trash/files");
  fs::create_directories(root + "/data");
  // The home trash starts out as a link to a real trash, so the first two cases expect link to be
  // true.
  fs::create_directory_symlink(root + "/real/Trash", root + "/data/Trash");
  struct Case {
    std::string directory;
    bool isTrash;
    std::string top;
    bool link;
  };
  // A volume's trash counts only under the user's own uid, in either layout, and gives the
  // volume's directory as top; the home trash leaves top empty. Only the files/ folder is
  // recognised, with or without its final slash, so info/ is not.
  const Case kCases[] = {
      {root + "/data/Trash/files/", true, "", true},
      {root + "/data/Trash/files", true, "", true},
      {root + "/mnt/.Trash-" + uid + "/files/", true, root + "/mnt/", false},
      {root + "/mnt/.Trash/" + uid + "/files/", true, root + "/mnt/", false},
      {root + "/mnt/.Trash-99999/files/", false, "", false},
      {root + "/data/Trash/info/", false, "", false},
      {root + "/elsewhere/files/", false, "", false},
      {"files/", false, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directory);
    const TrashPlace place = TrashPlaceOf(c.directory);
    EXPECT_EQ(place.isTrash, c.isTrash);
    EXPECT_EQ(place.topDirectory, c.top);
    EXPECT_EQ(place.isLink, c.link);
  }
  EXPECT_EQ(HomeTrashFiles(), root + "/data/Trash/files/");
  // This removes the link and not the directory it points to, so MakeHomeTrash has to create the
  // trash anew.
  fs::remove(root + "/data/Trash");
  ASSERT_TRUE(MakeHomeTrash());
  for (const char* sub : {"/data/Trash", "/data/Trash/files", "/data/Trash/info"}) {
    struct stat st {};
    // lstat does not follow links, so a link to a directory would fail the S_ISDIR check below.
    ASSERT_EQ(lstat((root + sub).c_str(), &st), 0) << sub;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << sub;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
  }
  // A variable that was unset is unset again, not left set to an empty string.
  if (old != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  fs::remove_all(root);
}

TEST(TrashInfo, InfoFilesAreMadeExclusivelyAndRemoved) {
  char pattern[] = "/tmp/vok-trash-XXXXXX";
  const std::string root = mkdtemp(pattern);
  // The temporary directory itself plays the part of info/. Names are passed without ".trashinfo",
  // which the functions add.
  const DirHandle info = OpenDirectory(root);
  ASSERT_NE(info, kNoDirectory);
  EXPECT_TRUE(WriteTrashInfoAt(info, "a b", "one"));
  EXPECT_FALSE(WriteTrashInfoAt(info, "a b", "two"));  // never over another program's info
  std::string text;
  ASSERT_TRUE(ReadTrashInfoAt(info, "a b", &text));
  // The refused second write must also have left the first text untouched.
  EXPECT_EQ(text, "one");
  EXPECT_TRUE(fs::exists(root + "/a b.trashinfo"));
  EXPECT_TRUE(RemoveTrashInfoAt(info, "a b"));
  EXPECT_FALSE(ReadTrashInfoAt(info, "a b", &text));
  // Removing an info that is already gone reports failure.
  EXPECT_FALSE(RemoveTrashInfoAt(info, "a b"));
  CloseDirectory(info);
  fs::remove_all(root);
}

}  // namespace
