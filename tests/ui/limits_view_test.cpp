// SPDX-License-Identifier: GPL-3.0-or-later
// The main window tells what the limits go by: each item's tooltip says when it was dropped and
// the space it takes, and while limits are set the title says the space all items take.
#include <QWidget>

#include <ctime>

#include "platform/progress.h"
#include "platform/text.h"
#include "tests/support/item_tooltip.h"
#include "ui_fixture.h"

namespace {

class LimitsViewTest : public UiTest {
 protected:
  std::string TipOf(const std::string& text) {
    auto* list = static_cast<QWidget*>(GuiModule()->WidgetOf(GetDlgItem(window, IDC_LIST)));
    return item_tooltip::ShownFor(qobject_cast<QAbstractItemView*>(list), IndexOf(window, text));
  }
  std::string Title() {
    return static_cast<QWidget*>(GuiModule()->WidgetOf(window))->windowTitle().toStdString();
  }
  static std::uint64_t SpaceOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_blocks) * 512 : 0;
  }
};

TEST_F(LimitsViewTest, TheTooltipSaysWhenAnItemWasDroppedAndWhatItTakes) {
  AddRecoverable("report.txt", home + "/docs/", std::string(9000, 'r'));
  struct stat info {};
  ASSERT_EQ(lstat((recoverDir + "report.txt").c_str(), &info), 0);
  OpenMainWindow();
  const std::string text = home + "/docs/report.txt";
  char date[128];
  const std::time_t changed = info.st_ctim.tv_sec;
  std::strftime(date, sizeof date, "%c", std::localtime(&changed));
  const std::string space = HumanBytes(SpaceOf(recoverDir + "report.txt"));
  EXPECT_EQ(TipOf(text), text + "\n" + FormatText(kFmtItemDropped, date, space.c_str()));
  EXPECT_EQ(Title(), kCaptionVok) << "no limits set: the title as it was";
  CloseMainWindow();

  Settings.KeepDays = 30;
  AddRecoverable("more.txt", home + "/docs/", std::string(20000, 'm'));
  OpenMainWindow();
  const std::uint64_t both = SpaceOf(recoverDir + "report.txt") + SpaceOf(recoverDir + "more.txt");
  EXPECT_EQ(Title(), FormatText(kFmtTitleWithSpace, kCaptionVok, HumanBytes(both).c_str()));
}

}  // namespace
