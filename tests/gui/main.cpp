// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit tests' start: a private configuration and runtime directory, offscreen Qt, and the
// module built beside the tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui_support.h"
#include "platform/gui_loader.h"
#include "platform/window.h"
#include "resources/names.h"

// Keeps the message log that the tests read and sets up the process they run in. Both window
// procedures append to one shared list before replying, so a message is logged even when Answer
// decides its result. Tests clear that state through ResetRecording between runs. The environment
// and module path are set before any test runs, since Qt and the module start only when a test
// first needs them.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> Answer;

std::vector<Message>& Recorded() {
  static std::vector<Message> messages;
  return messages;
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorded().push_back({window, message, wParam, lParam});
  if (Answer) return Answer(window, message, wParam, lParam);
  return 0;
}

std::vector<Message> RecordedOf(UINT message) {
  std::vector<Message> found;
  for (const Message& m : Recorded())
    if (m.message == message) found.push_back(m);
  return found;
}

const GuiApi& Gui() {
  const GuiApi* gui = GuiModule();
  if (gui == nullptr) std::abort();
  return *gui;
}

QWidget* Widget(HWND window) { return static_cast<QWidget*>(Gui().WidgetOf(window)); }

namespace {
// Unlike RecordingProc, leaves messages to the default handling when Answer is unset, so the main
// window still behaves like a real one.
LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorded().push_back({window, message, wParam, lParam});
  if (Answer) return Answer(window, message, wParam, lParam);
  return CtlDefWindowProc(window, message, wParam, lParam);
}
}  // namespace

HWND CreateMainWindow(const char* templateName) {
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = MainProc;
  windowClass.lpszClassName = kMainClass;
  if (!RegisterClass(&windowClass)) return nullptr;
  return CtlCreateDialog(nullptr, templateName, nullptr, nullptr);
}

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void ResetRecording() {
  // Answer and the hook may capture a test's locals by reference, so neither may outlive that
  // test.
  Recorded().clear();
  Answer = nullptr;
  SetDialogShownHook(nullptr);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The final 0 keeps a platform already chosen in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  namespace fs = std::filesystem;
  // Death tests run again in a child process that never returns here: it takes over the
  // parent's directories, which the parent alone removes.
  const char* inherited = std::getenv("VOK_GUI_TEST_BASE");
  const bool owner = inherited == nullptr;
  std::string base = owner ? std::string(fs::temp_directory_path() / ("vok-gui-test-" + std::to_string(::getpid())))
                           : std::string(inherited);
  setenv("VOK_GUI_TEST_BASE", base.c_str(), 1);
  fs::create_directories(base + "/config");
  fs::create_directories(base + "/runtime");
  // Replace sets exactly mode 0700 whatever the umask, as XDG_RUNTIME_DIR requires.
  fs::permissions(base + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
  SetGuiModulePath(VOK_GUI_MODULE);
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  // With the error code passed, a failed removal neither throws nor changes the tests' result.
  if (owner) fs::remove_all(base, ignored);
  return result;
}
