// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII case folding, formatting into a std::string, and terminal-safe quoting of names.
#include "platform/text.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// FNV-1a over the bytes folded to lower case, so that spellings of one name meet.
std::size_t CaseBlindHash::operator()(std::string_view text) const {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] that a terminal shows as a
// character, or 0 for a control character, a C1 code, an overlong form or a stray byte.
std::size_t PrintableLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x20 || lead == 0x7F) return 0;
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(at + 1);
  if (lead == 0xC2 && second < 0xA0) return 0;           // U+0080 to U+009F: the C1 controls
  if (lead == 0xE0 && second < 0xA0) return 0;           // overlong
  if (lead == 0xED && second >= 0xA0) return 0;          // surrogates
  if (lead == 0xF0 && second < 0x90) return 0;           // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;          // beyond U+10FFFF
  return length;
}

void AppendEscape(std::string& out, unsigned char c) {
  static const char kNamed[] = "abtnvfr";  // \a (7) to \r (13)
  out += "$'\\";
  if (c >= 7 && c <= 13) {
    out.push_back(kNamed[c - 7]);
  } else {
    out.push_back(static_cast<char>('0' + (c >> 6)));
    out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
    out.push_back(static_cast<char>('0' + (c & 7)));
  }
  out.push_back('\'');
}

}  // namespace

std::string QuoteForTerminal(std::string_view name) {
  bool needed = false;
  for (std::size_t at = 0; at < name.size() && !needed;) {
    const std::size_t length = PrintableLength(name, at);
    needed = length == 0;
    at += length;
  }
  if (!needed) return std::string(name);
  std::string out;
  bool quoted = false;  // inside a '...' run
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = PrintableLength(name, at);
    if (length == 0) {
      if (quoted) out.push_back('\'');
      quoted = false;
      AppendEscape(out, static_cast<unsigned char>(name[at++]));
      continue;
    }
    if (!quoted) out.push_back('\'');
    quoted = true;
    if (name[at] == '\'') {
      out += "'\\''";
    } else {
      out.append(name, at, length);
    }
    at += length;
  }
  if (quoted) out.push_back('\'');
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string PercentDecoded(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (high >= 0 && low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
