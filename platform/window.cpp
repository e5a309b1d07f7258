// SPDX-License-Identifier: GPL-3.0-or-later
// The window calls, forwarded to the Qt module over its C table (platform/gui_api.h). Only
// creating a window (or registering its class) loads the module; every other call is answered
// without it while it is not loaded, so a drop run never starts Qt for them.
#include "platform/window.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui_api.h"
#include "platform/gui_loader.h"
#include "platform/host_link.h"
#include "platform/instance.h"

namespace {

// The module's table when it is loaded; nullptr otherwise, without loading it.
const GuiApi* Loaded() { return GuiModuleLoaded() ? GuiModule() : nullptr; }

// The hook stays on this side of the boundary; the module knows only the entry below.
DialogShownHook& Hook() {
  static DialogShownHook hook;
  return hook;
}

// The module calls VOK's procedures and the hook only through these two entries, so nothing
// thrown in VOK's code can unwind into the module, which has a C++ runtime of its own: an
// exception ends the run here instead.
LRESULT CallProcedure(void* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return reinterpret_cast<WNDPROC>(context)(window, message, wParam, lParam);
}

void CallShownHook(void*, HWND dialog, const char* templateName) noexcept {
  DialogShownHook hook = Hook();  // the hook may replace itself
  if (hook) hook(dialog, templateName);
}

GuiMessageProc EntryFor(WNDPROC proc) { return proc ? CallProcedure : nullptr; }
void* ContextFor(WNDPROC proc) { return reinterpret_cast<void*>(proc); }

void TellHook(const GuiApi* gui) { gui->SetDialogShownHook(Hook() ? CallShownHook : nullptr, nullptr); }

// Loads the module for the three calls that may, telling it once of a hook set before.
const GuiApi* Loading() {
  static bool hookTold = false;
  const GuiApi* gui = GuiModule();
  if (gui && !hookTold) {
    hookTold = true;
    TellHook(gui);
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

// A call without an answer, made only when the module is loaded.
template <typename Member, typename... Args>
void Tell(Member member, Args&&... args) {
  if (const GuiApi* gui = Loaded()) (gui->*member)(std::forward<Args>(args)...);
}

// A text the module copies out as snprintf does; false when it has none (-1). A buffer that was
// too short is made long enough and filled again.
template <typename Fill>
bool TextFromModule(Fill fill, std::string* text) {
  std::vector<char> buffer(256);
  int length = fill(buffer.data(), buffer.size());
  if (length < 0) return false;
  if (static_cast<std::size_t>(length) >= buffer.size()) {
    buffer.resize(static_cast<std::size_t>(length) + 1);
    length = fill(buffer.data(), buffer.size());
    if (length < 0) return false;
  }
  text->assign(buffer.data(), std::min(static_cast<std::size_t>(length), buffer.size() - 1));
  return true;
}

// The window that comes forward when asked, and the socket the requests come on.
struct ForwardState {
  HWND window = nullptr;
  int fd = -1;
};
ForwardState forward;

// Every datagram waiting is read; one request brings the window forward once.
void ReadForwardRequests(void*, int fd) noexcept {
  bool asked = false;
  char datagram[64];
  for (;;) {
    const ssize_t length = ::recv(fd, datagram, sizeof datagram, MSG_DONTWAIT);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) break;
    asked = asked || IsForwardRequest(datagram, length);
  }
  const GuiApi* gui = Loaded();
  if (asked && gui && forward.window) gui->BringWindowForward(forward.window);
}

// The tooltips each list was given, for as long as the process lives: a list asks for its own.
std::map<HWND, ItemTip>& ItemTips() {
  static std::map<HWND, ItemTip>& tips = *new std::map<HWND, ItemTip>;
  return tips;
}

void AskItemTip(void* context, HWND list, int index, char* buffer, std::size_t size) noexcept {
  const ItemTip& tip = *static_cast<const ItemTip*>(context);
  const std::string text = tip(list, index);
  if (size == 0) return;
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace

HWND CtlCreateDialog(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc) {
  const GuiApi* gui = Loading();
  return gui ? gui->CtlCreateDialog(instance, templateName, parent, EntryFor(proc), ContextFor(proc)) : nullptr;
}

LRESULT CtlDialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
  const GuiApi* gui = Loading();
  return gui ? gui->CtlDialogBox(instance, templateName, owner, EntryFor(proc), ContextFor(proc)) : -1;
}

LRESULT CtlDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Ask(0, &GuiApi::CtlDefWindowProc, window, message, wParam, lParam);
}

bool RegisterClass(const WNDCLASS* windowClass) {
  if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr) return false;
  const GuiApi* gui = Loading();
  return gui && gui->RegisterClass(windowClass->lpszClassName, windowClass->hIcon,
                                   EntryFor(windowClass->lpfnWndProc), ContextFor(windowClass->lpfnWndProc));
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
  Tell(&GuiApi::SetDlgItemText, dialog, id, text.c_str());
}

