// SPDX-License-Identifier: GPL-3.0-or-later
// What the toolkit's tests share: the module, a procedure that records, and widgets to press.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gui_api.h"
#include "platform/win_types.h"
#include "platform/window.h"

struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};

// Every message the recording procedures see, in order.
std::vector<Message>& Recorded();
// What the recording procedures answer (0 for all when unset).
extern std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> Answer;
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The recorded messages of one kind, in order.
std::vector<Message> RecordedOf(UINT message);

const GuiApi& Gui();
QWidget* Widget(HWND window);
// Registers the main window's class with the recording procedure and creates the window.
HWND CreateMainWindow(const char* templateName = "VOKMAIN");
// Lets queued events run.
void Pump();
// Clears what a test left: recorded messages, answer, hook.
void ResetRecording();

// A test with the main window made and shown, and nothing recorded yet; destroyed after it.
class ShownMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecording();
    window_ = CreateMainWindow();
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
  }
  void TearDown() override {
    DestroyWindow(window_);
    ResetRecording();
    Pump();
  }

  HWND window_ = nullptr;
};

// Relative luminance and contrast as WCAG defines them: 1 for one colour, 21 for black on white.
inline double Luminance(QRgb pixel) {
  auto channel = [](int value) {
    double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}
inline double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well the text in a region of a screenshot stands out: the colour that covers most of the
// region is its background, and the text is the colour (of at least leastPixels pixels) that
// stands out from it most, light on dark as well as dark on light.
inline double TextContrast(const QImage& image, const QRect& region, int leastPixels = 1) {
  std::map<QRgb, int> counts;
  const QRect inside = region.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  if (counts.empty()) return 1;
  auto fewer = [](const auto& a, const auto& b) { return a.second < b.second; };
  const QRgb background = std::max_element(counts.begin(), counts.end(), fewer)->first;
  double best = 1;
  for (const auto& [colour, count] : counts) {
    if (count >= leastPixels) best = std::max(best, Contrast(colour, background));
  }
  return best;
}

// Qt's strings as text in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
