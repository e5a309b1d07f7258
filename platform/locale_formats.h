// SPDX-License-Identifier: GPL-3.0-or-later
// The forms of the user's locale that VOK's texts carry: dates and times, the decimal sign,
// yes and no in a terminal, how many columns a text takes there, and the order of a sorted
// list. Under the C locale (and C.UTF-8) each is exactly what VOK has always shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A moment (seconds since the epoch) in local time, as the locale writes a date and a time;
// under C "25/12/2026 09:05:03": day, month and year without leading zeros, and the time.
std::string LocalDateAndTime(std::int64_t seconds);

// The locale's decimal sign ("." under C, "," in German).
std::string DecimalSign();

// Whether an answer typed to a Yes/No question is Yes. Under C "y" or "yes" in any case, blanks
// around it allowed; elsewhere also what the locale takes for yes (its yesexpr, as rpmatch
// reads it: "j" and "ja" in German). Anything else is No.
bool AnswerIsYes(std::string_view answer);

// The columns a terminal gives the character of the UTF-8 text that starts at at, as wcwidth
// tells it (0 for a combining mark, 2 for a wide one); a character the locale cannot tell, or a
// byte that is no UTF-8, counts as two, so that a line is never wider than counted. *next is
// where the next character starts.
int CharacterColumns(std::string_view text, std::size_t at, std::size_t* next);
// The columns the whole text takes.
int TextColumns(std::string_view text);

// A key that puts texts in the order of the locale's collation when keys are compared byte by
// byte (strxfrm), texts the collation takes as equal in byte order; under C the text itself.
// Made once for each text of a list that is sorted.
std::string CollationKey(std::string_view text);
