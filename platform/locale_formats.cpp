// SPDX-License-Identifier: GPL-3.0-or-later
// The locale's forms, read from the categories setlocale set up at start (platform/translate.h).
#include "platform/locale_formats.h"

#include <langinfo.h>
#include <stdlib.h>
#include <wchar.h>

#include <clocale>
#include <cstring>
#include <ctime>

#include "platform/text.h"

namespace {

// The C locale and its UTF-8 twin: VOK's own forms, which the tests and scripts read.
bool IsCLocale(int category) {
  const char* name = std::setlocale(category, nullptr);
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// The code point of the well-formed UTF-8 sequence at text[at] and its length; length 0 for a
// stray byte, an overlong form or a surrogate.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t* length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  *length = 0;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  }
  const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (size == 0 || lead > 0xF4 || at + size > text.size()) return 0;
  char32_t code = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  *length = size;
  return code;
}

}  // namespace

std::string LocalDateAndTime(std::int64_t seconds) {
  const std::time_t stamp = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&stamp, &local) == nullptr) local = std::tm{};
  // glibc's "%-d" and "%-m" leave out the leading zero.
  constexpr const char* kOwnForm = "%-d/%-m/%Y %H:%M:%S";
  char text[256];
  std::size_t length = std::strftime(text, sizeof text, IsCLocale(LC_TIME) ? kOwnForm : "%x %X", &local);
  // A locale whose form does not fit the buffer gets VOK's own.
  if (length == 0) length = std::strftime(text, sizeof text, kOwnForm, &local);
  return std::string(text, length);
}

std::string DecimalSign() {
  if (IsCLocale(LC_NUMERIC)) return ".";
  const char* sign = ::nl_langinfo(RADIXCHAR);
  return sign != nullptr && sign[0] != '\0' ? sign : ".";
}

bool AnswerIsYes(std::string_view typed) {
  const std::string answer(Trimmed(typed));
  if (SameIgnoringAsciiCase(answer, "y") || SameIgnoringAsciiCase(answer, "yes")) return true;
  return !IsCLocale(LC_MESSAGES) && !answer.empty() && ::rpmatch(answer.c_str()) == 1;
}

int CharacterColumns(std::string_view text, std::size_t at, std::size_t* next) {
  std::size_t length = 0;
  const char32_t code = DecodeAt(text, at, &length);
  *next = at + (length == 0 ? 1 : length);
  if (length == 1) return 1;
  const int columns = length == 0 ? -1 : ::wcwidth(static_cast<wchar_t>(code));
  return columns < 0 ? 2 : columns;
}

int TextColumns(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) columns += CharacterColumns(text, at, &at);
  return columns;
}

std::string CollationKey(std::string_view text) {
  std::string key(text);
  if (IsCLocale(LC_COLLATE)) return key;
  const std::size_t needed = ::strxfrm(nullptr, key.c_str(), 0);
  std::string transformed(needed + 1, '\0');
  ::strxfrm(transformed.data(), key.c_str(), transformed.size());
  transformed.resize(needed);
  // The text itself after the collation's key decides between texts the collation calls equal;
  // the key holds no NUL, so the one between them keeps a shorter key first.
  transformed.push_back('\0');
  return transformed + key;
}
