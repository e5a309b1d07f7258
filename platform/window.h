// SPDX-License-Identifier: GPL-3.0-or-later
// The window calls VOK's window and dialog procedures make. They are carried out by the Qt
// module (vok-gui.so), which is loaded the first time a window or an on-screen box is needed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct WNDCLASS {
  unsigned style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  int hbrBackground = 0;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};

// The custom-control library.
HWND CtlCreateDialog(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc);
LRESULT CtlDialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
LRESULT CtlDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// CtlMessageBox is declared in platform/message_box.h.

// Classes, windows and the message loop.
bool RegisterClass(const WNDCLASS* windowClass);
HICON LoadIcon(HINSTANCE instance, const char* name);
HCURSOR LoadCursor(HINSTANCE instance, int id);
HCURSOR SetCursor(HCURSOR cursor);  // returns the cursor it replaced; no-op without the module
void ShowWindow(HWND window, int showCommand);
bool DestroyWindow(HWND window);
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
int GetSystemMetrics(int index);  // 0 while the module is not loaded
void PostQuitMessage(int exitCode);
// Runs the message loop until PostQuitMessage; keyboard navigation among the main window's
// controls is part of it. Returns the exit code given to PostQuitMessage.
int RunMessageLoop(HWND mainWindow);

// Messages: sent is a direct call handled to its end; posted is queued behind the current one.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog items. GetDlgItem of an id the template does not have asserts in debug builds.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
HWND GetParent(HWND window);  // a dialog's owner
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
void SetDlgItemText(HWND dialog, int id, const std::string& text);
// At most maxChars - 1 bytes, as GetDlgItemText into a buffer of maxChars.
std::string GetDlgItemText(HWND dialog, int id, int maxChars);
bool CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
unsigned IsDlgButtonChecked(HWND dialog, int id);
void EndDialog(HWND dialog, LRESULT result);

// List-box helpers over LB_GETTEXT and LB_GETSELITEMS, byte for byte.
std::string ListBoxText(HWND list, int index);

// Directory browsing. pathSpec is a directory followed by "*.*" (absolute, or relative to the
// directory the dialog shows); listId 0 fills no list. Returns 0 when the directory does not
// exist, leaving list and label as they were.
int DlgDirList(HWND dialog, const std::string& pathSpec, int listId, int staticId, unsigned fileType);
// The entry selected in the list in its relative form ("name/", "../" or a drive's path).
// False when nothing is selected.
bool DlgDirSelect(HWND dialog, std::string* selection, int listId);

// Help: "VOK.HLP" names VOK's own help pages. HELP_KEY takes a const char* keyword in data.
bool WinHelp(HWND window, const char* helpFile, unsigned command, std::uintptr_t data);

// A window that follows other runs. message, with wParam, comes to window from the message loop
// once a change to one of the paths (a directory's entries, or a file) has settled, and never
// while one of its procedures runs. An empty list stops the watching.
void WatchForChanges(HWND window, UINT message, WPARAM wParam, const std::vector<std::string>& paths);
// Until StopComingForward, a second window run's request (AskOpenWindowForward) brings window to
// the front, or the dialog or box over it.
void ComeForwardWhenAsked(HWND window);
void StopComingForward();

// The list's tooltips: below an item's whole text, what tip gives for its index ("" for nothing
// more), asked each time the tooltip is about to show. An empty function: the text alone.
using ItemTip = std::function<std::string(HWND list, int index)>;
void SetListItemTips(HWND list, ItemTip tip);
// The window's title (WM_SETTEXT).
void SetWindowText(HWND window, const std::string& text);

// For tests: called once a modal dialog has run WM_INITDIALOG and is shown, from inside its loop.
using DialogShownHook = std::function<void(HWND dialog, const std::string& templateName)>;
void SetDialogShownHook(DialogShownHook hook);
// For tests: the page the help window shows ("options.html", ...); empty while it is closed.
std::string HelpPageShown();
