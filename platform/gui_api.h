// The table of calls the Qt module gives vok: the one boundary between the two halves.
// The module exports `extern "C" const GuiApi* VokGuiApi(int version)`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win_types.h"

struct WNDCLASS;

constexpr int kGuiApiVersion = 1;

// Which of a picture button's three faces.
enum class FaceKind { Normal = 0, Pressed = 1, Focused = 2 };

struct GuiApi {
  // A message box on screen; returns IDOK, IDYES or IDNO.
  int (*MessageBox)(HWND owner, const std::string& text, const std::string& caption, unsigned flags);

  // The window calls of platform/window.h, one member each, with the same meaning.
  HWND (*CtlCreateDialog)(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC proc);
  LRESULT (*CtlDialogBox)(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
  LRESULT (*CtlDefWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool (*RegisterClass)(const WNDCLASS* windowClass);
  HICON (*LoadIcon)(HINSTANCE instance, const char* name);
  HCURSOR (*LoadCursor)(HINSTANCE instance, int id);
  HCURSOR (*SetCursor)(HCURSOR cursor);
  void (*ShowWindow)(HWND window, int showCommand);
  bool (*DestroyWindow)(HWND window);
  bool (*SetWindowPos)(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
  int (*GetSystemMetrics)(int index);
  void (*PostQuitMessage)(int exitCode);
  int (*RunMessageLoop)(HWND mainWindow);
  LRESULT (*SendMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool (*PostMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND (*GetDlgItem)(HWND dialog, int id);
  int (*GetDlgCtrlID)(HWND control);
  HWND (*GetParent)(HWND window);
  bool (*EnableWindow)(HWND window, bool enable);
  bool (*IsWindowEnabled)(HWND window);
  HWND (*SetFocus)(HWND window);
  HWND (*GetFocus)();
  void (*SetDlgItemText)(HWND dialog, int id, const std::string& text);
  std::string (*GetDlgItemText)(HWND dialog, int id, int maxChars);
  bool (*CheckRadioButton)(HWND dialog, int firstId, int lastId, int checkId);
  void (*EndDialog)(HWND dialog, LRESULT result);
  int (*DlgDirList)(HWND dialog, const std::string& pathSpec, int listId, int staticId, unsigned fileType);
  bool (*DlgDirSelect)(HWND dialog, std::string* selection, int listId);
  bool (*WinHelp)(HWND window, const char* helpFile, unsigned command, std::uintptr_t data);
  void (*SetDialogShownHook)(std::function<void(HWND dialog, const std::string& templateName)> hook);

  // For tests and the picture tool.
  // The QWidget* behind a window or control, for pressing it with QTest; nullptr for no window.
  void* (*WidgetOf)(HWND window);
  // The page the help window shows ("options.html", ...); empty while it is closed.
  std::string (*HelpPageShown)();
  // Render to a PNG file (a window with its caption drawn above it); false when the window,
  // name, id or file is no good.
  bool (*SaveWindowImage)(HWND window, const std::string& pngPath);
  bool (*SaveIconImage)(const char* iconName, int size, const std::string& pngPath);
  bool (*SaveButtonFaceImage)(int id, FaceKind kind, int width, int height, const std::string& pngPath);
  // The help window at a keyword's page (nullptr: the index), as it opens.
  bool (*SaveHelpImage)(const char* key, const std::string& pngPath);
  // The base of a template's dialog units: its font's average character width and height in
  // pixels (a horizontal unit is a quarter of the one, a vertical unit an eighth of the other).
  // False for a name that no template has.
  bool (*DialogBaseUnits)(const char* templateName, int* charWidth, int* charHeight);
};
