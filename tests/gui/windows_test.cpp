// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and dialogs from templates: creation, sent and posted messages, modal dialogs, keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "gui_support.h"
#include "platform/window.h"
#include "gui/dialog_template.h"
#include "resources/ids.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRecording(); }
  void TearDown() override {
    ResetRecording();
    Pump();
  }
};

constexpr UINT kProbe = WM_USER + 1;
constexpr UINT kPostedA = WM_USER + 2;
constexpr UINT kSentB = WM_USER + 3;
constexpr UINT kPostedC = WM_USER + 4;

TEST_F(WindowTest, MainWindowComesFromItsTemplateHiddenWithItsClassProcedure) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(Recorded().empty());
  EXPECT_EQ(Recorded().front().message, WM_CREATE);  // before anything else, controls included
  QWidget* widget = Widget(window);
  ASSERT_NE(widget, nullptr);
  EXPECT_FALSE(widget->isVisible());
  EXPECT_EQ(widget->windowTitle(), QStringLiteral("VOK for Quelmo"));
  EXPECT_NE(GetDlgItem(window, IDC_LIST), nullptr);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(window, IDC_EXIT)), IDC_EXIT);

  ShowWindow(window, SW_SHOWNORMAL);
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_TRUE(widget->isVisible());
  ASSERT_EQ(RecordedOf(WM_SIZE).size(), 1u);  // once, when first shown
  EXPECT_EQ(LOWORD(RecordedOf(WM_SIZE)[0].lParam), widget->width());
  EXPECT_EQ(HIWORD(RecordedOf(WM_SIZE)[0].lParam), widget->height());
  DestroyWindow(window);
}

// The first WM_SIZE (the main window's first refresh, which fills its list) comes before the
// window goes on screen, so it never shows unpainted; a dialog or a box that WM_SIZE opens puts
// the window on screen first, beneath it.
TEST_F(WindowTest, TheWindowGoesOnScreenFilledOrBeneathWhatItsFirstSizeOpens) {
  for (bool opensDialog : {false, true}) {
    SCOPED_TRACE(opensDialog ? "a dialog from WM_SIZE" : "a plain refresh");
    ResetRecording();
    HWND window = CreateMainWindow();
    ASSERT_NE(window, nullptr);
    bool visibleAtSize = true;
    bool ownerVisibleUnderDialog = false;
    Answer = [&](HWND w, UINT message, WPARAM, LPARAM) -> LRESULT {
      if (message != WM_SIZE || w != window) return 0;
      visibleAtSize = Widget(window)->isVisible();
      if (opensDialog) {
        SetDialogShownHook([&](HWND dialog, const std::string&) {
          ownerVisibleUnderDialog = Widget(window)->isVisible();
          EndDialog(dialog, 0);
        });
        CtlDialogBox(nullptr, "VOKWARN", window, RecordingProc);
      }
      return 0;
    };
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_FALSE(visibleAtSize);
    EXPECT_EQ(ownerVisibleUnderDialog, opensDialog);
    EXPECT_TRUE(Widget(window)->isVisible());
    DestroyWindow(window);
  }
}

// Every return of the window tells it its size again, as the window system would: un-minimised,
// or shown after it was hidden. Nothing else does.
TEST_F(WindowTest, EveryRestoreSendsWMSizeOnce) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  QWidget* widget = Widget(window);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::size_t sizesAfter;
  };
  const Step steps[] = {
      {"first shown", [&] { ShowWindow(window, SW_SHOWNORMAL); }, 1},
      {"minimised", [&] { widget->showMinimized(); }, 1},
      {"restored", [&] { widget->showNormal(); }, 2},
      {"shown while shown", [&] { ShowWindow(window, SW_SHOWNORMAL); }, 2},
      {"hidden", [&] { ShowWindow(window, SW_HIDE); }, 2},
      {"shown again", [&] { ShowWindow(window, SW_SHOWNORMAL); }, 3},
      {"minimised again", [&] { widget->setWindowState(Qt::WindowMinimized); }, 3},
      {"restored by its state", [&] { widget->setWindowState(Qt::WindowNoState); }, 4},
  };
  for (const Step& step : steps) {
    step.act();
    Pump();
    EXPECT_EQ(RecordedOf(WM_SIZE).size(), step.sizesAfter) << step.what;
  }
  for (const Message& m : RecordedOf(WM_SIZE)) {
    EXPECT_EQ(LOWORD(m.lParam), widget->width());
    EXPECT_EQ(HIWORD(m.lParam), widget->height());
  }
  DestroyWindow(window);
}

