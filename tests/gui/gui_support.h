// SPDX-License-Identifier: GPL-3.0-or-later
// What the toolkit's tests share: the module, a procedure that records, and widgets to press.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <functional>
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

// Qt's strings as text in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
