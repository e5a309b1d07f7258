// SPDX-License-Identifier: GPL-3.0-or-later
// Words that are too long for their control: a radio's label and a frame's title are condensed,
// then cut short with an ellipsis; a text of several lines keeps the lines that fit and ends
// the last in an ellipsis, where it once lost them unseen.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "gui/shown_texts.h"
#include "gui_support.h"
#include "platform/window.h"
#include "resources/ids.h"

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

// How the control of that id shows its words, as the module tells a test.
GuiShownText ShownTextOf(HWND window, int id) {
  static const auto shownTexts = reinterpret_cast<GuiShownTextsProc>(
      ::dlsym(::dlopen(VOK_GUI_MODULE, RTLD_NOW | RTLD_NOLOAD), GUI_SHOWN_TEXTS_SYMBOL));
  std::vector<GuiShownText> texts(64);
  const int count = shownTexts(window, texts.data(), static_cast<int>(texts.size()));
  for (int i = 0; i < count && i < static_cast<int>(texts.size()); ++i) {
    if (texts[static_cast<std::size_t>(i)].id == id) return texts[static_cast<std::size_t>(i)];
  }
  ADD_FAILURE() << "no words shown for " << id;
  return {};
}

bool EndsWith(const std::string& text, const std::string& end) { return text.ends_with(end); }

class TextFitting : public ::testing::Test {
 protected:
  void SetUp() override { ResetRecording(); }
  void TearDown() override {
    ResetRecording();
    Pump();
  }
};

TEST_F(TextFitting, ARadiosLabelIsCondensedThenCutShortWhereItEnds) {
  HWND options = CtlCreateDialog(nullptr, "OPTIONS", nullptr, RecordingProc);
  ASSERT_NE(options, nullptr);
  struct Case {
    const char* text;
    bool whole;
  };
  const Case kCases[] = {
      {"Recoverable", true},
      {"Recoverable for later", true},  // a little long: a narrower face holds it
      {"Recoverable, kept in the recover directory for later", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    SetDlgItemText(options, IDC_RECOVERABLE, c.text);
    const GuiShownText shown = ShownTextOf(options, IDC_RECOVERABLE);
    EXPECT_STREQ(shown.text, c.text);
    EXPECT_EQ(shown.whole, c.whole ? 1 : 0);
    if (c.whole) {
      EXPECT_STREQ(shown.shown, c.text);
    } else {
      EXPECT_TRUE(EndsWith(shown.shown, kEllipsis)) << shown.shown;
      EXPECT_TRUE(std::string(c.text).starts_with(std::string(shown.shown, std::string(shown.shown).size() - 3)));
    }
  }
  DestroyWindow(options);
}

TEST_F(TextFitting, AFramesTitleIsCondensedThenCutShortWhereItEnds) {
  HWND progress = Gui().OpenProgress(nullptr, "Moving files", nullptr, nullptr);
  ASSERT_NE(progress, nullptr);
  SetDlgItemText(progress, IDC_PROGRESS_FRAME, "A title that fits");
  EXPECT_EQ(ShownTextOf(progress, IDC_PROGRESS_FRAME).whole, 1);
  const std::string longTitle = "A title far too long for the frame it names, which is only so wide, and no wider";
  SetDlgItemText(progress, IDC_PROGRESS_FRAME, longTitle.c_str());
  const GuiShownText shown = ShownTextOf(progress, IDC_PROGRESS_FRAME);
  EXPECT_EQ(shown.whole, 0);
  EXPECT_TRUE(EndsWith(shown.shown, kEllipsis)) << shown.shown;
  EXPECT_TRUE(longTitle.starts_with(std::string(shown.shown, std::string(shown.shown).size() - 3)));
  Gui().CloseProgress(progress);
}

// Set Dir's names are a text of two lines: a longer list keeps its first line whole and ends the
// second in an ellipsis, so that the user sees there is more.
TEST_F(TextFitting, ATextOfSeveralLinesEndsItsLastLineInAnEllipsis) {
  HWND setDir = CtlCreateDialog(nullptr, "VOKSETDIR", nullptr, RecordingProc);
  ASSERT_NE(setDir, nullptr);
  std::string names;
  for (int i = 0; i < 40; ++i) names += "report-" + std::to_string(i) + ".txt ";
  SetDlgItemText(setDir, IDC_NAMES, names.c_str());
  const std::string shown = ShownTextOf(setDir, IDC_NAMES).shown;
  const std::size_t lineEnd = shown.find('\n');
  ASSERT_NE(lineEnd, std::string::npos) << shown;
  EXPECT_EQ(shown.find('\n', lineEnd + 1), std::string::npos) << "more lines than the box has: " << shown;
  EXPECT_TRUE(names.starts_with(shown.substr(0, lineEnd))) << shown;
  EXPECT_TRUE(EndsWith(shown, kEllipsis)) << shown;
  // A short list shows whole.
  SetDlgItemText(setDir, IDC_NAMES, "a.txt b.txt");
  EXPECT_STREQ(ShownTextOf(setDir, IDC_NAMES).shown, "a.txt b.txt");
  DestroyWindow(setDir);
}

}  // namespace
