// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every dialog (with sample contents), the six icons, all button faces and the help
// pages to PNG files.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui_api.h"
#include "platform/gui_loader.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "gui/button_faces.h"
#include "gui/dialog_template.h"
#include "resources/ids.h"
#include "resources/names.h"

namespace {

namespace fs = std::filesystem;

// Loads the GUI module, has it draw one picture after another, and counts the results. Run is the
// state shared by all steps: the output directory and sample tree are set in main before the first
// picture, and Note adds each outcome to its counters, from which main makes the summary and the
// exit status. A picture that fails does not stop the rest. The offscreen platform and the module
// path must be set before GuiModule is called, since Qt reads its platform when the application
// starts.
struct Shots {
  std::string directory;
  std::string sampleTree;  // a small directory tree for the directory lists
  int written = 0;
  int failed = 0;
};
Shots Run;

void Note(bool ok, const std::string& path) {
  if (ok) {
    ++Run.written;
  } else {
    ++Run.failed;
    std::fprintf(stderr, "vok-shots: could not write %s\n", path.c_str());
  }
}

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CtlDefWindowProc(window, message, wParam, lParam);
}

// Returning 1 for WM_INITDIALOG leaves the first focus to the dialog code; 0 for the rest means
// not handled, so the default treatment applies.
LRESULT QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

