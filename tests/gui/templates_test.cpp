// SPDX-License-Identifier: GPL-3.0-or-later
// Structural checks over the dialog templates: names, numbers, ids, geometry, twins, tab order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win_types.h"
#include "gui/dialog_template.h"
#include "resources/ids.h"

namespace {

// Checks the dialog templates as plain data; no window is opened. Each test either walks
// AllDialogTemplates or looks templates up by name through Get, then compares their fields with
// values written out in the test. Dialogs come in pairs, a normal template and a twin with "_S"
// added to its name, so several tables list base names alone and a loop adds the suffix. The tests
// share no changing state and need no order among themselves.
const char* const kBaseNames[] = {"VOKMAIN", "OPTIONS", "MAKEDIR", "VOKSETDIR", "VOKABOUT", "VOKWARN"};

// Works on its own copy, so the template's string stays as it is. The cast to unsigned char
// matters: std::tolower is undefined for negative values, which a plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An unknown name records a failure and yields an empty template, so the caller can carry on
// without a null check. That template is static because the returned reference must outlive the
// call. Loops over its controls run zero times, which leaves the recorded failure to fail the
// test.
const DialogTemplate& Get(const std::string& name) {
  const DialogTemplate* t = FindDialogTemplate(name);
  if (!t) ADD_FAILURE() << "no template " << name;
  static const DialogTemplate kEmpty{};
  return t ? *t : kEmpty;
}

// Class names are matched whole and without regard to case, here and wherever Lower is used below.
bool IsButton(const ControlTemplate& c) { return Lower(c.className) == "borbtn"; }
bool IsRadio(const ControlTemplate& c) { return Lower(c.className) == "borradio"; }

TEST(Templates, TwelveNamedTemplatesWithPairedNumbers) {
  EXPECT_EQ(AllDialogTemplates().size(), 12u);
  std::set<int> numbers;
  for (const char* base : kBaseNames) {
    const DialogTemplate& normal = Get(base);
    const DialogTemplate& twin = Get(std::string(base) + "_S");
    // A twin's number directly follows its normal template's: VOKMAIN is 7, so VOKMAIN_S has to be
    // 8.
    EXPECT_EQ(twin.number, normal.number + 1) << base;
    numbers.insert(normal.number);
    numbers.insert(twin.number);
    EXPECT_STREQ(normal.className, twin.className) << base;
    // Either both templates have a caption or neither does; the wording is compared only when both
    // have one.
    EXPECT_EQ(normal.caption == nullptr, twin.caption == nullptr) << base;
    if (normal.caption && twin.caption) {
      EXPECT_STREQ(normal.caption, twin.caption) << base;
    }
  }
  // A set drops repeats, so this equality shows that the twelve numbers are distinct and leave no
  // gap. With the pairing above, it also forces each normal template to an odd number.
  EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Get("VOKMAIN").number, 7);
  // Compares pointers: a lookup in lower case must find the very same entry, not merely an equal
  // one. Two nulls would also match, but the loop above has already looked VOKMAIN_S up.
  EXPECT_EQ(FindDialogTemplate("vokmain_s"), FindDialogTemplate("VOKMAIN_S"));
  EXPECT_EQ(FindDialogTemplate("VOKMAIN_X"), nullptr);
  EXPECT_EQ(FindDialogTemplate(""), nullptr);
}

