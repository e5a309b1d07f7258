// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers every layer uses: ASCII case folding, formatting into a std::string, and
// names made safe to print on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Equal when the letters A to Z are taken as a to z; every other byte must match.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// For hash tables whose keys meet as SameIgnoringAsciiCase has them, looked up by any string
// or view without a folded copy.
struct CaseBlindHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};
struct CaseBlindEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameIgnoringAsciiCase(a, b); }
};

// snprintf into a string of whatever length the result needs.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The name unchanged when it holds nothing a terminal would act on; otherwise quoted the way
// `ls` quotes such names: printable runs in single quotes, each control character, C1 code or
// byte that is not UTF-8 as $'\n' or $'\033' (so '\e]0;x\a' can no longer retitle a window).
std::string QuoteForTerminal(std::string_view name);

// Each "%" followed by two hex digits as the byte they spell; any other "%" stays itself.
std::string PercentDecoded(std::string_view text);
