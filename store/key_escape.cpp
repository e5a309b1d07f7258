// SPDX-License-Identifier: GPL-3.0-or-later
// %XX escapes for recover-index keys and values.
#include "store/key_escape.h"

#include "platform/text.h"

namespace {

// The profile service trims every line, so a blank or tab at either end would be lost.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

void AppendEscaped(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}

template <typename MustEscape>
bool Escaped(const std::string& text, std::size_t i, MustEscape mustEscape) {
  const char c = text[i];
  const bool atEnd = i == 0 || i + 1 == text.size();
  return c == '%' || IsLineBreak(c) || (atEnd && IsBlank(c)) || mustEscape(c, i);
}

// Where the first byte that must be escaped is, or the text's length.
template <typename MustEscape>
std::size_t FirstEscaped(const std::string& text, MustEscape mustEscape) {
  std::size_t first = 0;
  while (first < text.size() && !Escaped(text, first, mustEscape)) ++first;
  return first;
}

template <typename MustEscape>
bool NeedsEscape(const std::string& text, MustEscape mustEscape) {
  return FirstEscaped(text, mustEscape) < text.size();
}

template <typename MustEscape>
std::string Escape(const std::string& text, MustEscape mustEscape) {
  auto escaped = [&](std::size_t i) { return Escaped(text, i, mustEscape); };
  // Most names and directories need nothing: they are taken whole.
  const std::size_t first = FirstEscaped(text, mustEscape);
  if (first == text.size()) return text;
  std::string out(text, 0, first);
  out.reserve(text.size() + 8);
  for (std::size_t i = first; i < text.size(); ++i) {
    if (escaped(i)) {
      AppendEscaped(out, static_cast<unsigned char>(text[i]));
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// In a key "=" would end the key, and a leading "[" or ";" would make a section or a comment.
bool MustEscapeInKey(char c, std::size_t i) { return c == '=' || (i == 0 && (c == '[' || c == ';')); }

}  // namespace

std::string EscapeIndexKey(const std::string& name) { return Escape(name, MustEscapeInKey); }

std::string_view IndexKeyOf(const std::string& name, std::string* scratch) {
  if (!NeedsEscape(name, MustEscapeInKey)) return name;
  *scratch = EscapeIndexKey(name);
  return *scratch;
}

std::string EscapeIndexValue(const std::string& directory) {
  return Escape(directory, [](char, std::size_t) { return false; });
}

std::string UnescapeIndexText(const std::string& stored) { return PercentDecoded(stored); }

std::string UnescapeIndexText(std::string&& stored) {
  if (stored.find('%') == std::string::npos) return std::move(stored);
  return PercentDecoded(stored);
}
