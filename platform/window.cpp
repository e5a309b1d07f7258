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

// What the module's table answers when the module is loaded, else the fallback.
template <typename Fallback, typename Member, typename... Args>
auto Ask(Fallback fallback, Member member, Args&&... args)
    -> decltype((std::declval<const GuiApi&>().*member)(std::forward<Args>(args)...)) {
  if (const GuiApi* gui = Loaded()) return (gui->*member)(std::forward<Args>(args)...);
  return fallback;
}

// The same for the three calls that load the module first.
template <typename Fallback, typename Member, typename... Args>
auto Load(Fallback fallback, Member member, Args&&... args)
    -> decltype((std::declval<const GuiApi&>().*member)(std::forward<Args>(args)...)) {
  if (const GuiApi* gui = Loading()) return (gui->*member)(std::forward<Args>(args)...);
  return fallback;
}

// A call without an answer, made only when the module is loaded.
template <typename Member, typename... Args>
void Tell(Member member, Args&&... args) {
  if (const GuiApi* gui = Loaded()) (gui->*member)(std::forward<Args>(args)...);
}

}  // namespace

HWND CtlCreateDialog(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc) {
  return Load(nullptr, &GuiApi::CtlCreateDialog, instance, templateName, parent, proc);
}

LRESULT CtlDialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
  return Load(-1, &GuiApi::CtlDialogBox, instance, templateName, owner, proc);
}

LRESULT CtlDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Ask(0, &GuiApi::CtlDefWindowProc, window, message, wParam, lParam);
}

bool RegisterClass(const WNDCLASS* windowClass) {
  return Load(false, &GuiApi::RegisterClass, windowClass);
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  return Ask(nullptr, &GuiApi::LoadIcon, instance, name);
}

HCURSOR LoadCursor(HINSTANCE instance, int id) {
  return Ask(nullptr, &GuiApi::LoadCursor, instance, id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  return Ask(nullptr, &GuiApi::SetCursor, cursor);
}

void ShowWindow(HWND window, int showCommand) {
  Tell(&GuiApi::ShowWindow, window, showCommand);
}

bool DestroyWindow(HWND window) {
  return Ask(false, &GuiApi::DestroyWindow, window);
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  return Ask(false, &GuiApi::SetWindowPos, window, insertAfter, x, y, cx, cy, flags);
}

int GetSystemMetrics(int index) {
  return Ask(0, &GuiApi::GetSystemMetrics, index);
}

void PostQuitMessage(int exitCode) {
  Tell(&GuiApi::PostQuitMessage, exitCode);
}

int RunMessageLoop(HWND mainWindow) {
  return Ask(0, &GuiApi::RunMessageLoop, mainWindow);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Ask(0, &GuiApi::SendMessage, window, message, wParam, lParam);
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
  return Ask(nullptr, &GuiApi::GetDlgItem, dialog, id);
}

int GetDlgCtrlID(HWND control) {
  return Ask(0, &GuiApi::GetDlgCtrlID, control);
}

HWND GetParent(HWND window) {
  return Ask(nullptr, &GuiApi::GetParent, window);
}

bool EnableWindow(HWND window, bool enable) {
  return Ask(false, &GuiApi::EnableWindow, window, enable);
}

bool IsWindowEnabled(HWND window) {
  return Ask(false, &GuiApi::IsWindowEnabled, window);
}

HWND SetFocus(HWND window) {
  return Ask(nullptr, &GuiApi::SetFocus, window);
}

HWND GetFocus() {
  return Ask(nullptr, &GuiApi::GetFocus);
}

void SetDlgItemText(HWND dialog, int id, const std::string& text) {
  Tell(&GuiApi::SetDlgItemText, dialog, id, text);
}

std::string GetDlgItemText(HWND dialog, int id, int maxChars) {
  return Ask(std::string(), &GuiApi::GetDlgItemText, dialog, id, maxChars);
}

bool CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  return Ask(false, &GuiApi::CheckRadioButton, dialog, firstId, lastId, checkId);
}

unsigned IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<unsigned>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void EndDialog(HWND dialog, LRESULT result) {
  Tell(&GuiApi::EndDialog, dialog, result);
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
  return Ask(0, &GuiApi::DlgDirList, dialog, pathSpec, listId, staticId, fileType);
}

bool DlgDirSelect(HWND dialog, std::string* selection, int listId) {
  return Ask(false, &GuiApi::DlgDirSelect, dialog, selection, listId);
}

bool WinHelp(HWND window, const char* helpFile, unsigned command, std::uintptr_t data) {
  return Ask(false, &GuiApi::WinHelp, window, helpFile, command, data);
}

void SetDialogShownHook(DialogShownHook hook) {
  if (const GuiApi* gui = Loaded()) {
    gui->SetDialogShownHook(std::move(hook));
  } else {
    PendingHook() = std::move(hook);
  }
}
