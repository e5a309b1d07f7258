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
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool atEnd = i == 0 || i + 1 == text.size();
    if (c == '%' || IsLineBreak(c) || (atEnd && IsBlank(c)) || mustEscape(c, i)) {
      AppendEscaped(out, static_cast<unsigned char>(c));
    } else {
      out.push_back(c);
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
