// SPDX-License-Identifier: GPL-3.0-or-later
// The locale's forms: under C exactly what VOK has always shown, under a German desktop's
// locale German dates, decimal commas, "j" for yes and German order; a character's width as a
// terminal gives it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "platform/locale_formats.h"

namespace {

// A locale for the test's length, and C again after it. German is built into the build tree
// from the locales package (LOCPATH).
class InLocale {
 public:
  explicit InLocale(const char* name) {
    ::setenv("LOCPATH", VOK_BUILD_DIR "/locales", 1);
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~InLocale() { std::setlocale(LC_ALL, "C"); }
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// 25 December 2026, 09:05:03 and 5 March 2026, 09:05:03 in the zone the test sets.
constexpr std::int64_t kChristmasMorning = 1798189503;
constexpr std::int64_t kMarchMorning = 1772701503;

class LocaleFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

TEST_F(LocaleFormats, DatesAreTodaysFormUnderCAndTheLocalesElsewhere) {
  {
    InLocale c("C");
    EXPECT_EQ(LocalDateAndTime(kChristmasMorning), "25/12/2026 09:05:03");
    // Day and month without their leading zeros, as before.
    EXPECT_EQ(LocalDateAndTime(kMarchMorning), "5/3/2026 09:05:03");
  }
  {
    InLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok());
    EXPECT_EQ(LocalDateAndTime(kChristmasMorning), "25.12.2026 09:05:03");
    EXPECT_EQ(LocalDateAndTime(kMarchMorning), "05.03.2026 09:05:03");
  }
}

TEST_F(LocaleFormats, TheDecimalSignFollowsTheLocale) {
  {
    InLocale c("C");
    EXPECT_EQ(DecimalSign(), ".");
  }
  InLocale german("de_DE.UTF-8");
  ASSERT_TRUE(german.Ok());
  EXPECT_EQ(DecimalSign(), ",");
}

TEST_F(LocaleFormats, YesIsWhatTheLocaleTakesForYesAndUnderCOnlyYOrYes) {
  struct Case {
    const char* answer;
    bool inC, inGerman;
  };
  const Case kCases[] = {
      {"y", true, true},      {"YES", true, true},  {" yes\t", true, true}, {"j", false, true},
      {"Ja", false, true},    {"yeah", false, true}, {"n", false, false},   {"nein", false, false},
      {"", false, false},     {"no", false, false},  {"x", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    {
      InLocale english("C");
      EXPECT_EQ(AnswerIsYes(c.answer), c.inC);
    }
    InLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok());
    EXPECT_EQ(AnswerIsYes(c.answer), c.inGerman);
  }
}

// An accented letter takes one column, a wide one two, a combining mark none; where the locale
// cannot tell (C), or a byte is no UTF-8, two, so that a line is never longer than counted.
TEST_F(LocaleFormats, ACharactersWidthIsTheTerminals) {
  struct Case {
    const char* text;
    int utf8Columns, cColumns;
  };
  const Case kCases[] = {
      {"report.txt", 10, 10},
      {"M\xC3\xBCller", 6, 7},              // Müller
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4, 4},   // 日本
      {"e\xCC\x81", 1, 3},                  // e and a combining acute accent
      {"a\xFF" "b", 4, 4},                  // a byte that is no UTF-8
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    {
      InLocale utf8("C.UTF-8");
      EXPECT_EQ(TextColumns(c.text), c.utf8Columns);
    }
    InLocale plain("C");
    EXPECT_EQ(TextColumns(c.text), c.cColumns);
  }
}

std::vector<std::string> SortedByCollation(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end(),
            [](const std::string& a, const std::string& b) { return CollationKey(a) < CollationKey(b); });
  return texts;
}

TEST_F(LocaleFormats, KeysSortByTheLocalesCollationAndUnderCByBytes) {
  const std::vector<std::string> names = {"/home/ann/Zebra", "/home/ann/apfel", "/home/ann/\xC3\x84pfel",
                                          "/home/ann/banane"};
  {
    InLocale c("C");
    EXPECT_EQ(CollationKey("/home/ann/Zebra"), "/home/ann/Zebra");
    EXPECT_EQ(SortedByCollation(names), (std::vector<std::string>{"/home/ann/Zebra", "/home/ann/apfel",
                                                                  "/home/ann/banane", "/home/ann/\xC3\x84pfel"}));
  }
  InLocale german("de_DE.UTF-8");
  ASSERT_TRUE(german.Ok());
  EXPECT_EQ(SortedByCollation(names), (std::vector<std::string>{"/home/ann/apfel", "/home/ann/\xC3\x84pfel",
                                                                "/home/ann/banane", "/home/ann/Zebra"}));
  // Texts that differ keep different keys, so that a sort never takes one for another.
  EXPECT_NE(CollationKey("a"), CollationKey("A"));
  EXPECT_NE(CollationKey("a\xFF"), CollationKey("a\xFE"));
}

}  // namespace