// A change on disk is told to a window that is shown; one minimised meanwhile is not told of it,
// and hears only the WM_SIZE of its return, which lists everything afresh.
TEST_F(WindowTest, AChangeWhileTheWindowIsAwayWaitsForItsReturn) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  QWidget* widget = Widget(window);
  ShowWindow(window, SW_SHOWNORMAL);
  char pattern[] = "/tmp/vok-watch-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string watched = pattern;
  const char* paths[] = {watched.c_str()};
  Gui().WatchPaths(window, kProbe, 1, paths, 1);
  Pump();
  auto change = [&](const char* name) { std::ofstream(watched + "/" + name) << "x"; };

  change("shown");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !RecordedOf(kProbe).empty(); }, 2000)) << "the shown window was not told";
  widget->showMinimized();
  Pump();
  ResetRecording();
  change("away");
  QTest::qWait(600);
  EXPECT_TRUE(RecordedOf(kProbe).empty()) << "a minimised window was told";
  widget->showNormal();
  Pump();
  EXPECT_EQ(RecordedOf(WM_SIZE).size(), 1u);
  QTest::qWait(400);
  EXPECT_TRUE(RecordedOf(kProbe).empty());
  Gui().WatchPaths(window, kProbe, 1, nullptr, 0);
  DestroyWindow(window);
  std::filesystem::remove_all(watched);
}

// A saved position is kept only where the whole window is on screen; anywhere else the window
// moves the least it must to lie wholly on the screen's available part.
TEST_F(WindowTest, TheMainWindowIsPlacedWhollyOnTheScreen) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  QWidget* widget = Widget(window);
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GT(room.width(), widget->width());
  ASSERT_GT(room.height(), widget->height() + 60);
  struct Case {
    QPoint asked;
    bool kept;
  };
  const Case cases[] = {
      {room.topLeft() + QPoint(10, 10), true},
      {room.topLeft() + QPoint(10, -50), false},                                // only the lower part showing
      {QPoint(room.left() + 10, room.bottom() - 20), false},                   // only the title bar showing
      {QPoint(room.right() - 20, room.top() + 10), false},
      {room.topLeft() - QPoint(3000, 3000), false},                            // off every screen
      {room.bottomRight() + QPoint(3000, 3000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.x()) + "," + std::to_string(c.asked.y()));
    SetWindowPos(window, nullptr, c.asked.x(), c.asked.y(), 0, 0, SWP_NOSIZE);
    const QRect placed = widget->frameGeometry();
    EXPECT_TRUE(room.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height();
    if (c.kept) {
      EXPECT_EQ(placed.topLeft(), c.asked);
    } else {
      EXPECT_NE(placed.topLeft(), c.asked);
    }
  }
  DestroyWindow(window);
}

TEST_F(WindowTest, CreationFailsForAnUnknownTemplate) {
  EXPECT_EQ(CtlCreateDialog(nullptr, "NOSUCHTEMPLATE", nullptr, nullptr), nullptr);
  EXPECT_EQ(CtlDialogBox(nullptr, "NOSUCHTEMPLATE", nullptr, RecordingProc), -1);
}

TEST_F(WindowTest, ClassNamesMatchWithoutRegardToCase) {
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = "bordlg_vok";
  ASSERT_TRUE(RegisterClass(&windowClass));
  HWND window = CtlCreateDialog(nullptr, "VOKMAIN", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Recorded().front().message, WM_CREATE);
  DestroyWindow(window);
}

TEST_F(WindowTest, CloseGoesThroughTheDefaultProcedureToDestroyAndQuit) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  Answer = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_DESTROY) {
      PostQuitMessage(7);
      return 0;
    }
    return CtlDefWindowProc(w, m, wp, lp);
  };
  ShowWindow(window, SW_SHOWNORMAL);
  PostMessage(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(RunMessageLoop(window), 7);
  EXPECT_EQ(RecordedOf(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindowEnabled(window));  // the handle is dead: calls on it do nothing
  EXPECT_FALSE(PostMessage(window, kProbe, 0, 0));
}

TEST_F(WindowTest, TheCloseBoxOfTheMainWindowSendsCloseAndDestroys) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  Widget(window)->close();
  EXPECT_EQ(RecordedOf(WM_CLOSE).size(), 1u);
  EXPECT_EQ(RecordedOf(WM_DESTROY).size(), 1u);
}

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesAfterInOrder) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  Answer = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == kProbe) {
      PostMessage(w, kPostedA, 1, 0);
      EXPECT_EQ(SendMessage(w, kSentB, 2, 0), 42);  // handled to its end before this returns
      PostMessage(w, kPostedC, 3, 0);
      return 0;
    }
    if (m == kSentB) return 42;
    if (m == kPostedC) PostQuitMessage(0);
    return CtlDefWindowProc(w, m, wp, lp);
  };
  SendMessage(window, kProbe, 0, 0);
  std::vector<UINT> order;
  for (const Message& m : Recorded()) order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, kProbe, kSentB}));
  RunMessageLoop(window);
  order.clear();
  for (const Message& m : Recorded()) order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, kProbe, kSentB, kPostedA, kPostedC}));
  DestroyWindow(window);
}

