// The window calls, forwarded to the Qt module. Only creating a window (or registering its class)
// loads the module; every other call is answered without it while it is not loaded, so a drop
// run never starts Qt for them.
#include "platform/window.h"

#include <optional>
#include <utility>

#include "platform/gui_api.h"
#include "platform/gui_loader.h"
#include "platform/host_link.h"

namespace {

// The module's table when it is loaded; nullptr otherwise, without loading it.
const GuiApi* Loaded() { return GuiModuleLoaded() ? GuiModule() : nullptr; }

// A hook set before the module is loaded waits here until a window call loads it.
std::optional<DialogShownHook>& PendingHook() {
  static std::optional<DialogShownHook> hook;
  return hook;
}

// Loads the module for the three calls that may, handing over a hook that was waiting.
const GuiApi* Loading() {
  const GuiApi* gui = GuiModule();
  if (gui && PendingHook()) {
    gui->SetDialogShownHook(std::move(*PendingHook()));
    PendingHook().reset();
  }
  return gui;
}

}  // namespace

HWND CtlCreateDialog(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc) {
  const GuiApi* gui = Loading();
  return gui ? gui->CtlCreateDialog(instance, templateName, parent, proc) : nullptr;
}

LRESULT CtlDialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
  const GuiApi* gui = Loading();
  return gui ? gui->CtlDialogBox(instance, templateName, owner, proc) : -1;
}

LRESULT CtlDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const GuiApi* gui = Loaded();
  return gui ? gui->CtlDefWindowProc(window, message, wParam, lParam) : 0;
}

bool RegisterClass(const WNDCLASS* windowClass) {
  const GuiApi* gui = Loading();
  return gui ? gui->RegisterClass(windowClass) : false;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  const GuiApi* gui = Loaded();
  return gui ? gui->LoadIcon(instance, name) : nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, int id) {
  const GuiApi* gui = Loaded();
  return gui ? gui->LoadCursor(instance, id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const GuiApi* gui = Loaded();
  return gui ? gui->SetCursor(cursor) : nullptr;
}

void ShowWindow(HWND window, int showCommand) {
  if (const GuiApi* gui = Loaded()) gui->ShowWindow(window, showCommand);
}

bool DestroyWindow(HWND window) {
  const GuiApi* gui = Loaded();
  return gui ? gui->DestroyWindow(window) : false;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  const GuiApi* gui = Loaded();
  return gui ? gui->SetWindowPos(window, insertAfter, x, y, cx, cy, flags) : false;
}

int GetSystemMetrics(int index) {
  const GuiApi* gui = Loaded();
  return gui ? gui->GetSystemMetrics(index) : 0;
}

void PostQuitMessage(int exitCode) {
  if (const GuiApi* gui = Loaded()) gui->PostQuitMessage(exitCode);
}

int RunMessageLoop(HWND mainWindow) {
  const GuiApi* gui = Loaded();
  return gui ? gui->RunMessageLoop(mainWindow) : 0;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const GuiApi* gui = Loaded();
  return gui ? gui->SendMessage(window, message, wParam, lParam) : 0;
}

// The bar is not one of our windows: what is posted to it goes over the host link.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsHostWindow(window)) return PostHostMessage(window, message, wParam, lParam);
  const GuiApi* gui = Loaded();
  return gui ? gui->PostMessage(window, message, wParam, lParam) : false;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

HWND GetDlgItem(HWND dialog, int id) {
  const GuiApi* gui = Loaded();
  return gui ? gui->GetDlgItem(dialog, id) : nullptr;
}

int GetDlgCtrlID(HWND control) {
  const GuiApi* gui = Loaded();
  return gui ? gui->GetDlgCtrlID(control) : 0;
}

HWND GetParent(HWND window) {
  const GuiApi* gui = Loaded();
  return gui ? gui->GetParent(window) : nullptr;
}

bool EnableWindow(HWND window, bool enable) {
  const GuiApi* gui = Loaded();
  return gui ? gui->EnableWindow(window, enable) : false;
}

bool IsWindowEnabled(HWND window) {
  const GuiApi* gui = Loaded();
  return gui ? gui->IsWindowEnabled(window) : false;
}

HWND SetFocus(HWND window) {
  const GuiApi* gui = Loaded();
  return gui ? gui->SetFocus(window) : nullptr;
}

HWND GetFocus() {
  const GuiApi* gui = Loaded();
  return gui ? gui->GetFocus() : nullptr;
}

void SetDlgItemText(HWND dialog, int id, const std::string& text) {
  if (const GuiApi* gui = Loaded()) gui->SetDlgItemText(dialog, id, text);
}

std::string GetDlgItemText(HWND dialog, int id, int maxChars) {
  const GuiApi* gui = Loaded();
  return gui ? gui->GetDlgItemText(dialog, id, maxChars) : std::string();
}

bool CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  const GuiApi* gui = Loaded();
  return gui ? gui->CheckRadioButton(dialog, firstId, lastId, checkId) : false;
}

unsigned IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<unsigned>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void EndDialog(HWND dialog, LRESULT result) {
  if (const GuiApi* gui = Loaded()) gui->EndDialog(dialog, result);
}

std::string ListBoxText(HWND list, int index) {
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  LRESULT copied = SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

int DlgDirList(HWND dialog, const std::string& pathSpec, int listId, int staticId, unsigned fileType) {
  const GuiApi* gui = Loaded();
  return gui ? gui->DlgDirList(dialog, pathSpec, listId, staticId, fileType) : 0;
}

bool DlgDirSelect(HWND dialog, std::string* selection, int listId) {
  const GuiApi* gui = Loaded();
  return gui ? gui->DlgDirSelect(dialog, selection, listId) : false;
}

bool WinHelp(HWND window, const char* helpFile, unsigned command, std::uintptr_t data) {
  const GuiApi* gui = Loaded();
  return gui ? gui->WinHelp(window, helpFile, command, data) : false;
}

void SetDialogShownHook(DialogShownHook hook) {
  if (const GuiApi* gui = Loaded()) {
    gui->SetDialogShownHook(std::move(hook));
  } else {
    PendingHook() = std::move(hook);
  }
}
