// SPDX-License-Identifier: GPL-3.0-or-later
// Makes up long work on the real clock and reports it, so the progress window or line can be
// looked at: vok-progress-demo [--window] [--files] [--png FILE] SECONDS [NAME]
// --window shows VOK's main window first and gives it as the owner (a window run); without it
// the demo is a drop run, whose window needs a display and standard input that is no terminal.
// --png saves the progress window, as it then is, halfway through.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gui_api.h"
#include "platform/gui_loader.h"
#include "platform/progress.h"
#include "platform/window.h"
#include "resources/names.h"

namespace {

struct DemoOptions {
  bool window = false;
  bool files = false;
  const char* png = nullptr;
  double seconds = 0;
  std::string name = "/home/user/Videos/holiday-2026/the whole of the summer, uncut.mkv";
};

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CtlDefWindowProc(window, message, wParam, lParam);
}

HWND ShowMainWindow() {
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = MainProc;
  windowClass.lpszClassName = kMainClass;
  if (!RegisterClass(&windowClass)) return nullptr;
  HWND window = CtlCreateDialog(nullptr, "VOKMAIN", nullptr, nullptr);
  if (window) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

bool Parse(int argc, char** argv, DemoOptions* options) {
  int at = 1;
  for (; at < argc && argv[at][0] == '-'; ++at) {
    if (std::strcmp(argv[at], "--window") == 0) {
      options->window = true;
    } else if (std::strcmp(argv[at], "--files") == 0) {
      options->files = true;
    } else if (std::strcmp(argv[at], "--png") == 0 && at + 1 < argc) {
      options->png = argv[++at];
    } else {
      return false;
    }
  }
  if (at >= argc) return false;
  options->seconds = std::atof(argv[at++]);
  if (at < argc) options->name = argv[at];
  return options->seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
  DemoOptions options;
  if (!Parse(argc, argv, &options)) {
    std::fprintf(stderr, "usage: vok-progress-demo [--window] [--files] [--png FILE] SECONDS [NAME]\n");
    return 2;
  }
  HWND owner = options.window ? ShowMainWindow() : nullptr;
  if (options.window && owner == nullptr) return 1;
  const ProgressUnit unit = options.files ? ProgressUnit::Files : ProgressUnit::Bytes;
  const std::uint64_t total = options.files ? 1200 : std::uint64_t{4} << 30;
  constexpr int kSteps = 400;
  bool saved = false;
  BeginProgress(options.files ? ProgressWork::Emptying : ProgressWork::Moving, unit, total, owner);
  for (int step = 0; step <= kSteps; ++step) {
    const std::uint64_t done = total / kSteps * static_cast<std::uint64_t>(step);
    std::string name = options.files ? options.name + "." + std::to_string(step) : options.name;
    if (!ReportProgress(name, done)) {
      std::fprintf(stderr, "cancelled at step %d of %d\n", step, kSteps);
      break;
    }
    if (options.png && !saved && step >= kSteps / 2 && ProgressWindowShown()) {
      saved = GuiModule()->SaveWindowImage(ProgressWindowShown(), options.png);
    }
    ::usleep(static_cast<useconds_t>(options.seconds * 1e6 / kSteps));
  }
  EndProgress();
  if (options.png && !saved) std::fprintf(stderr, "no progress window was there to save\n");
  return 0;
}
