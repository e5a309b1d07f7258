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
std::string Escape(const std::string& text, MustEscape mustEscape) {
  auto escaped = [&](std::size_t i) {
    const char c = text[i];
    const bool atEnd = i == 0 || i + 1 == text.size();
    return c == '%' || IsLineBreak(c) || (atEnd && IsBlank(c)) || mustEscape(c, i);
  };
  // Most names and directories need nothing: they are taken whole.
  std::size_t first = 0;
  while (first < text.size() && !escaped(first)) ++first;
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


}  // namespace

std::string EscapeIndexKey(const std::string& name) {
  // In a key "=" would end the key, and a leading "[" or ";" would make a section or a comment.
  return Escape(name, [](char c, std::size_t i) { return c == '=' || (i == 0 && (c == '[' || c == ';')); });
}

std::string EscapeIndexValue(const std::string& directory) {
  return Escape(directory, [](char, std::size_t) { return false; });
}

std::string UnescapeIndexText(const std::string& stored) { return PercentDecoded(stored); }

std::string UnescapeIndexText(std::string&& stored) {
  if (stored.find('%') == std::string::npos) return std::move(stored);
  return PercentDecoded(stored);
}