std::string GetDlgItemText(HWND dialog, int id, int maxChars) {
  const GuiApi* gui = Loaded();
  if (gui == nullptr || maxChars <= 0) return {};
  std::string text(static_cast<std::size_t>(maxChars), '\0');
  text.resize(gui->GetDlgItemText(dialog, id, text.data(), text.size()));
  return text;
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
  return Ask(0, &GuiApi::DlgDirList, dialog, pathSpec.c_str(), listId, staticId, fileType);
}

bool DlgDirSelect(HWND dialog, std::string* selection, int listId) {
  const GuiApi* gui = Loaded();
  if (gui == nullptr || selection == nullptr) return false;
  return TextFromModule([&](char* buffer, std::size_t size) { return gui->DlgDirSelect(dialog, listId, buffer, size); },
                        selection);
}

bool WinHelp(HWND window, const char* helpFile, unsigned command, std::uintptr_t data) {
  return Ask(false, &GuiApi::WinHelp, window, helpFile, command, data);
}

void SetDialogShownHook(DialogShownHook hook) {
  Hook() = std::move(hook);
  if (const GuiApi* gui = Loaded()) TellHook(gui);
}

std::string HelpPageShown() {
  const GuiApi* gui = Loaded();
  std::string page;
  if (gui) TextFromModule([&](char* buffer, std::size_t size) { return gui->HelpPageShown(buffer, size); }, &page);
  return page;
}

void WatchForChanges(HWND window, UINT message, WPARAM wParam, const std::vector<std::string>& paths) {
  const GuiApi* gui = Loaded();
  if (gui == nullptr) return;
  std::vector<const char*> texts;
  texts.reserve(paths.size());
  for (const std::string& path : paths) texts.push_back(path.c_str());
  gui->WatchPaths(window, message, wParam, texts.data(), texts.size());
}

void SetListItemTips(HWND list, ItemTip tip) {
  const GuiApi* gui = Loaded();
  if (gui == nullptr) return;
  if (!tip) {
    gui->SetListItemTips(list, nullptr, nullptr);
    ItemTips().erase(list);
    return;
  }
  ItemTip& kept = ItemTips()[list];
  kept = std::move(tip);
  gui->SetListItemTips(list, AskItemTip, &kept);
}

void SetWindowText(HWND window, const std::string& text) {
  SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ComeForwardWhenAsked(HWND window) {
  StopComingForward();
  const GuiApi* gui = Loaded();
  if (gui == nullptr) return;
  forward.fd = ListenForForwardRequests();
  if (forward.fd < 0) return;
  forward.window = window;
  gui->WatchDescriptor(forward.fd, ReadForwardRequests, nullptr);
}

void StopComingForward() {
  if (forward.fd < 0) return;
  if (const GuiApi* gui = Loaded()) gui->WatchDescriptor(forward.fd, nullptr, nullptr);
  StopListeningForForwardRequests(forward.fd);
  forward = ForwardState{};
}
