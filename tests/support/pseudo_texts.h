// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what VOK showed under the pseudo-locale en@pseudo, which brackets every line of every
// text of the catalogue and accents its letters ("[Çáñçél~~~]"): what is left outside the
// brackets, or English letters inside them, went past the catalogue.
#pragma once

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

namespace vok_test {

// The letters po/pseudo_locale.py always accents; one of them as it is, inside a pseudo text,
// is English that came in through a %s (a text of its own that was not translated).
inline bool IsAccentedInPseudo(char c) { return std::string_view("aceinosuyzACEINOSUYZ").find(c) != std::string_view::npos; }

inline bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// The lines of shown that hold a text that did not come from the catalogue: a letter outside
// every pseudo text, or an English letter inside one. ownTexts are the user's own (names, paths,
// arguments as typed) and the names of options, which no catalogue translates: they are taken
// out first.
inline std::vector<std::string> TextsPastTheCatalogue(std::string shown, std::vector<std::string> ownTexts) {
  std::sort(ownTexts.begin(), ownTexts.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& own : ownTexts) {
    for (std::size_t at; !own.empty() && (at = shown.find(own)) != std::string::npos;) shown.erase(at, own.size());
  }
  // An option's name is the same in every language ("--list", "-0").
  static const std::regex kOptionName(R"((^|[\s,|\[(])--?[A-Za-z0-9][-A-Za-z0-9]*)");
  shown = std::regex_replace(shown, kOptionName, "$1");

  // How deep in pseudo texts each byte lies. Brackets pair up as they nest; a pair whose "]"
  // follows the padding's "~" is a pseudo text, any other a bracket of the text itself
  // ("[OPTION]").
  std::vector<int> depth(shown.size(), 0);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '[') open.push_back(i);
    if (shown[i] != ']' || open.empty()) continue;
    const std::size_t start = open.back();
    open.pop_back();
    if (i == 0 || shown[i - 1] != '~') continue;
    for (std::size_t j = start; j <= i; ++j) ++depth[j];
  }

  std::vector<std::string> past;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= shown.size(); ++i) {
    if (i < shown.size() && shown[i] != '\n') continue;
    bool bad = false;
    for (std::size_t j = lineStart; j < i && !bad; ++j) {
      const char c = shown[j];
      const bool mnemonic = j > 0 && shown[j - 1] == '&';
      bad = IsLetter(c) && (depth[j] == 0 || (IsAccentedInPseudo(c) && !mnemonic));
    }
    if (bad) past.push_back(shown.substr(lineStart, i - lineStart));
    lineStart = i + 1;
  }
  return past;
}

}  // namespace vok_test
