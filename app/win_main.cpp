// SPDX-License-Identifier: GPL-3.0-or-later
// WinMain: prepares the run, decides which run it is, carries it out and tells the bar.
#include "app/win_main.h"

#include <cstdio>

#include "app/choose_run.h"
#include "app/limit_commands.h"
#include "app/setup_commands.h"
#include "app/shell_drop.h"
#include "store/drop_files.h"
#include "app/terminal_commands.h"
#include "app/notify_host.h"
#include "platform/display_probe.h"
#include "platform/files.h"
#include "platform/gui_loader.h"
#include "platform/instance.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "resources/names.h"
#include "profile/own_configuration.h"
#include "resources/texts.h"
#include "store/own_places.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "store/settings.h"
#include "store/store_command.h"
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

// The window's life: its class, the window made from its template, shown, and its message loop
// until it is destroyed. False when the window could not be made, which ends the run silently.
bool RunMainWindow(int showCommand) {
  if (!HaveDisplay()) {
    std::fprintf(stderr, "%s\n", Translate(kMsgNoDisplay));
    return false;
  }
  if (!RegisterMainClass()) return false;
  Run.mainWindow = CtlCreateDialog(Run.instance, Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
  if (Run.mainWindow == nullptr) return false;
  ShowWindow(Run.mainWindow, showCommand);
  RunMessageLoop(Run.mainWindow);
  return true;
}

void ShowStartMessage(const char* text) {
  CtlMessageBox(nullptr, Translate(text), Translate(kCaptionVok), MB_ICONEXCLAMATION | MB_OK);
}

// A VOKDirectory is used with its trailing "/". One that can never be the recover directory
// (empty, relative, the home directory, VOK's own, a link, one others may write) counts as none
// at all, as the placeholder does, and the run says why on standard error.
std::string EffectiveRecoverDirectory(const std::string& asRead) {
  if (asRead == kPlaceholderDirectory) return asRead;
  const std::string why = WhyNotRecoverDirectory(asRead);
  if (why.empty()) return WithTrailingSlash(asRead);
  WriteStandardError(FormatText(Translate(kFmtVokSays), why.c_str()) + "\n");
  return kPlaceholderDirectory;
}

// A drop run: the names dropped under one command; how many were left for a failure.
int DropNames(const std::vector<std::string>& names, const DropHooks& hooks) {
  StoreCommand command;
  return DropFiles(command, names, hooks);
}

// A drop run's status: 1 when a named file was left as it was because of a failure.
int DropStatus(int failures) { return failures > 0 ? 1 : 0; }

// The commands that end before anything is read or written: no VOK.INI, no bar. -1 for the
// others.
int ImmediateCommand(const Options& options) {
  switch (options.command) {
    case Command::Help:
      return WriteStandardOutput(UsageText()) ? 0 : 1;
    case Command::Version:
      return WriteStandardOutput(std::string(kVersionLine) + Translate(kLicenceLine)) ? 0 : 1;
    case Command::UsageError: {
      const bool fileOfThatName = PathFacts(options.unknownArgument).kind != EntryKind::None;
      WriteStandardError(UsageErrorLine(options, fileOfThatName) + "\n");
      return 2;
    }
    default:
      return -1;
  }
}

// VOK.INI decides what a run moves, lists and deletes: a configuration that is not the user's
// own stops every run before anything reads it, and the run says why, in a box too where a run
// from the desktop would show its boxes.
bool RefusedConfiguration(const Options& options) {
  const std::string why = WhyNotOwnConfiguration();
  if (why.empty()) return false;
  WriteStandardError(FormatText(Translate(kFmtVokSays), why.c_str()) + "\n");
  if (options.command == Command::Drop && UnownedBoxesOnScreen()) {
    CtlMessageBox(nullptr, why, Translate(kCaptionVok), MB_ICONEXCLAMATION | MB_OK);
  }
  return true;
}

// A terminal command: a run like a drop run (an open window does not block it), whose
// questions stay in the terminal, and which ends by telling the bar. Started where nobody could
// answer on standard input (the bar's or the launcher's "Empty VOK"), it asks on screen instead.
int TerminalCommand(const Options& options) {
  KeepBoxesOffScreen(!StandardInputIsNothing());
  int status = 1;
  if (options.command == Command::List) status = ListCommand(options);
  if (options.command == Command::Recover) status = RecoverCommand(options);
  if (options.command == Command::Empty) {
    status = options.haveOlderThan || options.haveLargerThan ? EmptySomeCommand(options) : EmptyCommand();
  }
  if (options.command == Command::Undo) status = UndoCommand();
  if (options.command == Command::Status) status = StatusCommand();
  if (options.command == Command::RecoverDir) status = RecoverDirCommand(options);
  if (!Run.DirMissing) NotifyHost();
  return status;
}

// Settings and drive roots, with the recover directory as it can be used.
void LoadRunSettings() {
  LoadSettings();
  WorkOutDriveRoots();
  Settings.VOKDirectory = EffectiveRecoverDirectory(Settings.VOKDirectory);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance: the locks answer*/, const CommandLine& commandLine,
            int showCommand) {
  Run.instance = instance;
  IgnoreBrokenPipes();
  const Options& options = commandLine.options;
  if (const int status = ImmediateCommand(options); status >= 0) return status;
  if (RefusedConfiguration(options)) return 1;
  if (options.answer != Answer::Ask) SetStandingAnswer(options.answer == Answer::Yes ? IDYES : IDNO);
  // A terminal command is no instance in the window run's sense: it takes no instance lock, so
  // that a --recover waiting on its question does not keep the window out.
  if (options.command != Command::Drop) {
    LoadRunSettings();
    Run.DirMissing = Settings.VOKDirectory == kPlaceholderDirectory ? 1 : 0;
    return TerminalCommand(options);
  }
  const bool mayBeWindowRun = commandLine.text.empty();
  // A window run takes its locks when it claims the window, below; every other run holds the
  // instance lock from the start.
  if (!mayBeWindowRun) HoldInstanceLock();
  ApplyVariantRule(mayBeWindowRun);
  LoadRunSettings();

  RunDecision decision = ChooseRun(commandLine.text, Settings.VOKDirectory, OtherInstance::None);
  if (decision.outcome == RunOutcome::WindowRun) {
    const OtherInstance other = ClaimWindowRun() ? OtherInstance::None : OtherInstance::Runs;
    decision = ChooseRun(commandLine.text, Settings.VOKDirectory, other);
  }
  Run.DirMissing = decision.DirMissing;
  Run.SetupMode = decision.SetupMode;
  if (Run.DirMissing) Settings.VOKDirectory = WindowsDriveRoot;

  switch (decision.outcome) {
    case RunOutcome::RefusedDrop:
      ShowStartMessage(kMsgMustSetDirectory);
      WriteStandardError(std::string(Translate(kMsgSetDirectoryFromShell)) + "\n");
      return 1;
    case RunOutcome::DropRun: {
      // A question before each name belongs in the terminal it was asked for from, as rm's does.
      if (options.askEach) KeepBoxesOffScreen(true);
      const int failures = DropNames(commandLine.names, ShellDropHooks(options));
      NotifyHost();
      return DropStatus(failures);
    }
    case RunOutcome::DropRunWithoutNames:
      NotifyHost();
      return 0;
    case RunOutcome::SecondInstance:
      // The open window comes to the front first, so the user sees where it is.
      AskOpenWindowForward();
      ShowStartMessage(kMsgAlreadyRunning);
      return 1;
    case RunOutcome::WindowRun:
      if (!RunMainWindow(showCommand)) return 1;
      NotifyHost();
      return 0;
  }
  return 0;
}