TEST_F(WindowTest, AModalDialogDisablesItsOwnerAndReturnsTheEndDialogValue) {
  HWND owner = CreateMainWindow();
  ASSERT_NE(owner, nullptr);
  ShowWindow(owner, SW_SHOWNORMAL);
  bool ownerEnabledInside = true;
  bool postedSeenInside = false;
  std::string shownName;
  PostMessage(owner, kPostedA, 0, 0);  // queued before the dialog: its loop must handle it
  SetDialogShownHook([&](HWND dialog, const std::string& name) {
    shownName = name;
    ownerEnabledInside = IsWindowEnabled(owner);
    Widget(owner)->close();
    postedSeenInside = !RecordedOf(kPostedA).empty();
    EXPECT_EQ(GetParent(dialog), owner);
    EndDialog(dialog, 42);
  });
  LRESULT result = CtlDialogBox(nullptr, "VOKABOUT", owner, RecordingProc);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(shownName, "VOKABOUT");
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(postedSeenInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(RecordedOf(WM_CLOSE).empty());  // the close box of the disabled owner did nothing
  // The dialog procedure heard WM_INITDIALOG before anything else.
  std::vector<Message> toDialog;
  for (const Message& m : Recorded())
    if (m.window != owner) toDialog.push_back(m);
  ASSERT_FALSE(toDialog.empty());
  EXPECT_EQ(toDialog.front().message, WM_INITDIALOG);
  DestroyWindow(owner);
}

TEST_F(WindowTest, MessagesPostedWhileAModalDialogRunsAreHandledInItsLoopInOrder) {
  HWND owner = CreateMainWindow();
  ASSERT_NE(owner, nullptr);
  HWND dialogSeen = nullptr;
  SetDialogShownHook([&](HWND dialog, const std::string&) {
    dialogSeen = dialog;
    PostMessage(owner, kPostedA, 0, 0);
    PostMessage(owner, kPostedC, 0, 0);
    PostMessage(dialog, WM_COMMAND, IDC_OK, 0);
  });
  Answer = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    if (w == dialogSeen && m == WM_COMMAND && (wp & 0xFFFF) == IDC_OK) EndDialog(w, 5);
    return 0;
  };
  EXPECT_EQ(CtlDialogBox(nullptr, "VOKWARN", owner, RecordingProc), 5);
  std::vector<UINT> order;
  for (const Message& m : Recorded())
    if (m.message == kPostedA || m.message == kPostedC || m.message == WM_COMMAND) order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{kPostedA, kPostedC, WM_COMMAND}));
  DestroyWindow(owner);
}

