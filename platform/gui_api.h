// SPDX-License-Identifier: GPL-3.0-or-later
/* The one boundary between vok and its Qt module, in plain C. vok carries a C++ runtime of its
 * own (linked in statically) and the module uses the shared one, so nothing of either runtime
 * crosses here: C strings go in, texts come back copied into the caller's buffer, callbacks are
 * plain function pointers with a context pointer, and whoever allocates frees. The module
 * exports `const struct GuiApi* VokGuiApi(int version)`, which gives nullptr for a version it
 * cannot serve. Every call returns normally: neither side lets an exception out. */
#ifndef VOK_PLATFORM_GUI_API_H
#define VOK_PLATFORM_GUI_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The same handle and message types as platform/win_types.h, spelled in C. */
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef struct HICON__* HICON;
typedef struct HCURSOR__* HCURSOR;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

/* The version this vok asks for; a later one only adds members at the end of the table. */
#define GUI_API_VERSION 5

/* A window or dialog procedure as the module calls it, with the context it was given. */
typedef LRESULT (*GuiMessageProc)(void* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* Called once a modal dialog has run WM_INITDIALOG and is shown, from inside its loop. */
typedef void (*GuiDialogShownProc)(void* context, HWND dialog, const char* templateName);
/* Called once, from inside UpdateProgress, when the user asks a progress window to stop. */
typedef void (*GuiCancelProc)(void* context);
/* Called from the message loop each time a watched descriptor can be read. */
typedef void (*GuiReadableProc)(void* context, int fd);
/* Called as a list's tooltip is about to show the item at index: copies what the tooltip says
 * of it below its text into buffer, as snprintf would (at most size - 1 bytes and a NUL). */
typedef void (*GuiItemTipProc)(void* context, HWND list, int index, char* buffer, size_t size);

/* Which of a picture button's three faces SaveButtonFaceImage draws. */
enum GuiFace { GUI_FACE_NORMAL = 0, GUI_FACE_PRESSED = 1, GUI_FACE_FOCUSED = 2 };

/* The calls of platform/window.h with the same meaning; an int result is a truth value unless
 * said otherwise. */
struct GuiApi {
  int version;  /* GUI_API_VERSION as the module was built */
  size_t size;  /* sizeof(struct GuiApi) as the module was built */

  /* A message box on screen; returns IDOK, IDYES or IDNO. */
  int (*MessageBox)(HWND owner, const char* text, const char* caption, unsigned flags);

  /* proc may be NULL for a window without a dialog procedure. */
  HWND (*CtlCreateDialog)(HINSTANCE instance, const char* templateName, HWND parent, GuiMessageProc proc,
                          void* context);
  LRESULT (*CtlDialogBox)(HINSTANCE instance, const char* templateName, HWND owner, GuiMessageProc proc,
                          void* context);
  LRESULT (*CtlDefWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int (*RegisterClass)(const char* className, HICON icon, GuiMessageProc proc, void* context);
  HICON (*LoadIcon)(HINSTANCE instance, const char* name);
  HCURSOR (*LoadCursor)(HINSTANCE instance, int id);
  HCURSOR (*SetCursor)(HCURSOR cursor);
  void (*ShowWindow)(HWND window, int showCommand);
  int (*DestroyWindow)(HWND window);
  int (*SetWindowPos)(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
  int (*GetSystemMetrics)(int index);
  void (*PostQuitMessage)(int exitCode);
  int (*RunMessageLoop)(HWND mainWindow);
  LRESULT (*SendMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int (*PostMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND (*GetDlgItem)(HWND dialog, int id);
  int (*GetDlgCtrlID)(HWND control);
  HWND (*GetParent)(HWND window);
  int (*EnableWindow)(HWND window, int enable);
  int (*IsWindowEnabled)(HWND window);
  HWND (*SetFocus)(HWND window);
  HWND (*GetFocus)(void);
  void (*SetDlgItemText)(HWND dialog, int id, const char* text);
  /* Copies at most size - 1 bytes and a terminating NUL; returns the number of bytes copied. */
  size_t (*GetDlgItemText)(HWND dialog, int id, char* buffer, size_t size);
  int (*CheckRadioButton)(HWND dialog, int firstId, int lastId, int checkId);
  void (*EndDialog)(HWND dialog, LRESULT result);
  int (*DlgDirList)(HWND dialog, const char* pathSpec, int listId, int staticId, unsigned fileType);
  /* As snprintf: returns the whole length of the selection and copies what fits of it, with a
   * NUL; -1 when nothing is selected. */
  int (*DlgDirSelect)(HWND dialog, int listId, char* buffer, size_t size);
  int (*WinHelp)(HWND window, const char* helpFile, unsigned command, uintptr_t data);
  /* NULL removes the hook. */
  void (*SetDialogShownHook)(GuiDialogShownProc hook, void* context);

  /* For tests and the picture tool. */
  /* The QWidget* behind a window or control, for pressing it with QTest; NULL for no window. */
  void* (*WidgetOf)(HWND window);
  /* The page the help window shows ("options.html", ...), as snprintf; "" while it is closed. */
  int (*HelpPageShown)(char* buffer, size_t size);
  /* Render to a PNG file (a window with its caption drawn above it); 0 when the window, name,
   * id or file is no good. */
  int (*SaveWindowImage)(HWND window, const char* pngPath);
  int (*SaveIconImage)(const char* iconName, int size, const char* pngPath);
  int (*SaveButtonFaceImage)(int id, int face, int width, int height, const char* pngPath);
  /* The help window at a keyword's page (NULL: the index), as it opens. */
  int (*SaveHelpImage)(const char* key, const char* pngPath);
  /* The base of a template's dialog units: its font's average character width and height in
   * pixels (a horizontal unit is a quarter of the one, a vertical unit an eighth of the other).
   * 0 for a name that no template has. */
  int (*DialogBaseUnits)(const char* templateName, int* charWidth, int* charHeight);

  /* Since version 3: the progress window of long work. */
  /* Shown at once with the focus on its Cancel, above owner (NULL for none), whose input it
   * holds off while it is up; cancel is called when its Cancel is pressed. NULL when it cannot
   * be made. */
  HWND (*OpenProgress)(HWND owner, const char* title, GuiCancelProc cancel, void* context);
  /* Shows the name under way, the amount done ("120 MiB of 4.0 GiB") and the share done in
   * thousandths, then lets the events that wait run. */
  void (*UpdateProgress)(HWND progress, const char* name, const char* amount, int permille);
  void (*CloseProgress)(HWND progress);

  /* Since version 4: a window that follows what other runs do. */
  /* While window lives, a change to any of the paths (a directory: an entry made, removed or
   * renamed; a file: written or replaced) sends it message with wParam and lParam 0, from the
   * message loop once the changes have settled, and never while one of its procedures runs (a
   * command, a dialog or a box under way): then it waits until that is over. A path that does
   * not exist is not watched. Calling it again replaces the paths; count 0 stops watching. */
  void (*WatchPaths)(HWND window, UINT message, WPARAM wParam, const char* const* paths, size_t count);
  /* proc is called from the message loop each time fd can be read; proc NULL stops watching fd.
   * The descriptor stays the caller's to read and close. */
  void (*WatchDescriptor)(int fd, GuiReadableProc proc, void* context);
  /* The window comes to the front and takes the keyboard, or the modal dialog or box over it
   * does; a minimised window is restored first. */
  void (*BringWindowForward)(HWND window);

  /* Since version 5: what a list's tooltip tells of each item. */
  /* From now on, the tooltip of the list's item under the pointer shows the item's whole text
   * and, on a line below it, what proc gives (nothing more when it gives ""). proc NULL: the
   * text alone again. */
  void (*SetListItemTips)(HWND list, GuiItemTipProc proc, void* context);
};

#ifdef __cplusplus
}
#endif

#endif
