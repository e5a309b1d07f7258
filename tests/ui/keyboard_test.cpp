// SPDX-License-Identifier: GPL-3.0-or-later
// The window without a mouse: sequences of keys typed into the real main window and its dialogs,
// each to the control that has the focus, and the state each sequence must leave.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
const Key Tab{Qt::Key_Tab};
const Key Enter{Qt::Key_Return};
const Key Space{Qt::Key_Space};
const Key Escape{Qt::Key_Escape};
const Key Down{Qt::Key_Down};
const Key ShiftDown{Qt::Key_Down, Qt::ShiftModifier};
constexpr Key Alt(Qt::Key key) { return {key, Qt::AltModifier}; }

QWidget* Widget(HWND window) { return static_cast<QWidget*>(GuiModule()->WidgetOf(window)); }

// Each key goes where the keyboard is: the control of the window that has the focus.
void Type(HWND window, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    QWidget* top = Widget(window);
    if (top == nullptr) return;  // a key before this one closed it
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QTest::keyClick(target, key.key, key.modifiers);
  }
}

// The control of the window that has the focus; 0 for none there.
int FocusedId(HWND window) {
  HWND focused = GetFocus();
  return focused != nullptr && GetParent(focused) == window ? GetDlgCtrlID(focused) : 0;
}

// What a dialog's keys leave, read before the script ends it (if the keys have not).
struct DialogAfter {
  int focus = 0;                  // the control with the focus once the keys are typed
  std::vector<int> checked;       // the radios checked then
};

struct KeyCase {
  const char* what;
  std::vector<Key> mainKeys;                          // typed into the main window
  std::map<std::string, std::vector<Key>> dialogKeys;  // typed into each dialog as it shows
  // What must hold afterwards.
  std::vector<std::string> shown;                     // the dialogs that showed, in order
  std::map<std::string, DialogAfter> dialogAfter;     // for dialogs whose state is checked
  int mainFocus;                                      // the main window's focused control
  int selected;                                       // items selected in the list
  const char* warnEmpty;                              // WarnEmpty in VOK.INI ("<none>": not written)
  bool emptyAsked = false;                            // Empty's question was put
};

const std::vector<int> kOptionsRadios = {IDC_DELETE, IDC_RECOVERABLE, IDC_WARN_DELETE_OFF, IDC_WARN_DELETE_ON,
                                         IDC_WARN_RECOVER_OFF, IDC_WARN_RECOVER_ON, IDC_WARN_EMPTY_OFF,
                                         IDC_WARN_EMPTY_ON};
const std::vector<int> kDefaultsChecked = {IDC_RECOVERABLE, IDC_WARN_DELETE_ON, IDC_WARN_RECOVER_ON, IDC_WARN_EMPTY_ON};

const KeyCase kCases[] = {
    // Enter on a focused push button presses it: Cancel cancels, whatever the default button.
    {"Options: Off under Warn - Empty, Tab to Cancel, Enter cancels",
     {Alt(Qt::Key_O)},
     {{"OPTIONS", {Alt(Qt::Key_E), Down, Tab, Tab, Tab, Tab, Enter}}},
     {"OPTIONS"},
     {},
     IDC_EXIT,
     0,
     "<none>"},
    {"Options: Off under Warn - Empty, Enter presses the default OK",
     {Alt(Qt::Key_O)},
     {{"OPTIONS", {Alt(Qt::Key_E), Down, Enter}}},
     {"OPTIONS"},
     {},
     IDC_EXIT,
     0,
     "0"},
    {"Main window: Tab to Options, Enter opens Options and leaves the window open",
     {Tab, Enter},
     {{"OPTIONS", {Escape}}},
     {"OPTIONS"},
     {},
     IDC_EXIT,
     0,
     "<none>"},
    {"Main window: Tab to Empty, Enter asks to empty; the window stays",
     {Tab, Tab, Tab, Enter},
     {},
     {},
     {},
     IDC_EMPTY,
     0,
     "<none>",
     true},
    // Options opens at the checked radio of its first group: a Space there changes nothing.
    {"Options opens on the checked radio; Space changes nothing",
     {Alt(Qt::Key_O)},
     {{"OPTIONS", {Space}}},
     {"OPTIONS"},
     {{"OPTIONS", {IDC_RECOVERABLE, kDefaultsChecked}}},
     IDC_EXIT,
     0,
     "<none>"},
    // Tab reaches a group at its checked radio; the arrow keys move within it and check.
    {"Options: Tab into a group lands on its checked radio, Down checks the other",
     {Alt(Qt::Key_O)},
     {{"OPTIONS", {Tab, Tab, Down}}},
     {"OPTIONS"},
     {{"OPTIONS", {IDC_WARN_RECOVER_OFF, {IDC_RECOVERABLE, IDC_WARN_DELETE_ON, IDC_WARN_RECOVER_OFF, IDC_WARN_EMPTY_ON}}}},
     IDC_EXIT,
     0,
     "<none>"},
    // After a child dialog the focus is back where it was: not on the first radio.
    {"Options: About and back, the focus is on About",
     {Alt(Qt::Key_O)},
     {{"OPTIONS", {Tab, Tab, Tab, Tab, Enter}}, {"VOKABOUT", {Enter}}},
     {"OPTIONS", "VOKABOUT"},
     {{"OPTIONS", {IDC_ABOUT, kDefaultsChecked}}},
     IDC_EXIT,
     0,
     "<none>"},
    {"Options: Make Dir cancelled, the focus is on Make Dir",
     {Alt(Qt::Key_O)},
     {{"OPTIONS", {Tab, Tab, Tab, Tab, Tab, Tab, Enter}}, {"MAKEDIR", {Escape}}},
     {"OPTIONS", "MAKEDIR"},
     {{"OPTIONS", {IDC_MAKE_DIR, kDefaultsChecked}}, {"MAKEDIR", {IDC_NEW_NAME, {}}}},
     IDC_EXIT,
     0,
     "<none>"},
    // The list is a tab stop: Space selects, Shift and the arrows extend.
    {"Main window: Tab to the list, Space and Shift+Down select two files",
     {Tab, Tab, Tab, Tab, Space, ShiftDown},
     {},
     {},
     {},
     IDC_LIST,
     2,
     "<none>"},
    {"Main window: the list's label takes the keyboard to it (Alt+F), Down selects one file",
     {Alt(Qt::Key_F), Down},
     {},
     {},
     {},
     IDC_LIST,
     1,
     "<none>"},
    // Set Dir's list is a tab stop too, and its label's mnemonic reaches it.
    {"Set Dir: the directory list takes the keyboard (Tab, and Alt+N)",
     {Alt(Qt::Key_F), Down, Alt(Qt::Key_S)},
     {{"VOKSETDIR", {Tab, Alt(Qt::Key_N), Escape}}},
     {"VOKSETDIR"},
     {{"VOKSETDIR", {IDC_LIST, {}}}},
     IDC_EXIT,
     1,
     "<none>"},
};

