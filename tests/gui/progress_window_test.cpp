// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window driven through the real calls on a fake clock: it comes only after a
// second, shows the name, the amount and the gauge, keeps the main window's input off while a
// question can still be answered, gives Cancel to the next report, and goes at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "gui_support.h"
#include "platform/progress.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
const std::string kName = "/home/ann/Videos/summer.mkv";

std::int64_t fakeNow = 0;
std::int64_t FakeClock() { return fakeNow; }

// Work begun at the fake clock's zero.
void BeginAtZero(ProgressWork work, ProgressUnit unit, std::uint64_t total, HWND owner) {
  fakeNow = 0;
  BeginProgress(work, unit, total, owner);
}

bool ReportAt(std::int64_t now, std::uint64_t done, const std::string& name = kName) {
  fakeNow = now;
  return ReportProgress(name, done);
}

std::string Text(HWND window, int id) { return GetDlgItemText(window, id, 4096); }

// A window run: the main window is the owner.
class ProgressWindowTest : public ShownMainWindowTest {
 protected:
  void SetUp() override {
    ShownMainWindowTest::SetUp();
    SetProgressClock(FakeClock);
  }
  void TearDown() override {
    EndProgress();
    SetProgressClock(nullptr);
    ShownMainWindowTest::TearDown();
  }

  // Long work under way and its window shown, at 1.2 GiB of 4 GiB.
  HWND ShownAtOneSecond() {
    BeginAtZero(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, window_);
    ReportAt(0, 0);
    ReportAt(1000, 1229 * kMiB);
    return ProgressWindowShown();
  }
};

// A click as the window system brings it, where a window-modal window can hold it off.
void ClickOnScreen(HWND control) {
  QWidget* widget = Widget(control);
  QWindow* window = widget->window()->windowHandle();
  const QPoint centre = widget->mapTo(widget->window(), widget->rect().center());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
  Pump();
}

// Whether the gauge is filled at a share of its width, read from what it shows.
bool FilledAt(QWidget* gauge, double share) {
  const QImage image = gauge->grab().toImage();
  const int x = static_cast<int>(share * image.width());
  return image.pixelColor(x, image.height() / 2 - 2) == QColor(0, 0, 128);
}

TEST_F(ProgressWindowTest, ComesAfterASecondWithTheNameTheAmountAndTheGauge) {
  BeginAtZero(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, window_);
  EXPECT_TRUE(ReportAt(0, 0));
  EXPECT_TRUE(ReportAt(999, kGiB));
  EXPECT_EQ(ProgressWindowShown(), nullptr);

  EXPECT_TRUE(ReportAt(1000, 1229 * kMiB));
  HWND progress = ProgressWindowShown();
  ASSERT_NE(progress, nullptr);
  QWidget* widget = Widget(progress);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(widget->windowTitle(), QString(kTitleMoving));
  EXPECT_EQ(Text(progress, IDC_PROGRESS_NAME), kName);
  EXPECT_EQ(Text(progress, IDC_PROGRESS_AMOUNT), "1.2 GiB of 4.0 GiB");
  QWidget* gauge = widget->findChild<QWidget*>(QStringLiteral("gauge"));
  ASSERT_NE(gauge, nullptr);
  EXPECT_TRUE(FilledAt(gauge, 0.25));
  EXPECT_FALSE(FilledAt(gauge, 0.35));

  // Drawn again no sooner than 50 ms after.
  EXPECT_TRUE(ReportAt(1049, 3 * kGiB, "/tmp/next.iso"));
  EXPECT_EQ(Text(progress, IDC_PROGRESS_AMOUNT), "1.2 GiB of 4.0 GiB");
  EXPECT_TRUE(ReportAt(1050, 3 * kGiB, "/tmp/next.iso"));
  EXPECT_EQ(Text(progress, IDC_PROGRESS_NAME), "/tmp/next.iso");
  EXPECT_EQ(Text(progress, IDC_PROGRESS_AMOUNT), "3.0 GiB of 4.0 GiB");
  EXPECT_TRUE(FilledAt(gauge, 0.70));
  EXPECT_FALSE(FilledAt(gauge, 0.80));

  EndProgress();
  EXPECT_EQ(ProgressWindowShown(), nullptr);
  EXPECT_EQ(Widget(progress), nullptr);
  EXPECT_FALSE(widget->isVisible());
}

// A name that would break the line, or show nothing where a character is, keeps to its line.
TEST_F(ProgressWindowTest, ANameStaysOnItsLine) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case kCases[] = {
      {"/home/ann/two\nlines", "/home/ann/two\u240Alines"},
      {"tab\tcr\r del\x7F", "tab\u2409cr\u240D del\u2421"},
      {"next\xC2\x85line", "next\uFFFDline"},
      {"para\xE2\x80\xA9graph", "para\uFFFDgraph"},
      {"caf\xC3\xA9 \xE2\x80\x94 ok", "caf\xC3\xA9 \xE2\x80\x94 ok"},
  };
  HWND progress = ShownAtOneSecond();
  ASSERT_NE(progress, nullptr);
  std::int64_t now = 1000;
  for (const Case& c : kCases) {
    now += 50;
    ReportAt(now, kGiB, c.name);
    EXPECT_EQ(Text(progress, IDC_PROGRESS_NAME), c.shown);
  }
}

