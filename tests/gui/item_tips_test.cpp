// SPDX-License-Identifier: GPL-3.0-or-later
// What a list's tooltip tells of an item below its text (SetListItemTips), and the window's
// title set by WM_SETTEXT: the window shows when each item was dropped and the space kept so.
#include "gui_support.h"
#include "resources/ids.h"
#include "tests/support/item_tooltip.h"

namespace {

class ItemTipsTest : public ShownMainWindowTest {
 protected:
  void SetUp() override {
    ShownMainWindowTest::SetUp();
    list_ = GetDlgItem(window_, IDC_LIST);
    for (const char* text : {"/home/ann/a.txt", "/home/ann/<b>bold</b>.txt", "/home/ann/folder/"}) {
      SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    Pump();
  }
  void TearDown() override {
    SetListItemTips(list_, {});
    ShownMainWindowTest::TearDown();
  }
  std::string TipAt(int index) {
    return item_tooltip::ShownFor(qobject_cast<QAbstractItemView*>(Widget(list_)), index);
  }

  HWND list_ = nullptr;
};

TEST_F(ItemTipsTest, AnItemsTipTellsWhatVokGivesBelowItsWholeText) {
  std::vector<int> asked;
  SetListItemTips(list_, [&asked](HWND, int index) {
    asked.push_back(index);
    return index == 1 ? std::string() : "dropped <i>then</i>, " + std::to_string(index) + " KiB";
  });
  EXPECT_EQ(TipAt(0), "/home/ann/<b>bold</b>.txt\ndropped <i>then</i>, 0 KiB") << "as plain text";
  EXPECT_EQ(TipAt(1), "/home/ann/a.txt") << "nothing more to tell";
  EXPECT_EQ(TipAt(2), "/home/ann/folder/\ndropped <i>then</i>, 2 KiB");
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2})) << "asked as each tip shows, for the item under the pointer";

  SetListItemTips(list_, {});
  EXPECT_EQ(TipAt(2), "/home/ann/folder/");
}

TEST_F(ItemTipsTest, TheTitleIsWhatWmSettextGives) {
  SetWindowText(window_, "VOK for Quelmo - 12 KiB kept");
  EXPECT_EQ(Widget(window_)->windowTitle().toStdString(), "VOK for Quelmo - 12 KiB kept");
}

}  // namespace
