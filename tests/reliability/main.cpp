// The reliability tests' entry: a private mount namespace for the tests, or, when asked, the
// window helper: a window run made without a screen that presses one command and reports.
#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"
#include "rel_support.h"
#include "store/run_state.h"
#include "store/settings.h"
#include "ui/main_window.h"

bool rel::PrivateMounts = false;

namespace {

// vok's window run without its loop: the main window from its template, every item selected,
// then the command ("recover", "empty" or "list") sent as the button sends it. Standard output
// gets "ready" just before the command, "done" after it, then the list as the refresh left it.
// Every box is answered Yes and written to standard error as a drop run writes it.
int WindowHelper(const std::string& command) {
  SetGuiModulePath(VOK_GUI_MODULE);
  if (GuiModule() == nullptr) return 3;
  LoadSettings();
  WorkOutDriveRoots();
  SetMessageBoxAnswerer([](HWND, const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return (flags & MB_YESNO) ? IDYES : IDOK;
  });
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
  std::printf("ready\n");
  std::fflush(stdout);
  if (command == "recover") SendMessage(window, WM_COMMAND, IDC_RECOVER, 0);
  if (command == "empty") SendMessage(window, WM_COMMAND, IDC_EMPTY, 0);
  if (command == "list") SendMessage(window, WM_USER, 0, 0);
  std::printf("done\n");
  HWND list = GetDlgItem(window, IDC_LIST);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) std::printf("%s\n", ListBoxText(list, i).c_str());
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
  if (argc == 3 && std::strcmp(argv[1], "--window-helper") == 0) return WindowHelper(argv[2]);
  rel::PrivateMounts = MakeMountsPrivate();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
