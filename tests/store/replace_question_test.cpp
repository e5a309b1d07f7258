// SPDX-License-Identifier: GPL-3.0-or-later
// The replace questions' texts.
#include <gtest/gtest.h>

#include <string>

#include "store/replace_question.h"
#include "tests/support/test_files.h"

namespace {

using test_files::LocalStamp;

// Builds FileFacts by hand, a local time and a length, and compares the whole question with the
// expected text. Day and month stand without padding while the clock parts have two digits, so 2
// March 1993 at 9:05 reads "2/3/1993 09:05:00".
TEST(RecoverQuestion, ShowsBothFilesInLocalTimeWithExactSeconds) {
  FileFacts there{LocalStamp(15, 1, 1993, 14, 30, 8), 512};
  FileFacts copy{LocalStamp(2, 3, 1993, 9, 5, 0), 1};
  EXPECT_EQ(RecoverQuestion("REPORT.TXT", there, copy),
            "Replace REPORT.TXT\n15/1/1993 14:30:08 (512 bytes)\n\nWith REPORT.TXT\n2/3/1993 09:05:00 (1 byte)?");

  // An odd second stays odd: this platform keeps whole seconds.
  FileFacts odd{LocalStamp(31, 12, 2024, 23, 59, 59), 0};
  EXPECT_EQ(RecoverQuestion("notes", odd, odd),
            "Replace notes\n31/12/2024 23:59:59 (0 bytes)\n\nWith notes\n31/12/2024 23:59:59 (0 bytes)?");
}

TEST(RecoverQuestion, SaysByteForExactlyOne) {
  struct Case {
    long length;
    const char* shown;
  };
  const Case kCases[] = {{0, "(0 bytes)"}, {1, "(1 byte)"}, {2, "(2 bytes)"}, {5000000000L, "(5000000000 bytes)"}};
  // The copy is 1 byte long in each case, so its "(1 byte)" closes the text. Searching for the
  // size together with "\n\nWith" matches the first file's size alone.
  for (const Case& c : kCases) {
    std::string text = RecoverQuestion("f", {0, c.length}, {0, 1});
    EXPECT_NE(text.find(std::string(c.shown) + "\n\nWith"), std::string::npos) << text;
  }
}

}  // namespace
