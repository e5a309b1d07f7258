// SPDX-License-Identifier: GPL-3.0-or-later
// Every window, dialog and box of VOK in another language, as the language tour shows them
// (tests/process/language_tour.cpp): under the pseudo-locale every text came from the
// catalogue, and under the pseudo-locale and German every text fits, whole and readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "helper_support.h"
#include "rel_support.h"
#include "tests/support/pseudo_texts.h"

namespace {

using rel::Home;

const std::map<std::string, std::string> kPseudo = {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en@pseudo"}};
const std::map<std::string, std::string> kGerman = {
    {"LC_ALL", "\x01"}, {"LANG", "de_DE.UTF-8"}, {"LOCPATH", std::string(VOK_BUILD_DIR) + "/locales"}};
const std::map<std::string, std::string> kEnglish = {{"LC_ALL", "C"}, {"LANGUAGE", "en@pseudo"}};

// No label is set smaller than this.
constexpr double kReadablePoints = 7;

struct ShownText {
  std::string window;
  int id = 0;
  std::string kind;
  bool whole = false;
  double points = 0;
  bool picture = false;
  std::string text;
};
struct Box {
  std::string caption, text;
};
struct Tour {
  std::vector<ShownText> texts;
  std::vector<Box> boxes;
  std::vector<std::string> said;  // on standard error: what a cancelled drop did not reach
  std::vector<std::string> failures;  // what the tour itself could not do
  bool done = false;
  std::vector<std::string> ownTexts;  // the home's paths and the file's name, shown as they are
};

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// A recover directory with one file whose original place holds a file again, and every
// question on: the tour's Recover and Empty each ask theirs.
Tour RunTour(const std::map<std::string, std::string>& locale) {
  Home home;
  const std::string bin = home.dir.path + "bin/";
  const std::string src = home.dir.path + "src/";
  rel::fs::create_directories(bin);
  chmod(bin.c_str(), 0700);
  rel::fs::create_directories(src);
  rel::WriteFile(bin + "report.txt", "kept");
  rel::WriteFile(src + "report.txt", "new");
  home.WriteIni(Home::VokSection(bin, 1) + "[RECOVER]\nreport.txt=" + src + "\n");

  rel::Launch launch;
  launch.program = "/proc/self/exe";
  launch.args = {"--language-tour"};
  launch.env = locale;
  launch.env["QT_QPA_PLATFORM"] = "offscreen";
  launch.pipeOutput = true;
  rel::Child child = rel::Start(home, launch);
  Tour tour;
  for (const std::string& line : rel::ReadLines(child.output)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() == 8 && f[0] == "TEXT") {
      tour.texts.push_back({f[1], std::stoi(f[2]), f[3], f[4] == "1", std::stod(f[5]), f[6] == "1", Unescaped(f[7])});
    } else if (f.size() == 3 && f[0] == "BOX") {
      tour.boxes.push_back({Unescaped(f[1]), Unescaped(f[2])});
    } else if (f.size() == 2 && f[0] == "SAID") {
      tour.said.push_back(Unescaped(f[1]));
    } else if (line == "done") {
      tour.done = true;
    } else {
      tour.failures.push_back(line);
    }
  }
  const rel::Ended ended = rel::Wait(child);
  if (!ended.exited || ended.code != 0) tour.failures.push_back("the tour ended badly: " + ended.err);
  tour.ownTexts = {bin, bin.substr(0, bin.size() - 1), src.substr(0, src.size() - 1), home.dir.path, "report.txt",
                   home.dir.path + "dropped/"};
  return tour;
}

std::string Where(const ShownText& t) { return t.window + " " + std::to_string(t.id) + " " + t.kind + ": " + t.text; }

// The windows the tour must have been through, in both sizes.
void ExpectEveryWindow(const Tour& tour) {
  EXPECT_TRUE(tour.done);
  EXPECT_EQ(tour.failures, std::vector<std::string>{});
  std::set<std::string> seen;
  for (const ShownText& t : tour.texts) seen.insert(t.window);
  for (const char* name : {"VOKMAIN", "OPTIONS", "VOKABOUT", "MAKEDIR", "VOKSETDIR", "VOKWARN", "VOKPROGRESS"}) {
    EXPECT_TRUE(seen.count(name)) << name;
    EXPECT_TRUE(seen.count(std::string(name) + "_S")) << name << "_S";
  }
  // In each size: Make Dir's refusal, Recover's question, the recover directory gone, and
  // Empty's question; and the names a cancelled drop left.
  EXPECT_EQ(tour.boxes.size(), 8u);
  ASSERT_EQ(tour.said.size(), 1u);
  EXPECT_NE(tour.said.front().find("/dropped/4\n"), std::string::npos) << tour.said.front();
}

// Every text shows whole and readable: nothing cut short, no line lost, no label under 7 pt; and
// every picture button keeps its picture, the library's OK, Cancel and Help too.
void ExpectEveryTextFits(const Tour& tour) {
  for (const ShownText& t : tour.texts) {
    EXPECT_TRUE(t.whole) << "cut short: " << Where(t);
    EXPECT_GE(t.points, kReadablePoints) << "too small: " << Where(t);
    if (t.kind == "borbtn") {
      EXPECT_TRUE(t.picture) << "no picture: " << Where(t);
    }
  }
}

std::vector<std::string> Past(const std::string& text, const Tour& tour) {
  return vok_test::TextsPastTheCatalogue(text, tour.ownTexts);
}

TEST(LanguageWindows, EveryWindowAndBoxShowsOnlyTextsFromTheCatalogueAndEveryTextFits) {
  const Tour tour = RunTour(kPseudo);
  ExpectEveryWindow(tour);
  for (const ShownText& t : tour.texts) {
    EXPECT_EQ(Past(t.text, tour), std::vector<std::string>{}) << Where(t);
  }
  for (const Box& box : tour.boxes) {
    EXPECT_EQ(Past(box.caption, tour), std::vector<std::string>{}) << box.caption;
    EXPECT_EQ(Past(box.text, tour), std::vector<std::string>{}) << box.text;
  }
  for (const std::string& said : tour.said) EXPECT_EQ(Past(said, tour), std::vector<std::string>{}) << said;
  ExpectEveryTextFits(tour);
}

// The same tour where the catalogue is not asked: what it reports is English, and caught.
TEST(LanguageWindows, TextsPastTheCatalogueAreCaught) {
  const Tour tour = RunTour(kEnglish);
  ExpectEveryWindow(tour);
  // Every text of VOK's, that is every one but the names and paths the window shows.
  int ownTexts = 0;
  for (const ShownText& t : tour.texts) {
    const std::string trimmed = t.text.substr(0, t.text.find_last_not_of(' ') + 1);
    const bool own = std::find(tour.ownTexts.begin(), tour.ownTexts.end(), trimmed) != tour.ownTexts.end();
    ownTexts += own ? 1 : 0;
    if (!own) {
      EXPECT_NE(Past(t.text, tour), std::vector<std::string>{}) << Where(t);
    }
  }
  EXPECT_LE(ownTexts, 14);  // a path or a name in each of the seven windows, in each size
  for (const Box& box : tour.boxes) EXPECT_NE(Past(box.text, tour), std::vector<std::string>{}) << box.text;
  for (const std::string& said : tour.said) EXPECT_NE(Past(said, tour), std::vector<std::string>{}) << said;
}

TEST(LanguageWindows, EveryGermanTextFits) {
  const Tour tour = RunTour(kGerman);
  ExpectEveryWindow(tour);
  ExpectEveryTextFits(tour);
  // German indeed: the main window's caption as the catalogue gives it.
  ASSERT_FALSE(tour.texts.empty());
  EXPECT_EQ(tour.texts.front().text, "VOK für Quelmo");
}

}  // namespace
