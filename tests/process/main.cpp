// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-program tests' entry: a private mount namespace for the tests, or, when asked, one of
// the helpers the tests start as processes: the window helper (a window run made without a
// screen that presses one command and reports, or the same command carried by one long command
// of the store), the language tour, or the link swapper another user runs.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "language_tour.h"
#include "link_swapper.h"
#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "rel_support.h"
#include "platform/run_state.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "ui/main_window.h"

bool rel::PrivateMounts = false;

namespace {

// How the window helper is asked to behave, from the words after its command.
struct HelperOptions {
  bool waitForLine = false;    // "wait": after "ready", one line of standard input before the command
  bool answerNo = false;       // "no": every question is answered No
  bool holdDirectory = false;  // "hold": the list and the command are one long command of the
                               // store's, on the recover directory it opened before the list
};

HelperOptions ReadHelperOptions(int count, char** words) {
  HelperOptions options;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(words[i], "wait") == 0) options.waitForLine = true;
    if (std::strcmp(words[i], "no") == 0) options.answerNo = true;
    if (std::strcmp(words[i], "hold") == 0) options.holdDirectory = true;
  }
  return options;
}

void WaitForOneLine() {
  char c;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
}

void PrintList(HWND window) {
  HWND list = GetDlgItem(window, IDC_LIST);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) std::printf("%s\n", ListBoxText(list, i).c_str());
}

void PrintTexts(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) std::printf("%s\n", text.c_str());
}

// "hold": what the window's command does, carried by one StoreCommand from before the list to
// after the command, as one long command keeps the recover directory it opened. Every listed
// item is acted on; Empty asks the window's question first.
void RunAsOneCommand(const std::string& name, const HelperOptions& options) {
  StoreCommand command;
  const std::vector<std::string> listed = ListRecoverableInOrder(command);
  PrintTexts(listed);
  std::printf("ready\n");
  std::fflush(stdout);
  if (options.waitForLine) WaitForOneLine();
  auto emptyAgreed = [&] {
    return listed.empty() || Settings.WarnEmpty == 0 ||
           CtlMessageBox(nullptr, kMsgEmptyQuestion, kCaptionEmpty, MB_YESNO | MB_ICONQUESTION) != IDNO;
  };
  if (name == "recover") RecoverFiles(command, listed);
  if (name == "empty" && emptyAgreed()) EmptyListedFiles(command, listed);
  std::printf("done\n");
  PrintTexts(ListRecoverableInOrder(command));
  std::fflush(stdout);
}

// vok's window run without its loop: the main window from its template, every item selected,
// then the command ("recover", "empty", "setdir" or "list") sent as the button sends it. Standard output
// gets the list as the window first showed it, "ready" just before the command, "done" after
// it, then the list as the refresh left it. Every box is answered Yes (No with "no") and
// written to standard error as a drop run writes it.
int WindowHelper(const std::string& command, const HelperOptions& options) {
  SetGuiModulePath(VOK_GUI_MODULE);
  if (GuiModule() == nullptr) return 3;
  LoadSettings();
  WorkOutDriveRoots();
  const int answer = options.answerNo ? IDNO : IDYES;
  static bool refusedLastBox = false;
  // Set Dir's dialog takes the directory VOK_HELPER_SET_DIR names, and OK; an OK refused with
  // a box leaves the dialog open, and it is cancelled then.
  static int boxesShown = 0;
  SetDialogShownHook([](HWND dialog, const std::string&) {
    const char* directory = std::getenv("VOK_HELPER_SET_DIR");
    SetDlgItemText(dialog, IDC_NEW_DIRECTORY, directory != nullptr ? directory : "");
    const int before = boxesShown;
    SendMessage(dialog, WM_COMMAND, IDC_OK, 0);
    if (boxesShown > before && refusedLastBox) EndDialog(dialog, 0);
  });
  SetMessageBoxAnswerer([answer](HWND, const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    ++boxesShown;
    const std::string refusal = kFmtPlaceInRecoverDirectory;
    refusedLastBox = text.ends_with(refusal.substr(refusal.find("%s") + 2));
    return (flags & MB_YESNO) ? answer : IDOK;
  });
  if (options.holdDirectory) {
    RunAsOneCommand(command, options);
    return 0;
  }
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = VOKDLGPROC;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.lpszClassName = kMainClass;
  if (!RegisterClass(&windowClass)) return 4;
  HWND window = CtlCreateDialog(nullptr, Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
  if (window == nullptr) return 5;
  Run.mainWindow = window;
  ShowWindow(window, SW_SHOWNORMAL);
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
  PrintList(window);
  std::printf("ready\n");
  std::fflush(stdout);
  if (options.waitForLine) WaitForOneLine();
  if (command == "recover") SendMessage(window, WM_COMMAND, IDC_RECOVER, 0);
  if (command == "empty") SendMessage(window, WM_COMMAND, IDC_EMPTY, 0);
  if (command == "list") SendMessage(window, WM_REFRESHLIST, 0, 0);
  if (command == "setdir") SendMessage(window, WM_COMMAND, IDC_SET_DIR, 0);
  std::printf("done\n");
  PrintList(window);
  std::fflush(stdout);
  DestroyWindow(window);
  return 0;
}

// Mounts made by the tests stay in this process and its children.
bool MakeMountsPrivate() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--window-helper") == 0) {
    return WindowHelper(argv[2], ReadHelperOptions(argc - 3, argv + 3));
  }
  if (argc >= 2 && std::strcmp(argv[1], "--swap-links") == 0) return SwapLinks(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "--language-tour") == 0) return LanguageTour();
  rel::PrivateMounts = MakeMountsPrivate();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
