// WinMain: prepares the run, decides which run it is, carries it out and tells the bar.
#include "app/win_main.h"

#include <cstdio>

#include "app/drop_files.h"
#include "app/notify_host.h"
#include "platform/gui_loader.h"
#include "platform/instance.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/texts.h"
#include "store/run_state.h"
#include "store/settings.h"
#include "ui/main_window.h"

namespace {

constexpr int kWideScreen = 1024;

// Only a window run needs the screen, and only it loads the Qt module to measure it; a drop
// run sees a width of 0 and keeps the plain names.
void ApplyVariantRule(bool mayBeWindowRun) {
  if (mayBeWindowRun && HaveDisplay()) GuiModule();
  if (GetSystemMetrics(SM_CXSCREEN) < kWideScreen) return;
  for (std::string& name : Run.templateNames) name += "_S";
}

bool RegisterMainClass() {
  WNDCLASS windowClass;
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = VOKDLGPROC;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = Run.instance;
  windowClass.hIcon = LoadIcon(Run.instance, "VOK1");
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = COLOR_WINDOW + 1;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kMainClass;
  return RegisterClass(&windowClass);
}

// Steps 10 to 14: false when the window could not be made, which ends the run silently.
bool RunMainWindow(int showCommand) {
  if (!HaveDisplay()) {
    std::fprintf(stderr, "%s\n", kMsgNoDisplay);
    return false;
  }
  if (!RegisterMainClass()) return false;
  Run.mainWindow = CtlCreateDialog(Run.instance, Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
  if (Run.mainWindow == nullptr) return false;
  ShowWindow(Run.mainWindow, showCommand);
  RunMessageLoop(Run.mainWindow);
  return true;
}

void ShowStartMessage(const char* text) { CtlMessageBox(nullptr, text, kCaptionVok, MB_ICONEXCLAMATION | MB_OK); }

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance: the lock answers*/, const CommandLine& commandLine,
            int showCommand) {
  Run.instance = instance;
  HoldInstanceLock();
  ApplyVariantRule(commandLine.text.empty());
  LoadSettings();
  WorkOutDriveRoots();

  RunDecision decision = ChooseRun(commandLine.text, Settings.VOKDirectory, false);
  if (decision.outcome == RunOutcome::WindowRun) {
    decision = ChooseRun(commandLine.text, Settings.VOKDirectory, AnotherInstanceRuns());
  }
  Run.DirMissing = decision.DirMissing;
  Run.SetupMode = decision.SetupMode;
  Run.HaveFiles = decision.HaveFiles;
  if (Run.DirMissing) Settings.VOKDirectory = WindowsDriveRoot;

  switch (decision.outcome) {
    case RunOutcome::RefusedDrop:
      ShowStartMessage(kMsgMustSetDirectory);
      return 0;
    case RunOutcome::DropRun:
      DropFiles(commandLine.names);
      NotifyHost();
      return 0;
    case RunOutcome::DropRunWithoutNames:
      NotifyHost();
      return 0;
    case RunOutcome::SecondInstance:
      ShowStartMessage(kMsgAlreadyRunning);
      return 0;
    case RunOutcome::WindowRun:
      if (RunMainWindow(showCommand)) NotifyHost();
      return 0;
  }
  return 0;
}