TEST_F(WindowTest, NestedModalDialogsDisableEachOwnerInTurn) {
  HWND owner = CreateMainWindow();
  ASSERT_NE(owner, nullptr);
  bool mainEnabledInInner = true;
  bool outerEnabledInInner = true;
  bool outerEnabledAfterInner = false;
  SetDialogShownHook([&](HWND dialog, const std::string& name) {
    if (name == "OPTIONS") {
      EXPECT_EQ(CtlDialogBox(nullptr, "VOKABOUT", dialog, RecordingProc), 3);
      outerEnabledAfterInner = IsWindowEnabled(dialog);
      EndDialog(dialog, 1);
    } else {
      mainEnabledInInner = IsWindowEnabled(owner);
      outerEnabledInInner = IsWindowEnabled(GetParent(dialog));
      EndDialog(dialog, 3);
    }
  });
  EXPECT_EQ(CtlDialogBox(nullptr, "OPTIONS", owner, RecordingProc), 1);
  EXPECT_FALSE(mainEnabledInInner);
  EXPECT_FALSE(outerEnabledInInner);
  EXPECT_TRUE(outerEnabledAfterInner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(WindowTest, EscapeSendsCancelAndAProcedureThatIgnoresItStaysOpen) {
  int escapes = 0;
  SetDialogShownHook([&](HWND dialog, const std::string&) {
    QTest::keyClick(Widget(dialog), Qt::Key_Escape);
    QTest::keyClick(Widget(dialog), Qt::Key_Escape);
    escapes = static_cast<int>(RecordedOf(WM_COMMAND).size());
    EndDialog(dialog, 9);  // still open after both: the procedure ignored them
  });
  EXPECT_EQ(CtlDialogBox(nullptr, "VOKWARN", nullptr, RecordingProc), 9);
  ASSERT_EQ(escapes, 2);
  for (const Message& m : RecordedOf(WM_COMMAND)) EXPECT_EQ(m.wParam & 0xFFFF, static_cast<WPARAM>(IDCANCEL));
}

// Enter presses the button with the default style, wherever BM_SETSTYLE has put it.
TEST_F(WindowTest, EnterPressesTheDefaultButtonAlsoAfterSetStyle) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  auto pressedIds = [] {
    std::vector<WPARAM> ids;
    for (const Message& m : RecordedOf(WM_COMMAND)) ids.push_back(m.wParam & 0xFFFF);
    return ids;
  };
  // Exit, the template's default, even from a list with an item selected: the main window's list
  // opens nothing.
  SendDlgItemMessage(window, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/tmp/a"));
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, 0);
  QTest::keyClick(Widget(GetDlgItem(window, IDC_LIST)), Qt::Key_Return);
  EXPECT_EQ(pressedIds(), (std::vector<WPARAM>{IDC_EXIT}));

  SendDlgItemMessage(window, IDC_EXIT, BM_SETSTYLE, BS_PUSHBUTTON, 1);
  SendDlgItemMessage(window, IDC_OPTIONS, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  QTest::keyClick(Widget(GetDlgItem(window, IDC_LIST)), Qt::Key_Return);
  EXPECT_EQ(pressedIds(), (std::vector<WPARAM>{IDC_EXIT, IDC_OPTIONS}));

  EnableWindow(GetDlgItem(window, IDC_OPTIONS), false);  // a disabled default button is not pressed
  QTest::keyClick(Widget(GetDlgItem(window, IDC_LIST)), Qt::Key_Return);
  EXPECT_EQ(pressedIds(), (std::vector<WPARAM>{IDC_EXIT, IDC_OPTIONS}));
  DestroyWindow(window);
}

struct MnemonicCase {
  const char* templateName;
  Qt::Key key;
  int pressedId;  // 0: the key presses nothing
};

class MnemonicTest : public WindowTest, public ::testing::WithParamInterface<MnemonicCase> {};

TEST_P(MnemonicTest, AltAndTheLetterAfterTheAmpersandPressTheButton) {
  const MnemonicCase& c = GetParam();
  HWND window = CreateMainWindow(c.templateName);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  Recorded().clear();
  QTest::keyClick(Widget(GetDlgItem(window, IDC_LIST)), c.key, Qt::AltModifier);
  std::vector<Message> commands = RecordedOf(WM_COMMAND);
  if (c.pressedId == 0) {
    EXPECT_TRUE(commands.empty());
  } else {
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam & 0xFFFF, static_cast<WPARAM>(c.pressedId));
  }
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(MainWindowButtons, MnemonicTest,
                         ::testing::Values(MnemonicCase{"VOKMAIN", Qt::Key_H, IDC_MAIN_HELP},
                                           MnemonicCase{"VOKMAIN", Qt::Key_R, IDC_RECOVER},
                                           MnemonicCase{"VOKMAIN", Qt::Key_S, IDC_SET_DIR},
                                           // "Button" carries no mnemonic, whatever the picture underlines
                                           MnemonicCase{"VOKMAIN", Qt::Key_X, 0},
                                           MnemonicCase{"VOKMAIN", Qt::Key_B, 0},
                                           MnemonicCase{"VOKMAIN_S", Qt::Key_X, IDC_EXIT}));

// A translation marks any letter: Alt and that letter press its button or go where its label
// points, in either case, whether the key types the letter or only names it.
TEST_F(WindowTest, AMnemonicCanBeAnyLetterOfAnyScriptInEitherCase) {
  HWND window = CreateMainWindow("VOKMAIN");
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  SetDlgItemText(window, IDC_OPTIONS, "&\xC3\xBC");          // "&ü"
  SetDlgItemText(window, IDC_MAIN_HELP, "&\xCE\xA3");        // "&Σ"
  SetDlgItemText(window, IDC_EMPTY, "&\xD0\xB6");            // "&ж"
  struct Case {
    Qt::Key key;
    QString typed;  // what the key types; empty where the platform gives only the key
    int pressedId;
  };
  const Case kCases[] = {
      {static_cast<Qt::Key>(0xDC), QString(), IDC_OPTIONS},              // Ü named
      {static_cast<Qt::Key>(0xDC), QStringLiteral("\u00fc"), IDC_OPTIONS}, // ü typed
      {static_cast<Qt::Key>(0x3A3), QStringLiteral("\u03c3"), IDC_MAIN_HELP},  // σ typed, Σ marked
      {static_cast<Qt::Key>(0x416), QString(), IDC_EMPTY},                // Ж named, ж marked
      {static_cast<Qt::Key>(0xD6), QString(), 0},                         // Ö: no control has it
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pressedId);
    Recorded().clear();
    // As the platform sends it; Qt Test types only ASCII.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::AltModifier, c.typed);
    QApplication::sendEvent(Widget(GetDlgItem(window, IDC_LIST)), &press);
    std::vector<WPARAM> pressed;
    for (const Message& m : RecordedOf(WM_COMMAND)) pressed.push_back(m.wParam & 0xFFFF);
    EXPECT_EQ(pressed, c.pressedId == 0 ? std::vector<WPARAM>{} : std::vector<WPARAM>{static_cast<WPARAM>(c.pressedId)});
  }
  DestroyWindow(window);
}

TEST_F(WindowTest, DialogUnitsComeFromTheTemplateFont) {
  for (const char* name : {"VOKMAIN", "VOKWARN_S"}) {
    SCOPED_TRACE(name);
    const DialogTemplate* tpl = FindDialogTemplate(name);
    ASSERT_NE(tpl, nullptr);
    int charWidth = 0;
    int charHeight = 0;
    ASSERT_TRUE(Gui().DialogBaseUnits(name, &charWidth, &charHeight));
    HWND window = CreateMainWindow(name);
    ASSERT_NE(window, nullptr);
    QWidget* widget = Widget(window);
    auto x = [&](int units) { return (units * charWidth + 2) / 4; };
    auto y = [&](int units) { return (units * charHeight + 4) / 8; };
    EXPECT_EQ(widget->size(), QSize(x(tpl->cx), y(tpl->cy)));
    const ControlTemplate& last = tpl->controls.back();
    QWidget* control = Widget(GetDlgItem(window, last.id));
    EXPECT_EQ(control->geometry(), QRect(x(last.x), y(last.y), x(last.cx), y(last.cy)));
    // "Helv" 8 is the platform sans-serif at 8 points; no font is the default UI font.
    if (tpl->fontName) {
      EXPECT_EQ(widget->font().pointSize(), 8);
    } else {
      EXPECT_EQ(widget->font(), QApplication::font());
    }
    QFontMetrics metrics(widget->font());
    EXPECT_EQ(charHeight, metrics.height());
    EXPECT_NEAR(charWidth, metrics.averageCharWidth(), 2);
    DestroyWindow(window);
  }
  EXPECT_FALSE(Gui().DialogBaseUnits("NOSUCHTEMPLATE", nullptr, nullptr));
}

TEST_F(WindowTest, FocusAndEnablingAreTheWindowsOwn) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  HWND exitButton = GetDlgItem(window, IDC_EXIT);
  HWND recover = GetDlgItem(window, IDC_RECOVER);
  SetFocus(exitButton);
  EXPECT_EQ(GetFocus(), exitButton);
  EXPECT_FALSE(EnableWindow(recover, false));  // it was enabled
  EXPECT_TRUE(EnableWindow(recover, false));   // and now it was disabled
  EXPECT_FALSE(IsWindowEnabled(recover));
  SetFocus(recover);  // a disabled control takes no focus
  EXPECT_EQ(GetFocus(), exitButton);
  // Disabling the window leaves its controls' own state alone.
  EnableWindow(window, false);
  EXPECT_TRUE(IsWindowEnabled(exitButton));
  EnableWindow(window, true);
  DestroyWindow(window);
}

TEST_F(WindowTest, DialogTextsComeBackByteForByteAndCutToTheBuffer) {
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  const std::string path = "/home/u/caf\xe9/bin";  // Latin-1, not UTF-8
  SetDlgItemText(window, IDC_DIRECTORY_LABEL, path);
  EXPECT_EQ(GetDlgItemText(window, IDC_DIRECTORY_LABEL, 80), path);
  EXPECT_EQ(GetDlgItemText(window, IDC_DIRECTORY_LABEL, 5), "/hom");
  DestroyWindow(window);
}

}  // namespace
