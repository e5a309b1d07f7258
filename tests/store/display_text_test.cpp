// SPDX-License-Identifier: GPL-3.0-or-later
// Display texts: an item's original path, split back into its directory and its name.
#include <gtest/gtest.h>

#include "store/display_text.h"

namespace {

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

struct FolderSplitCase {
  const char* text;
  const char* directory;
  const char* name;
  bool folder;
};

const FolderSplitCase kFolderSplitCases[] = {
    {"/home/ann/photos/", "/home/ann/", "photos", true},
    {"/photos/", "/", "photos", true},
    {"photos/", "", "photos", true},  // a folder whose entry has an empty value
    {"/home/ann/photos", "/home/ann/", "photos", false},
};


TEST(FolderDisplayText, AFoldersTextEndsInASlash) {
  for (const FolderSplitCase& c : kFolderSplitCases) {
    SCOPED_TRACE(c.text);
    const DisplayParts parts = SplitDisplayText(c.text);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(MakeDisplayText(parts.directory, parts.name, parts.folder), c.text);
  }
}

}  // namespace
