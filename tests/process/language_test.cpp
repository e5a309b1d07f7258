// SPDX-License-Identifier: GPL-3.0-or-later
// VOK in another language, as processes: under the pseudo-locale en@pseudo, whose every text is
// bracketed, each terminal path prints only texts that came whole from the catalogue; under a
// German desktop's locale it speaks German.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <regex>

#include "tests/support/vok_process.h"

namespace {

using vok_test::Result;
using vok_test::RunOptions;
using vok_test::RunVok;
using vok_test::Tree;

// The locale of a desktop in that language: the pseudo-locale needs only a UTF-8 locale, which
// glibc has built in; de_DE.UTF-8 is built into the build tree from the locales package.
const std::map<std::string, std::string> kPseudo = {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en@pseudo"}};
const std::map<std::string, std::string> kGerman = {
    {"LC_ALL", "\x01"}, {"LANG", "de_DE.UTF-8"}, {"LOCPATH", std::string(VOK_BUILD_DIR) + "/locales"}};

// One way through the terminal: the tree it starts from, its arguments, and the texts of the
// user's own that it shows (names, an option as typed), which no catalogue translates.
struct TerminalPath {
  const char* what;
  bool configured;  // a recover directory is chosen
  std::function<std::vector<std::string>(const Tree&)> args;
  int status;
};

const TerminalPath kTerminalPaths[] = {
    {"--help", true, [](const Tree&) { return std::vector<std::string>{"--help"}; }, 0},
    {"an unknown option", true, [](const Tree&) { return std::vector<std::string>{"--zzz"}; }, 2},
    {"a drop without a recover directory", false,
     [](const Tree& t) { return std::vector<std::string>{t.Source("kept")}; }, 1},
    {"a drop of a missing name", true, [](const Tree& t) { return std::vector<std::string>{t.src + "/gone"}; }, 1},
    {"--list without a recover directory", false, [](const Tree&) { return std::vector<std::string>{"--list"}; }, 1},
};

struct Printed {
  Result result;
  std::vector<std::string> arguments;
};

Printed RunPath(const TerminalPath& path, const std::map<std::string, std::string>& locale) {
  Tree tree;
  if (path.configured) tree.Configure();
  RunOptions options;
  options.keepOutput = true;
  options.env = locale;
  Printed printed;
  printed.arguments = path.args(tree);
  printed.result = RunVok(tree, printed.arguments, options);
  return printed;
}

// What is left of the output once the user's own texts and every text of the pseudo-locale's
// (from a "[" to the first "~]" of the padding) are taken out, where that leaves a letter:
// English that went past the catalogue, or the piece of a text joined from parts.
std::vector<std::string> UnbracketedLines(std::string output, std::vector<std::string> ownTexts) {
  std::sort(ownTexts.begin(), ownTexts.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& own : ownTexts) {
    for (std::size_t at; !own.empty() && (at = output.find(own)) != std::string::npos;) output.erase(at, own.size());
  }
  static const std::regex kPseudoText(R"(\[[^\n]*?~\])");
  // An option's name is the same in every language ("--list", "-0"): it is no text of the
  // catalogue's, and it is taken out too.
  static const std::regex kOptionName(R"((^|[\s,|\[(])--?[A-Za-z0-9][-A-Za-z0-9]*)");
  const std::string rest = std::regex_replace(std::regex_replace(output, kPseudoText, ""), kOptionName, "$1");
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; start < rest.size(); start = end + 1) {
    end = std::min(rest.find('\n', start), rest.size());
    const std::string line = rest.substr(start, end - start);
    auto isLetter = [](unsigned char c) { return std::isalpha(c) || c >= 0x80; };
    if (std::any_of(line.begin(), line.end(), isLetter)) lines.push_back(line);
  }
  return lines;
}

TEST(Language, EveryTerminalPathPrintsOnlyTextsFromTheCatalogue) {
  for (const TerminalPath& path : kTerminalPaths) {
    SCOPED_TRACE(path.what);
    const Printed printed = RunPath(path, kPseudo);
    EXPECT_EQ(printed.result.exitCode, path.status) << printed.result.err;
    const std::string shown = printed.result.out + printed.result.err;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(UnbracketedLines(shown, printed.arguments), std::vector<std::string>{}) << shown;
  }
}

// The same paths where the catalogue is not asked, as under the C locale (which ignores
// LANGUAGE): every one of them is caught, so a text that bypasses the catalogue would be.
TEST(Language, TextsPastTheCatalogueAreCaught) {
  std::map<std::string, std::string> english = kPseudo;
  english["LC_ALL"] = "C";
  for (const TerminalPath& path : kTerminalPaths) {
    SCOPED_TRACE(path.what);
    const Printed printed = RunPath(path, english);
    EXPECT_NE(UnbracketedLines(printed.result.out + printed.result.err, printed.arguments),
              std::vector<std::string>{});
  }
}

// A German desktop sets LANG and nothing else: VOK takes the locale from it at start and finds
// its German catalogue beside itself in the build tree.
TEST(Language, AGermanDesktopGetsGermanText) {
  struct Case {
    const TerminalPath& path;
    const char* begins;
  };
  const Case kCases[] = {
      {kTerminalPaths[0], "Aufruf: vok [OPTION]... [DATEI]...\n"},
      {kTerminalPaths[1], "vok: Unbekannte Option --zzz. "},
      {kTerminalPaths[2], "VOK für Quelmo: Sie müssen einen Wiederherstellungsordner festlegen, "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path.what);
    const Printed printed = RunPath(c.path, kGerman);
    EXPECT_EQ(printed.result.exitCode, c.path.status);
    EXPECT_TRUE((printed.result.out + printed.result.err).starts_with(c.begins))
        << printed.result.out << printed.result.err;
  }
}

}  // namespace