// A case is told by what it does, in test names and failures.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class KeyboardTest : public UiTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardTest, KeysLeaveTheWindowAsTheUserMeantIt) {
  const KeyCase& c = GetParam();
  const std::string docs = home + "/docs/";
  AddRecoverable("a.txt", docs);
  AddRecoverable("b.txt", docs);
  AddRecoverable("c.txt", docs);
  answer = [](const Box&) { return IDNO; };
  std::map<std::string, DialogAfter> after;
  for (const auto& [name, keys] : c.dialogKeys) {
    scripts[name] = [&, name = name, keys = keys](HWND dialog) {
      Type(dialog, keys);
      if (!IsWindowEnabled(dialog) || Widget(dialog) == nullptr || !Widget(dialog)->isVisible()) return;
      DialogAfter& seen = after[name];
      seen.focus = FocusedId(dialog);
      if (name == "OPTIONS") {
        for (int id : kOptionsRadios)
          if (IsDlgButtonChecked(dialog, id)) seen.checked.push_back(id);
      }
      EndDialog(dialog, 0);
    };
  }
  OpenMainWindow();
  QCoreApplication::processEvents();  // the window system makes the window active
  ASSERT_EQ(QApplication::activeWindow(), Widget(window));
  ASSERT_EQ(FocusedId(window), IDC_EXIT);
  Type(window, c.mainKeys);

  EXPECT_EQ(shown, c.shown);
  for (const auto& [name, expected] : c.dialogAfter) {
    ASSERT_EQ(after.count(name), 1u) << name << " was over before its keys were typed";
    EXPECT_EQ(after[name].focus, expected.focus) << name;
    EXPECT_EQ(after[name].checked, expected.checked) << name;
  }
  ASSERT_NE(Widget(window), nullptr) << "the main window was closed";
  EXPECT_EQ(FocusedId(window), c.mainFocus);
  EXPECT_EQ(SendDlgItemMessage(window, IDC_LIST, LB_GETSELCOUNT, 0, 0), c.selected);
  EXPECT_EQ(Enabled(window, IDC_RECOVER), c.selected > 0);
  EXPECT_EQ(IniValue("VOK", "WarnEmpty"), c.warnEmpty);
  bool asked = false;
  for (const Box& box : boxes) asked = asked || box.text == kMsgEmptyQuestion;
  EXPECT_EQ(asked, c.emptyAsked);
  EXPECT_EQ(Items(window).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyboardTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace

namespace {

// The window system makes the main window active while Options is open over it (a click on it):
// Options comes forward again and keeps the keyboard, so Escape still cancels it.
TEST_F(UiTest, AClickOnTheWindowUnderADialogLeavesTheKeyboardWithTheDialog) {
  QWidget* activeAfterClick = nullptr;
  QWidget* options = nullptr;
  scripts["OPTIONS"] = [&](HWND dialog) {
    options = Widget(dialog);
    Widget(window)->activateWindow();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    activeAfterClick = QApplication::activeWindow();
    Type(dialog, {Escape});
    if (Widget(dialog) && Widget(dialog)->isVisible()) EndDialog(dialog, 0);
  };
  OpenMainWindow();
  QCoreApplication::processEvents();
  Type(window, {Alt(Qt::Key_O)});
  EXPECT_EQ(shown, std::vector<std::string>{"OPTIONS"});
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(activeAfterClick, options);
}

}  // namespace
