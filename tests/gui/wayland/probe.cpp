// SPDX-License-Identifier: GPL-3.0-or-later
// Run by the Wayland test under a compositor: the main window, a dialog over it, a message box and
// the help window, through vok's own window calls. Exits 0 when each worked and Qt had nothing to
// say about what Wayland does not allow (placing windows, raising them); else names what failed.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui_api.h"
#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/names.h"
#include "resources/texts.h"

namespace {

std::vector<std::string>& Complaints() {
  static std::vector<std::string> complaints;
  return complaints;
}

void Fail(const std::string& what) { Complaints().push_back(what); }

// Qt's own warnings about the platform are complaints too: Wayland's limits are to be met quietly.
void CatchQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string category = context.category ? context.category : "";
  if (type != QtDebugMsg && (category.rfind("qt.qpa", 0) == 0 || message.contains(QLatin1String("Wayland")))) {
    Fail("Qt said: " + category + ": " + message.toStdString());
  }
}

int moves = 0;

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOVE) ++moves;
  if (message == WM_DESTROY) PostQuitMessage(0);
  return CtlDefWindowProc(window, message, wParam, lParam);
}

LRESULT DialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

QWidget* Shown(HWND window) {
  auto* widget = static_cast<QWidget*>(GuiModule()->WidgetOf(window));
  return widget && widget->isVisible() ? widget : nullptr;
}

// A box answered from inside its own loop, as soon as it shows.
void AnswerTheBoxSoon(bool* seen) {
  QTimer::singleShot(0, [seen] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        *seen = true;
        box->button(QMessageBox::Ok)->click();
        return;
      }
    }
    Fail("the message box did not show");
  });
}

void Probe(HWND window) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    Fail("the platform is " + QGuiApplication::platformName().toStdString() + ", not Wayland");
  }
  ShowWindow(window, SW_SHOWNORMAL);
  if (!Shown(window)) Fail("the main window did not show");
  SetWindowPos(window, nullptr, 300, 200, 0, 0, SWP_NOSIZE);

  bool dialogShown = false;
  SetDialogShownHook([&](HWND dialog, const std::string&) {
    dialogShown = Shown(dialog) != nullptr;
    QWindow* over = dialogShown ? Shown(dialog)->windowHandle()->transientParent() : nullptr;
    if (over != Shown(window)->windowHandle()) Fail("the dialog is not kept above the main window");
    bool boxSeen = false;
    AnswerTheBoxSoon(&boxSeen);
    CtlMessageBox(dialog, "<b>a name</b> is recoverable.", kCaptionVok, MB_ICONEXCLAMATION | MB_OK);
    if (!boxSeen) Fail("the message box over the dialog was not answered");
    EndDialog(dialog, 1);
  });
  if (CtlDialogBox(nullptr, "OPTIONS", window, DialogProc) != 1) Fail("the dialog did not end with its result");
  if (!dialogShown) Fail("the dialog did not show");
  SetDialogShownHook(nullptr);

  if (!WinHelp(window, kHelpFile, HELP_KEY, reinterpret_cast<std::uintptr_t>(kHelpKeyOptions))) Fail("no help");
  if (HelpPageShown() != "options.html") Fail("the help window shows '" + HelpPageShown() + "'");
  WinHelp(window, kHelpFile, HELP_QUIT, 0);
  if (moves != 0) Fail("WM_MOVE was sent: a position would be saved");
  PostMessage(window, WM_CLOSE, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  qInstallMessageHandler(CatchQtMessages);
  SetGuiModulePath(argv[1]);
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = MainProc;
  windowClass.lpszClassName = kMainClass;
  if (!RegisterClass(&windowClass)) return 3;
  HWND window = CtlCreateDialog(nullptr, "VOKMAIN", nullptr, nullptr);
  if (window == nullptr) return 3;
  Probe(window);
  RunMessageLoop(window);
  for (const std::string& complaint : Complaints()) std::fprintf(stderr, "%s\n", complaint.c_str());
  return Complaints().empty() ? 0 : 1;
}