TEST_F(ProgressWindowTest, ShortWorkNeverShowsIt) {
  BeginAtZero(ProgressWork::Emptying, ProgressUnit::Files, 10000, window_);
  for (int i = 0; i < 10000; ++i) EXPECT_TRUE(ReportAt(i / 11, static_cast<std::uint64_t>(i)));
  EXPECT_EQ(ProgressWindowShown(), nullptr);
  EndProgress();
}

// Cancel, Escape and the close box all ask to stop: the next report says so, and every one
// after it until the work ends; the next work starts afresh.
TEST_F(ProgressWindowTest, CancelIsTheNextReportsAnswerUntilTheEnd) {
  struct Case {
    const char* what;
    std::function<void(HWND)> ask;
  };
  const Case kCases[] = {
      {"Cancel", [](HWND p) { QTest::mouseClick(Widget(GetDlgItem(p, IDC_CANCEL)), Qt::LeftButton); }},
      {"Escape", [](HWND p) { QTest::keyClick(Widget(GetDlgItem(p, IDC_CANCEL)), Qt::Key_Escape); }},
      {"close box", [](HWND p) { Widget(p)->close(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HWND progress = ShownAtOneSecond();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(ReportAt(1010, 2 * kGiB));
    c.ask(progress);
    EXPECT_FALSE(ReportAt(1011, 2 * kGiB));
    EXPECT_FALSE(ReportAt(2000, 3 * kGiB));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(progress, IDC_CANCEL)));
    EXPECT_TRUE(Widget(progress)->isVisible());  // until the file under way is finished
    EndProgress();
    BeginAtZero(ProgressWork::Moving, ProgressUnit::Bytes, 4 * kGiB, window_);
    EXPECT_TRUE(ReportAt(0, 0));
    EXPECT_TRUE(ReportAt(1000, kGiB));
    EndProgress();
  }
}

// While the work runs, a click on the main window must not start another command in the middle
// of it; a question the work asks over the main window must still take its answer.
TEST_F(ProgressWindowTest, HoldsTheMainWindowsInputButNotAQuestionsAnswer) {
  HWND progress = ShownAtOneSecond();
  ASSERT_NE(progress, nullptr);
  ClickOnScreen(GetDlgItem(window_, IDC_EXIT));
  ReportAt(1100, 2 * kGiB);
  EXPECT_TRUE(RecordedOf(WM_COMMAND).empty());

  bool clicked = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    clicked = true;
  });
  // Should the click not reach it, the box ends with No instead of waiting for ever.
  QTimer::singleShot(3000, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(QMessageBox::No);
  });
  EXPECT_EQ(Gui().MessageBox(window_, "Replace?", kCaptionFileExists, MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_TRUE(clicked);

  EndProgress();
  ClickOnScreen(GetDlgItem(window_, IDC_EXIT));
  ASSERT_EQ(RecordedOf(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(static_cast<LPARAM>(RecordedOf(WM_COMMAND)[0].wParam)), IDC_EXIT);
}

// The window takes the keyboard, on its Cancel: Space, Enter or Escape there asks to stop, in a
// drop run as in a window run. The keys come as the window system brings them, to the window
// the system has made active.
TEST_F(ProgressWindowTest, TheKeyboardCanCancelIt) {
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) {
    for (HWND owner : {window_, static_cast<HWND>(nullptr)}) {
      SCOPED_TRACE(std::to_string(key) + (owner ? " over the window" : " in a drop run"));
      // No terminal, so that a drop run shows the window too.
      const int keptInput = ::dup(STDIN_FILENO);
      const int devNull = ::open("/dev/null", O_RDONLY);
      ::dup2(devNull, STDIN_FILENO);
      ::close(devNull);
      BeginAtZero(ProgressWork::Moving, ProgressUnit::Files, 10, owner);
      ReportAt(0, 0);
      ReportAt(1000, 1);
      ::dup2(keptInput, STDIN_FILENO);
      ::close(keptInput);
      HWND progress = ProgressWindowShown();
      ASSERT_NE(progress, nullptr);
      Pump();
      EXPECT_EQ(QApplication::activeWindow(), Widget(progress));
      EXPECT_EQ(QApplication::focusWidget(), Widget(GetDlgItem(progress, IDC_CANCEL)));
      QTest::keyClick(Widget(progress)->windowHandle(), key);
      EXPECT_FALSE(ReportAt(1100, 2));
      EndProgress();
    }
  }
}

// A drop run with a display and no terminal: a window of its own, holding nothing else off.
TEST_F(ProgressWindowTest, ADropRunWithoutATerminalGetsAWindowOfItsOwn) {
  const int keptInput = ::dup(STDIN_FILENO);
  const int devNull = ::open("/dev/null", O_RDONLY);
  ::dup2(devNull, STDIN_FILENO);
  ::close(devNull);
  BeginAtZero(ProgressWork::Recovering, ProgressUnit::Files, 3, nullptr);
  ReportAt(0, 0);
  ReportAt(1000, 1, "/home/ann/a.txt");
  ::dup2(keptInput, STDIN_FILENO);
  ::close(keptInput);
  HWND progress = ProgressWindowShown();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(Widget(progress)->windowTitle(), QString(kTitleRecovering));
  EXPECT_EQ(Text(progress, IDC_PROGRESS_AMOUNT), "1 of 3 files");
  EXPECT_EQ(Widget(progress)->windowModality(), Qt::NonModal);
  EndProgress();
}

}  // namespace
