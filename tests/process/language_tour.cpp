// SPDX-License-Identifier: GPL-3.0-or-later
// The language tour, a helper the tests start as a process in the language they test: VOK's
// real window made offscreen in both its sizes, every dialog opened from it as a user opens it,
// the boxes its commands ask, the progress window, and what a cancelled drop says; each text of
// each window reported on standard output with whether it shows whole and in what size.
#include "language_tour.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/shown_texts.h"
#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "store/drop_files.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "ui/main_window.h"

namespace {

// Tabs and line breaks kept apart from the report's own.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

GuiShownTextsProc ShownTexts() {
  void* module = ::dlopen(VOK_GUI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  return module ? reinterpret_cast<GuiShownTextsProc>(::dlsym(module, GUI_SHOWN_TEXTS_SYMBOL)) : nullptr;
}

// "TEXT", the window, the control's id and kind, whole or not, its size, whether a picture shows
// beside it, and the text.
void ReportWindow(HWND window, const std::string& name) {
  static const GuiShownTextsProc shown = ShownTexts();
  if (shown == nullptr) {
    std::printf("FAILED\tno %s in the module\n", GUI_SHOWN_TEXTS_SYMBOL);
    return;
  }
  std::vector<GuiShownText> texts(static_cast<std::size_t>(shown(window, nullptr, 0)));
  shown(window, texts.data(), static_cast<int>(texts.size()));
  for (const GuiShownText& text : texts) {
    std::printf("TEXT\t%s\t%d\t%s\t%d\t%.1f\t%d\t%s\n", name.c_str(), text.id, text.kind, text.whole, text.points,
                text.picture, Escaped(text.text).c_str());
  }
  std::fflush(stdout);
}

void PressInDialog(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Each dialog reports itself when it is shown, opens the dialogs a user opens from it, and
// ends without changing anything: Options opens About and Make Dir (whose name cannot be made,
// for its message), the others are left at once.
void OnDialogShown(HWND dialog, const std::string& templateName) {
  ReportWindow(dialog, templateName);
  const std::string base = templateName.substr(0, templateName.find("_S"));
  if (base == "OPTIONS") {
    PressInDialog(dialog, IDC_ABOUT);
    PressInDialog(dialog, IDC_MAKE_DIR);
    PressInDialog(dialog, IDC_CANCEL);
    return;
  }
  if (base == "MAKEDIR") {
    SetDlgItemText(dialog, IDC_NEW_NAME, "../outside");
    EndDialog(dialog, 1);
    return;
  }
  if (base == "VOKABOUT" || base == "VOKWARN") {
    PressInDialog(dialog, IDC_OK);
    return;
  }
  EndDialog(dialog, 0);
}

bool RegisterMainClass() {
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = VOKDLGPROC;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.lpszClassName = kMainClass;
  return RegisterClass(&windowClass);
}

// The progress window over the main window, as a long Recover shows it.
void ShowProgressWindow(HWND owner, const std::string& name) {
  const GuiApi* gui = GuiModule();
  HWND progress = gui->OpenProgress(owner, Translate(kTitleRecovering), nullptr, nullptr);
  if (progress == nullptr) return;
  gui->UpdateProgress(progress, "report.txt", ProgressAmountText(ProgressUnit::Files, 2, 5).c_str(), 400);
  ReportWindow(progress, name);
  gui->CloseProgress(progress);
}

// Recover once others may look into the recover directory: the store finds it gone, and says
// so in a box of its own. Closed again, the list shows the file again for Empty.
void RecoverFromAClosedRecoverDirectory(HWND window) {
  const std::string directory = Settings.VOKDirectory;
  ::chmod(directory.c_str(), 0755);
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
  PressInDialog(window, IDC_RECOVER);
  ::chmod(directory.c_str(), 0700);
  SendMessage(window, WM_REFRESHLIST, 0, 0);
}

// The main window of one size, with every command that shows something: Options (and from it
// About and Make Dir), Set Dir, Recover over a file that is there (its question, answered No)
// and from a recover directory others may look into, Empty (its question, answered No), the
// progress window, and the first run's prompt.
void TourOneSize(const std::string& suffix) {
  ::Run = RunState{};
  for (std::string& name : ::Run.templateNames) name += suffix;
  LoadSettings();
  WorkOutDriveRoots();
  HWND window = CtlCreateDialog(nullptr, ::Run.templateNames[kMainTemplate].c_str(), nullptr, nullptr);
  if (window == nullptr) {
    std::printf("FAILED\tno main window\n");
    return;
  }
  ::Run.mainWindow = window;
  ShowWindow(window, SW_SHOWNORMAL);
  ReportWindow(window, "VOKMAIN" + suffix);
  PressInDialog(window, IDC_OPTIONS);
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
  PressInDialog(window, IDC_LIST);
  PressInDialog(window, IDC_SET_DIR);
  SendDlgItemMessage(window, IDC_LIST, LB_SETSEL, 1, -1);
  PressInDialog(window, IDC_RECOVER);
  RecoverFromAClosedRecoverDirectory(window);
  PressInDialog(window, IDC_EMPTY);
  ShowProgressWindow(window, "VOKPROGRESS" + suffix);
  // The first run's prompt, then the Options it opens.
  ::Run.DirMissing = 1;
  SendMessage(window, WM_REFRESHLIST, 0, 0);
  DestroyWindow(window);
  RunMessageLoop(nullptr);  // takes the posted Options, then the quit message the window's end posted
  ::Run.mainWindow = nullptr;
}

// The clock the progress reads: past the second after which its window shows, and the window's
// Cancel pressed as the third name comes.
int progressReports = 0;
std::int64_t ClockThatCancels() {
  if (++progressReports == 4) {
    if (HWND progress = ProgressWindowShown()) SendMessage(progress, WM_COMMAND, IDC_CANCEL, 0);
  }
  return progressReports >= 2 ? 2000 : 0;
}

// A drop of four names stopped with its progress window's Cancel: what it says on standard error
// of the names it did not reach, reported as "SAID" and the text. The names are digits, which no
// language translates.
void DropCancelled() {
  std::string folder = std::getenv("HOME");
  if (!folder.ends_with('/')) folder += '/';
  folder += "dropped/";
  ::mkdir(folder.c_str(), 0700);
  std::vector<std::string> names;
  for (const char* name : {"1", "2", "3", "4"}) {
    names.push_back(folder + name);
    if (FILE* file = std::fopen(names.back().c_str(), "w")) std::fclose(file);
  }
  const std::string saidPath = folder + "said";
  const int keptError = ::dup(STDERR_FILENO);
  const int said = ::open(saidPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ::dup2(said, STDERR_FILENO);
  progressReports = 0;
  SetProgressClock(ClockThatCancels);
  {
    StoreCommand command;
    DropFiles(command, names);
  }
  SetProgressClock(nullptr);
  ::dup2(keptError, STDERR_FILENO);
  std::string text;
  char buffer[4096];
  ::lseek(said, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(said, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(said);
  ::close(keptError);
  std::printf("SAID\t%s\n", Escaped(text).c_str());
  std::fflush(stdout);
}

}  // namespace

int LanguageTour() {
  SetUpTranslation();
  SetGuiModulePath(VOK_GUI_MODULE);
  if (GuiModule() == nullptr) return 3;
  SetMessageBoxAnswerer([](HWND, const std::string& text, const std::string& caption, unsigned flags) {
    std::printf("BOX\t%s\t%s\n", Escaped(caption).c_str(), Escaped(text).c_str());
    std::fflush(stdout);
    return (flags & MB_YESNO) ? IDNO : IDOK;
  });
  SetDialogShownHook(OnDialogShown);
  if (!RegisterMainClass()) return 4;
  for (const char* suffix : {"", "_S"}) TourOneSize(suffix);
  DropCancelled();
  SetDialogShownHook(nullptr);
  SetMessageBoxAnswerer(nullptr);
  std::printf("done\n");
  return 0;
}