TEST(Templates, WindowStyleClassAndFont) {
  for (const DialogTemplate& t : AllDialogTemplates()) {
    SCOPED_TRACE(t.name);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test,
    // true for both VOKMAIN and VOKMAIN_S.
    const bool main = std::string(t.name).rfind("VOKMAIN", 0) == 0;
    EXPECT_STREQ(t.className, main ? "BorDlg_VOK" : "BorDlg");
    // The main window is top-level; every other dialog is a pop-up over its owner.
    EXPECT_EQ((t.style & WS_POPUP) != 0, !main);
    // Dialog templates leave both bits out, whereas every control must carry both, as
    // EveryControlInsideItsDialog checks.
    EXPECT_EQ(t.style & (WS_CHILD | WS_VISIBLE), 0u);
    // A font is named exactly when the template says it sets one.
    EXPECT_EQ((t.style & DS_SETFONT) != 0, t.fontName != nullptr);
    if (t.fontName) {
      EXPECT_STREQ(t.fontName, "Helv");
      EXPECT_EQ(t.fontPoints, 8);
    }
  }
  // Together with the loop above, this means VOKWARN_S must not set DS_SETFONT either.
  EXPECT_EQ(Get("VOKWARN_S").fontName, nullptr);

  struct Frame { const char* name; bool caption, sysMenu, modalFrame; };
  const Frame kFrames[] = {
      {"VOKMAIN", true, true, true},   {"OPTIONS", true, true, true},   {"MAKEDIR", false, false, false},
      {"VOKSETDIR", true, false, true}, {"VOKABOUT", true, true, true}, {"VOKWARN", true, false, true},
  };
  for (const Frame& f : kFrames) {
    for (const std::string& name : {std::string(f.name), std::string(f.name) + "_S"}) {
      SCOPED_TRACE(name);
      const DialogTemplate& t = Get(name);
      // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask has to be
      // compared. A mere non-zero test would take MAKEDIR, which has WS_DLGFRAME but no caption,
      // for a captioned dialog.
      EXPECT_EQ((t.style & WS_CAPTION) == WS_CAPTION, f.caption);
      EXPECT_EQ((t.style & WS_SYSMENU) != 0, f.sysMenu);
      EXPECT_EQ((t.style & DS_MODALFRAME) != 0, f.modalFrame);
      EXPECT_EQ(t.caption != nullptr, f.caption);
      if (!f.caption) {
        EXPECT_NE(t.style & WS_DLGFRAME, 0u);  // a frame, but no caption bar
      }
    }
  }
}

TEST(Templates, IdsUniqueWithinEachDialog) {
  for (const DialogTemplate& t : AllDialogTemplates()) {
    std::set<int> seen;
    for (const ControlTemplate& c : t.controls) {
      // The id -1 may be used by several controls of one dialog, so it is exempt.
      if (c.id == -1) continue;
      EXPECT_TRUE(seen.insert(c.id).second) << t.name << ": id " << c.id << " twice";
    }
  }
}

// A list box shows whole lines only and so ends up to one line (8 vertical units) shorter than
// its template height; everything else must lie inside the client area as given.
TEST(Templates, EveryControlInsideItsDialog) {
  constexpr int kLineHeight = 8;
  for (const DialogTemplate& t : AllDialogTemplates()) {
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(std::string(t.name) + " control " + std::to_string(c.id) + " " + c.text.text);
      EXPECT_GE(c.x, 0);
      EXPECT_GE(c.y, 0);
      EXPECT_GT(c.cx, 0);
      EXPECT_GT(c.cy, 0);
      EXPECT_LE(c.x + c.cx, t.cx);
      // The slack is 7 units, one less than a line: in a dialog 100 units high, a list box may end
      // at 107 but not at 108. Any other control must end at 100 or above.
      const int slack = Lower(c.className) == "listbox" ? kLineHeight - 1 : 0;
      EXPECT_LE(c.y + c.cy, t.cy + slack);
      EXPECT_EQ(c.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
      EXPECT_EQ(c.style & WS_POPUP, 0u);
    }
  }
}