void AddItem(HWND dialog, int id, const char* text) {
  SendDlgItemMessage(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

bool IsMain(const DialogTemplate& tpl) { return std::string(tpl.className) == kMainClass; }

// What each dialog shows in use, so that clipped or crowded texts are seen.
void FillSample(HWND dialog, const std::string& name) {
  // Variants of a dialog share their sample: VOKMAIN_S is cut to VOKMAIN. Without a "_S", find
  // gives npos and substr keeps the whole name.
  std::string base = name.substr(0, name.find("_S"));
  if (base == "VOKMAIN") {
    SetDlgItemText(dialog, IDC_DIRECTORY_LABEL, "/home/user/.local/share/vokbin");
    for (const char* item : {"/home/user/Documents/report-2026.txt", "/home/user/notes.md",
                             "/home/user/Pictures/holiday/IMG_0042.JPG", "/tmp/build.log"}) {
      AddItem(dialog, IDC_LIST, item);
    }
    // The large form as a refresh leaves it, nothing selected; the other with a selection.
    if (name == base) {
      SendDlgItemMessage(dialog, IDC_LIST, LB_SETSEL, 1, 1);
    } else {
      // Turned off by hand, because MainProc here passes every message to the default and so never
      // adjusts the buttons to the selection.
      EnableWindow(GetDlgItem(dialog, IDC_SET_DIR), false);
      EnableWindow(GetDlgItem(dialog, IDC_RECOVER), false);
    }
  } else if (base == "OPTIONS") {
    DlgDirList(dialog, Run.sampleTree + "/*.*", IDC_LIST, IDC_OPTIONS_DIRECTORY, DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY);
    CheckRadioButton(dialog, IDC_DELETE, IDC_RECOVERABLE, IDC_RECOVERABLE);
    CheckRadioButton(dialog, IDC_WARN_DELETE_OFF, IDC_WARN_DELETE_ON, IDC_WARN_DELETE_ON);
    CheckRadioButton(dialog, IDC_WARN_RECOVER_OFF, IDC_WARN_RECOVER_ON, IDC_WARN_RECOVER_ON);
    CheckRadioButton(dialog, IDC_WARN_EMPTY_OFF, IDC_WARN_EMPTY_ON, IDC_WARN_EMPTY_OFF);
  } else if (base == "VOKSETDIR") {
    SetDlgItemText(dialog, IDC_NAMES, "report-2026.txt notes.md IMG_0042.JPG build.log letter.odt budget.ods ...");
    DlgDirList(dialog, Run.sampleTree + "/*.*", IDC_LIST, IDC_NEW_DIRECTORY, DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY);
  } else if (base == "MAKEDIR") {
    SetDlgItemText(dialog, IDC_NEW_NAME, "Old letters");
  }
}

void ShootTemplates(const GuiApi& gui) {
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = MainProc;
  windowClass.lpszClassName = kMainClass;
  RegisterClass(&windowClass);
  for (const DialogTemplate& tpl : AllDialogTemplates()) {
    std::string path = Run.directory + "/dialog-" + tpl.name + ".png";
    if (IsMain(tpl)) {
      HWND window = CtlCreateDialog(nullptr, tpl.name, nullptr, nullptr);
      if (window == nullptr) {
        Note(false, path);
        continue;
      }
      FillSample(window, tpl.name);
      Note(gui.SaveWindowImage(window, path.c_str()), path);
      DestroyWindow(window);
      continue;
    }
    // Stays false if the dialog never comes up, so that Note counts a failure instead of passing
    // over the picture.
    bool saved = false;
    // The hook has to be set first: CtlDialogBox is modal and returns only once the dialog has
    // ended. The hook fills the dialog, saves it and ends it, all within this turn of the loop, so
    // its references to path and saved still hold.
    SetDialogShownHook([&](HWND dialog, const std::string& name) {
      FillSample(dialog, name);
      saved = gui.SaveWindowImage(dialog, path.c_str());
      EndDialog(dialog, 0);
    });
    CtlDialogBox(nullptr, tpl.name, nullptr, QuietProc);
    Note(saved, path);
  }
  // The last hook refers to locals of the loop, which are gone by now.
  SetDialogShownHook(nullptr);
}

void ShootIcons(const GuiApi& gui) {
  for (int n = 1; n <= 6; ++n) {
    std::string name = "VOK" + std::to_string(n);
    for (int size : {32, 128}) {
      std::string path = Run.directory + "/icon-" + name + "-" + std::to_string(size) + ".png";
      Note(gui.SaveIconImage(name.c_str(), size, path.c_str()), path);
    }
  }
}

// Every face at the button sizes the templates use: 36 x 24, 28 x 20 and 25 x 16 units.
void ShootFaces(const GuiApi& gui) {
  int charWidth = 0;
  int charHeight = 0;
  gui.DialogBaseUnits("VOKMAIN", &charWidth, &charHeight);
  struct Size {
    int cx, cy;
  };
  const char* kinds[] = {"normal", "pressed", "focused"};
  for (const ButtonFace& face : AllButtonFaces()) {
    for (Size size : {Size{36, 24}, Size{28, 20}, Size{25, 16}}) {
      // A dialog unit is a quarter of the base width across and an eighth of the base height down;
      // the added 2 and 4 round to the nearest pixel. With a base of 7 x 15, 25 units across give
      // 177 / 4 = 44 and 20 units down give 304 / 8 = 38.
      int width = (size.cx * charWidth + 2) / 4;
      int height = (size.cy * charHeight + 4) / 8;
      // The number picks the file name from kinds and also goes to the module, so the order of
      // kinds must match the module's numbering.
      for (int kind = 0; kind < 3; ++kind) {
        std::string path = Run.directory + "/button-" + std::to_string(face.id) + "-" + std::to_string(size.cx) + "x" +
                           std::to_string(size.cy) + "-" + kinds[kind] + ".png";
        Note(gui.SaveButtonFaceImage(face.id, kind, width, height, path.c_str()), path);
      }
    }
  }
}

void ShootHelp(const GuiApi& gui) {
  // The cast gives the list a single element type; a bare nullptr beside the keys would not
  // compile. The null key's picture is named "index".
  for (const char* key : {static_cast<const char*>(nullptr), kHelpKeyOptions, kHelpKeyDirSetup}) {
    std::string path = Run.directory + "/help-" + (key ? key : "index") + ".png";
    Note(gui.SaveHelpImage(key, path.c_str()), path);
  }
}

void MakeSampleTree() {
  char pattern[] = "/tmp/vok-shots-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return;
  Run.sampleTree = std::string(pattern) + "/home";
  for (const char* dir : {"Documents", "Downloads", "Music", "Pictures", "vokbin", "Projects with a long name"}) {
    fs::create_directories(Run.sampleTree + "/" + dir);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // In the language of the environment, as vok would show them: LANGUAGE=en@pseudo shows
  // what a longer translation meets.
  SetUpTranslation();
  if (argc != 3) {
    std::fprintf(stderr, "usage: vok-shots OUTPUT-DIRECTORY MODULE\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Run.directory = argv[1];
  fs::create_directories(Run.directory);
  SetGuiModulePath(argv[2]);
  const GuiApi* gui = GuiModule();
  if (gui == nullptr) return 1;
  MakeSampleTree();
  ShootTemplates(*gui);
  ShootIcons(*gui);
  ShootFaces(*gui);
  ShootHelp(*gui);
  // The parent is removed because sampleTree is the "home" folder inside the temporary directory.
  if (!Run.sampleTree.empty()) fs::remove_all(fs::path(Run.sampleTree).parent_path());
  std::printf("vok-shots: %d pictures in %s%s\n", Run.written, Run.directory.c_str(),
              Run.failed ? " (some failed, see above)" : "");
  return Run.failed ? 1 : 0;
}
