// SPDX-License-Identifier: GPL-3.0-or-later
// The text helpers: names quoted for a terminal, and ASCII case folding.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(QuoteForTerminal, LeavesPlainNamesAndQuotesWhatATerminalWouldActOn) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case kCases[] = {
      {"report.txt", "report.txt"},
      {"my report's draft.txt", "my report's draft.txt"},    // printable: left as it is
      {"caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},  // UTF-8 letters and symbols
      {"two\nlines", "'two'$'\\n''lines'"},
      {"\x1B]0;pwned\a", "$'\\033'']0;pwned'$'\\a'"},
      {"\x1B[2J", "$'\\033''[2J'"},
      {"a\tb", "'a'$'\\t''b'"},
      {"c1 \xC2\x9B" "31m", "'c1 '$'\\302'$'\\233''31m'"},   // a C1 control, as its two bytes
      {"bare \x9B byte", "'bare '$'\\233'' byte'"},            // not UTF-8 at all
      {"it's\n", "'it'\\''s'$'\\n'"},
      {"del\x7F", "'del'$'\\177'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shown);
    const std::string quoted = QuoteForTerminal(c.name);
    EXPECT_EQ(quoted, c.shown);
    for (unsigned char byte : quoted) {
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "a raw control byte " << int(byte);
    }
  }
}

TEST(SameIgnoringAsciiCase, FoldsOnlyTheLettersAToZ) {
  EXPECT_TRUE(SameIgnoringAsciiCase("/SETUP", "/setup"));
  EXPECT_TRUE(SameIgnoringAsciiCase("", ""));
  EXPECT_FALSE(SameIgnoringAsciiCase("/setup ", "/setup"));
  EXPECT_FALSE(SameIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));  // É and é are other bytes
  EXPECT_FALSE(SameIgnoringAsciiCase("[", "{"));
}

}  // namespace