// The twin of a template differs only where its dialog says so: these are all the differences in
// text and style, control by control. Geometry may differ anywhere.
struct TwinDifference {
  const char* twin;
  int id;
  const char* text;     // nullptr: same text as the normal template
  std::uint32_t style;  // used when text is nullptr
};
// An entry changes the text or the style, never both. The two entries for id 1 turn that button
// into an ordinary push button, which is why DefaultButtons expects 0 for VOKSETDIR_S and
// VOKWARN_S; a change here has to agree with that table.
const TwinDifference kTwinDifferences[] = {
    {"VOKMAIN_S", 99, kFaceMnemonic, 0},
    {"VOKSETDIR_S", 1, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {"VOKWARN_S", 1, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};

using Key = std::tuple<int, std::string, std::string, std::uint32_t>;

// Holds what must agree between twins. Position, size and labelFor are left out, so differences in
// those pass this comparison.
Key KeyOf(const ControlTemplate& c) { return {c.id, Lower(c.className), c.text.text, c.style}; }

TEST(Templates, TwinsHaveTheSameControlsButForTheirListedDifferences) {
  for (const char* base : kBaseNames) {
    const std::string twinName = std::string(base) + "_S";
    SCOPED_TRACE(twinName);
    const DialogTemplate& normal = Get(base);
    const DialogTemplate& twin = Get(twinName);
    // Stops the whole test at the first pair whose counts differ; later pairs are then not
    // compared.
    ASSERT_EQ(normal.controls.size(), twin.controls.size());

    // The expected twin is built from the normal template, with the listed differences applied to
    // it.
    std::vector<Key> expected;
    for (const ControlTemplate& c : normal.controls) {
      Key key = KeyOf(c);
      for (const TwinDifference& d : kTwinDifferences) {
        // Both name and id must match, since id 1 is listed for two different twins.
        if (twinName != d.twin || d.id != c.id) continue;
        if (d.text) std::get<2>(key) = d.text;
        else std::get<3>(key) = d.style;
      }
      expected.push_back(key);
    }
    std::vector<Key> actual;
    for (const ControlTemplate& c : twin.controls) actual.push_back(KeyOf(c));
    // Order is checked with the tab order below; here only what each control is.
    std::sort(expected.begin(), expected.end());
    // Sorting both sides makes the comparison independent of order, which VOKMAIN_S and MAKEDIR_S
    // need, yet repeated keys still count.
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
  }
}

// Returns ids in template order, which is what the tab order tests compare. The parameter is a
// plain function pointer, so a lambda passed here cannot capture anything.
std::vector<int> IdsWith(const DialogTemplate& t, bool (*pick)(const ControlTemplate&)) {
  std::vector<int> ids;
  for (const ControlTemplate& c : t.controls)
    if (pick(c)) ids.push_back(c.id);
  return ids;
}

TEST(Templates, TabOrder) {
  struct Case { const char* name; std::vector<int> tabStops; };
  const std::vector<int> options = {401, 406, 410, 412, 408, 998, 405, 2, 1, 100};
  const Case kCases[] = {
      // The lists are tab stops too, for the keyboard.
      {"VOKMAIN", {101, 105, 102, 106, 104, 100, 99}},
      {"VOKMAIN_S", {99, 101, 105, 102, 106, 104, 100}},
      {"OPTIONS", options},
      {"OPTIONS_S", options},
      {"MAKEDIR", {300, 2, 1}},
      {"MAKEDIR_S", {300, 1, 2}},
      {"VOKSETDIR", {100, 2, 1}},
      {"VOKSETDIR_S", {100, 2, 1}},
      {"VOKABOUT", {1}},
      {"VOKABOUT_S", {1}},
      {"VOKWARN", {998, 1}},
      {"VOKWARN_S", {998, 1}},
  };
  for (const Case& c : kCases) {
    const auto tabStop = [](const ControlTemplate& ct) { return (ct.style & WS_TABSTOP) != 0; };
    EXPECT_EQ(IdsWith(Get(c.name), tabStop), c.tabStops) << c.name;
  }
  // Apart from the reordered buttons, the twins keep the normal template's order.
  for (const char* base : {"OPTIONS", "VOKSETDIR", "VOKABOUT", "VOKWARN"}) {
    // Takes every control, not just tab stops. VOKMAIN and MAKEDIR are not in this loop because
    // their twins reorder buttons: 99 moves from last to first, and 2, 1 becomes 1, 2.
    const auto any = [](const ControlTemplate&) { return true; };
    EXPECT_EQ(IdsWith(Get(base), any), IdsWith(Get(std::string(base) + "_S"), any)) << base;
  }
}

TEST(Templates, DefaultButtons) {
  struct Case { const char* name; int defaultId; };  // 0: no default button
  const Case kCases[] = {
      {"VOKMAIN", 99}, {"VOKMAIN_S", 99}, {"OPTIONS", 1},  {"OPTIONS_S", 1},
      {"MAKEDIR", 1},  {"MAKEDIR_S", 1},  {"VOKSETDIR", 1}, {"VOKSETDIR_S", 0},
      {"VOKABOUT", 1}, {"VOKABOUT_S", 1}, {"VOKWARN", 1},  {"VOKWARN_S", 0},
  };
  for (const Case& c : kCases) {
    // All default buttons are collected, so a second one fails the comparison just as a missing
    // one does. Where the table says 0, the list must be empty.
    std::vector<int> defaults;
    for (const ControlTemplate& ct : Get(c.name).controls)
      if (IsButton(ct) && (ct.style & 0xF) == BS_DEFPUSHBUTTON) defaults.push_back(ct.id);
    EXPECT_EQ(defaults, c.defaultId ? std::vector<int>{c.defaultId} : std::vector<int>{}) << c.name;
  }
  // Every picture button is a push button of one of the two kinds and a tab stop.
  for (const DialogTemplate& t : AllDialogTemplates())
    for (const ControlTemplate& c : t.controls)
      if (IsButton(c)) {
        // The low four bits hold the button kind; BS_PUSHBUTTON is 0 and BS_DEFPUSHBUTTON is 1, so
        // the bound admits exactly these two.
        EXPECT_LE(c.style & 0xF, BS_DEFPUSHBUTTON) << t.name << " " << c.id;
        EXPECT_NE(c.style & WS_TABSTOP, 0u) << t.name << " " << c.id;
      }
}

// The radio buttons fall into the four pairs of switches when grouped by WS_GROUP.
TEST(Templates, RadioPairsAreGroupedByGroupStyle) {
  const std::vector<std::vector<int>> pairs = {{402, 401}, {407, 406}, {411, 410}, {413, 412}};
  for (const char* name : {"OPTIONS", "OPTIONS_S"}) {
    std::vector<std::vector<int>> groups;
    for (const ControlTemplate& c : Get(name).controls) {
      if (!IsRadio(c)) continue;
      EXPECT_EQ(c.style & 0xF, BS_AUTORADIOBUTTON) << c.id;
      // A radio with WS_GROUP starts a new group and those after it join. If 407 lost the style,
      // the first group would become 402, 401, 407, 406. The first radio opens a group in any
      // case, so that back() below has an element to return.
      if ((c.style & WS_GROUP) || groups.empty()) groups.emplace_back();
      groups.back().push_back(c.id);
    }
    EXPECT_EQ(groups, pairs) << name;
  }
}

TEST(Templates, ListBoxStyles) {
  const std::uint32_t extended = LBS_SORT | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_MULTIPLESEL;
  struct Case { const char* name; bool extendedSelection; };
  const Case kCases[] = {{"VOKMAIN", true}, {"VOKMAIN_S", true}, {"OPTIONS", false},
                         {"OPTIONS_S", false}, {"VOKSETDIR", false}, {"VOKSETDIR_S", false}};
  for (const Case& c : kCases) {
    int lists = 0;
    for (const ControlTemplate& ct : Get(c.name).controls) {
      if (Lower(ct.className) != "listbox") continue;
      ++lists;
      EXPECT_EQ(ct.id, 100) << c.name;
      EXPECT_EQ(ct.style & (LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL),
                LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL) << c.name;
      // Sorting and notifying are already required above, so the outcome here depends on
      // LBS_EXTENDEDSEL and LBS_MULTIPLESEL both being set.
      EXPECT_EQ((ct.style & extended) == extended, c.extendedSelection) << c.name;
    }
    EXPECT_EQ(lists, 1) << c.name;
  }
}

TEST(Templates, StaticAlignmentAndIcons) {
  struct Case { const char* name; const char* text; std::uint32_t kind; };
  const Case kCases[] = {
      {"VOKMAIN", "VOK for Quelmo", SS_RIGHT},      {"VOKMAIN", "Ver %s", SS_RIGHT},
      {"VOKMAIN", "Recoverable &files:", SS_CENTER}, {"VOKMAIN", "Directory:", SS_LEFT},
      {"VOKMAIN", "VOK1", SS_ICON},                  {"VOKABOUT", "VOK1", SS_ICON},
      {"VOKABOUT", "Version %s", SS_CENTER},       {"OPTIONS", "D&irectory:", SS_LEFT},
  };
  for (const Case& c : kCases) {
    for (const std::string& name : {std::string(c.name), std::string(c.name) + "_S"}) {
      int found = 0;
      for (const ControlTemplate& ct : Get(name).controls)
        if (Lower(ct.className) == "static" && std::string(ct.text) == c.text) {
          // Counting matters: without it, a text that was reworded in the template would match
          // nothing and its style check would be skipped unnoticed. The match is exact, including
          // "&" and "%s".
          ++found;
          EXPECT_EQ(ct.style & 0xF, c.kind) << name << " " << c.text;
        }
      EXPECT_EQ(found, 1) << name << " " << c.text;
    }
  }
}

// Each label names one control: the one its mnemonic moves the focus to and that a screen reader
// calls by the label's text. The texts the program sets (paths, names) carry no mnemonic.
TEST(Templates, LabelsNameTheirControlsAndShownNamesHaveNoMnemonic) {
  struct Case { const char* name; const char* label; int labelFor; };
  const Case kCases[] = {
      {"VOKMAIN", "Recoverable &files:", IDC_LIST},  {"VOKMAIN", "Directory:", IDC_DIRECTORY_LABEL},
      {"OPTIONS", "D&irectory:", IDC_LIST},          {"MAKEDIR", "&New directory:", IDC_NEW_NAME},
      {"VOKSETDIR", "&New directory:", IDC_LIST},    {"VOKSETDIR", "File(s):", IDC_NAMES},
  };
  for (const Case& c : kCases) {
    for (const std::string& name : {std::string(c.name), std::string(c.name) + "_S"}) {
      // Gathers the target of each control with this text, so a missing label, a duplicate and a
      // wrong target all fail the one comparison.
      std::vector<int> named;
      for (const ControlTemplate& ct : Get(name).controls)
        if (std::string(ct.text) == c.label) named.push_back(ct.labelFor);
      EXPECT_EQ(named, std::vector<int>{c.labelFor}) << name << " " << c.label;
    }
  }
  struct Shown { const char* name; int id; };
  const Shown kShown[] = {{"VOKMAIN", IDC_DIRECTORY_LABEL}, {"OPTIONS", IDC_OPTIONS_DIRECTORY},
                          {"VOKSETDIR", IDC_NEW_DIRECTORY}, {"VOKSETDIR", IDC_NAMES}};
  for (const Shown& c : kShown) {
    for (const std::string& name : {std::string(c.name), std::string(c.name) + "_S"}) {
      for (const ControlTemplate& ct : Get(name).controls) {
        if (ct.id == c.id) {
          // Without SS_NOPREFIX a static control takes "&" as a mnemonic mark: a directory called
          // A&B would show as AB with the B underlined.
          EXPECT_NE(ct.style & SS_NOPREFIX, 0u) << name << " " << c.id;
        }
      }
    }
  }
}

// The edit box must not scroll sideways: it takes only as much text as it shows.
TEST(Templates, NameEditDoesNotScrollSideways) {
  for (const char* name : {"MAKEDIR", "MAKEDIR_S"}) {
    int edits = 0;
    for (const ControlTemplate& c : Get(name).controls)
      if (Lower(c.className) == "edit") {
        ++edits;
        EXPECT_EQ(c.id, 300);
        EXPECT_EQ(c.style & ES_AUTOHSCROLL, 0u);
        EXPECT_EQ(c.style & (WS_TABSTOP | WS_BORDER), WS_TABSTOP | WS_BORDER);
      }
    EXPECT_EQ(edits, 1) << name;
  }
}

// Every frame panel encloses the controls it is said to frame.
TEST(Templates, FramesEncloseTheirControls) {
  struct Case { const char* name; int frameId; std::vector<int> inside; };
  const Case kCases[] = {
      {"VOKMAIN", 107, {103}},
      {"OPTIONS", 101, {404}},
      {"MAKEDIR", 301, {300}},
      {"VOKSETDIR", 101, {200}},
      {"VOKSETDIR", 102, {201}},
      {"VOKABOUT", 103, {1}},
  };
  for (const Case& c : kCases) {
    for (const std::string& name : {std::string(c.name), std::string(c.name) + "_S"}) {
      std::map<int, const ControlTemplate*> byId;
      // Controls with id -1 overwrite one another in the map, which does no harm as no case asks
      // for that id. The pointers stay good because Get returns a reference to the template, not a
      // copy.
      for (const ControlTemplate& ct : Get(name).controls) byId[ct.id] = &ct;
      // Must come before the lookup: operator[] would add a null pointer for a missing id, and the
      // next line would dereference it.
      ASSERT_TRUE(byId.count(c.frameId)) << name;
      const ControlTemplate& f = *byId[c.frameId];
      for (int id : c.inside) {
        ASSERT_TRUE(byId.count(id)) << name << " " << id;
        const ControlTemplate& in = *byId[id];
        // Touching edges count as inside. Both rectangles are measured from the dialog's corner,
        // so no offset is needed: a frame at x 10 with width 50 holds anything from 10 to 60.
        EXPECT_TRUE(in.x >= f.x && in.y >= f.y && in.x + in.cx <= f.x + f.cx && in.y + in.cy <= f.y + f.cy)
            << name << ": " << id << " outside frame " << c.frameId;
      }
    }
  }
}

}  // namespace
