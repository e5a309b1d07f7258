// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the Qt module: the record behind every window handle, and what the module's files share.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui_api.h"
#include "platform/win_types.h"
#include "gui/dialog_template.h"

class QEventLoop;

namespace vokgui {

enum class Kind { Window, Dialog, Control };

// Whether a window made from a template needs its template's class registered first (a window
// run's windows), or may stand without it (a picture of a template, with no procedure behind it).
enum class ClassNeed { Registered, AnyClass };

// Which of a picture button's three faces, numbered as the table numbers them.
enum class FaceKind { Normal = GUI_FACE_NORMAL, Pressed = GUI_FACE_PRESSED, Focused = GUI_FACE_FOCUSED };

// How a control shows its words: the whole text (a picture button's label), whether it shows
// whole (nothing cut short, no line lost), and the size of its font in points. No text for a
// control that shows no words of VOK's (a list, the name box, an icon).
struct ShownWords {
  QString text;
  QString shown;         // as drawn: cut short where it does not fit; empty when it shows whole
  bool whole = true;
  qreal points = 0;
  bool picture = false;  // a picture button's face shows its picture
};

// What a control does with the messages sent to it (list-box and button messages).
class ControlBehaviour {
 public:
  virtual ~ControlBehaviour() = default;
  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual ShownWords Words() const { return {}; }
  virtual void TextChanged() {}  // the record's text was set: show it
  virtual void TakeText() {}     // before the record's text is read: an edit box copies what was typed
};

// One of VOK's procedures, called through vok's own entry with the context vok gave.
struct Procedure {
  GuiMessageProc call = nullptr;
  void* context = nullptr;
  explicit operator bool() const { return call != nullptr; }
  LRESULT operator()(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    return call(context, window, message, wParam, lParam);
  }
};

}  // namespace vokgui

// The record behind a window handle: an HWND points at one of these.
struct HWND__ {
  vokgui::Kind kind = vokgui::Kind::Control;
  QPointer<QWidget> widget;
  vokgui::Procedure windowProc;  // a registered class's procedure: the main window
  vokgui::Procedure dialogProc;  // a dialog's procedure
  HWND owner = nullptr;       // a dialog's owner, a control's dialog
  int id = -1;
  int labelFor = 0;           // a label's: the id of the control it names
  std::string className;      // lower case
  std::string templateName;
  std::uint32_t style = 0;
  bool enabled = true;        // its own state, as the last EnableWindow left it
  bool alive = true;
  bool shown = false;         // shown at least once
  bool showPending = false;   // ShowWindow is filling it before it goes on screen
  std::string text;           // the bytes last given, kept exactly
  std::vector<HWND> controls;
  vokgui::ControlBehaviour* behaviour = nullptr;
  // A modal dialog while it runs.
  QEventLoop* loop = nullptr;
  bool ended = false;
  LRESULT result = 0;
  // The directory DlgDirList last listed for this dialog.
  std::string directoryShown;
  QFont font;
  int charWidth = 0;   // the template font's average character width
  int charHeight = 0;  // and its height
};

namespace vokgui {

// A text for the caller's buffer, as snprintf gives one: what fits, always terminated, and the
// whole length as the answer so that a caller with too small a buffer can ask again.
int CopyOut(const std::string& text, char* buffer, std::size_t size);
// A text vok may give as a null pointer, which reads as empty.
std::string Text(const char* text);
// The image as a PNG file at path; false for a null path or image, or a file not written.
bool SavePng(const QImage& image, const char* path);

// Creates the QApplication on first need (or uses the one that is there).
void EnsureApplication();
bool IsLive(HWND window);
HWND RecordOf(const QWidget* widget);  // the record of a widget or of its nearest ancestor
void SetRecordOf(QWidget* widget, HWND window);
HWND FindControl(HWND dialog, int id);  // nullptr when the dialog has no such control
bool OnWayland();
bool CanRaise();  // false where the platform cannot stack windows (offscreen)
// A window that ShowWindow is about to put on screen goes there now: a dialog or a box is
// about to open over it.
void ShowIfPending(HWND window);

// Messages.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void Notify(HWND control, UINT code);  // WM_COMMAND to the control's dialog
void PressButton(HWND button);
// The push button Enter presses in a window: the one that has the focus, else the one with the
// default-button style; nullptr for none. It is the one drawn with the default frame.
HWND ButtonForEnter(HWND window);

// Controls.
QWidget* CreateControl(HWND record, const ControlTemplate& control, QWidget* parent);
void FinishGeometry(HWND control);  // once placed: a list box cuts itself to whole rows
void GroupRadios(HWND dialog);  // one exclusive group per run of controls from a WS_GROUP to the next
std::string LowerCase(const char* text);
QString DisplayText(std::string_view bytes);
// The same for a window title, which would otherwise take "[*]" as the modified mark.
QString TitleText(const std::string& bytes);
// A text for a tooltip that shows exactly that text, whatever markup it seems to hold.
QString PlainToolTip(const QString& text);
// The colours of VOK's windows and boxes: the dialogs' grey, and disabled text that stays
// readable on it.
void PaintDialogColours(QWidget* widget);

// What a screen reader hears: a window's or a control's interface, made as it is, and the names
// that lists and edit boxes take from their labels, given once the window has all its controls.
void MakeAccessible(HWND record);
void NameByLabels(HWND window);

// Pictures.
// How a face is drawn besides its kind: the default button's thicker frame, a disabled button's
// grey picture and label.
struct FaceLook {
  bool isDefault = false;
  bool enabled = true;
  qreal scale = 1;  // the face's pixels to a pixel of the window (the screen's device pixel ratio)
};
// How a face's label came out: whether it fits whole, and the size of its font in points.
struct FaceFit {
  bool whole = true;
  qreal points = 0;
  bool picture = false;  // the picture is drawn beside the label
};
QImage ComposeFace(int id, const std::string& text, FaceKind kind, QSize size, const QFont& font, FaceLook look,
                   FaceFit* fit = nullptr);
QImage RenderIcon(const char* name, QSize size);
QIcon IconByName(const char* name);
QIcon IconOf(HICON icon);  // a class icon; VOK1 for none

// Dialog units.
QFont TemplateFont(const DialogTemplate& tpl);
void MeasureFont(const QFont& font, int* charWidth, int* charHeight);
int UnitsToX(int units, int charWidth);
int UnitsToY(int units, int charHeight);

// The help window.
bool ShowHelp(HWND window, const char* helpFile, unsigned command, std::uintptr_t data);
std::string HelpPage();
int SaveHelpImage(const char* key, const char* path) noexcept;

// Directory browsing.
int DirList(HWND dialog, const std::string& pathSpec, int listId, int staticId, unsigned fileType);
bool DirSelect(HWND dialog, std::string* selection, int listId);

// For the list box that DlgDirList fills: entries with a path of their own.
struct ListEntry {
  std::string text;
  std::string value;  // what DlgDirSelect gives for it
};
void FillDirectoryList(HWND list, const std::vector<ListEntry>& entries);
// A list box's view (and a screen reader with it) hears now of the items appended to it, which
// it otherwise hears of together, once the appending is over.
void ShowAppendedItems(HWND list);
// Enter on a directory list's highlighted entry opens it as a double click does: the dialog gets
// LBN_DBLCLK. False, doing nothing, for any other control or a list with nothing highlighted.
bool OpenEntryOnEnter(HWND control);
bool SelectedDirectoryEntry(HWND list, std::string* value);

// The window calls of platform/gui_api.h, carried out here with the table's signatures. They
// live in this namespace so that nothing outside the module can stand in for them, and none
// lets an exception out: one thrown inside ends the process in this module's runtime rather
// than unwinding into vok's.
HWND CtlCreateDialog(HINSTANCE instance, const char* templateName, HWND parent, GuiMessageProc proc,
                     void* context) noexcept;
LRESULT CtlDialogBox(HINSTANCE instance, const char* templateName, HWND owner, GuiMessageProc proc,
                     void* context) noexcept;
LRESULT CtlDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
int RegisterClass(const char* className, HICON icon, GuiMessageProc proc, void* context) noexcept;
HICON LoadIcon(HINSTANCE instance, const char* name) noexcept;
HCURSOR LoadCursor(HINSTANCE instance, int id) noexcept;
HCURSOR SetCursor(HCURSOR cursor) noexcept;
void ShowWindow(HWND window, int showCommand) noexcept;
int DestroyWindow(HWND window) noexcept;
int SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags) noexcept;
int GetSystemMetrics(int index) noexcept;
void PostQuitMessage(int exitCode) noexcept;
int RunMessageLoop(HWND mainWindow) noexcept;
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
int PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
HWND GetDlgItem(HWND dialog, int id) noexcept;
int GetDlgCtrlID(HWND control) noexcept;
HWND GetParent(HWND window) noexcept;
int EnableWindow(HWND window, int enable) noexcept;
int IsWindowEnabled(HWND window) noexcept;
HWND SetFocus(HWND window) noexcept;
HWND GetFocus() noexcept;
void SetDlgItemText(HWND dialog, int id, const char* text) noexcept;
std::size_t GetDlgItemText(HWND dialog, int id, char* buffer, std::size_t size) noexcept;
int CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) noexcept;
void EndDialog(HWND dialog, LRESULT result) noexcept;
void SetDialogShownHook(GuiDialogShownProc hook, void* context) noexcept;
HWND CreateForPicture(const char* templateName);
// A dialog of the module's own from a template that is not one of VOK's, built as VOK's dialogs
// are (its class BorDlg) and placed over owner, but neither shown nor run: its caller does that.
HWND CreateModelessDialog(const DialogTemplate& tpl, HWND owner, Procedure proc);

// The progress window.
HWND OpenProgress(HWND owner, const char* title, GuiCancelProc cancel, void* context) noexcept;
void UpdateProgress(HWND progress, const char* name, const char* amount, int permille) noexcept;
void CloseProgress(HWND progress) noexcept;

// Following other runs.
void WatchPaths(HWND window, UINT message, WPARAM wParam, const char* const* paths, std::size_t count) noexcept;
void WatchDescriptor(int fd, GuiReadableProc proc, void* context) noexcept;
void BringWindowForward(HWND window) noexcept;
// What a list's tooltip says of each item below its text.
void SetListItemTips(HWND list, GuiItemTipProc proc, void* context) noexcept;
// Whether one of VOK's window or dialog procedures is running now (the loop of a dialog or box
// it opened included).
bool InProcedure();

// Message boxes.
int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned flags) noexcept;
QWidget* TopmostVokWindow(HWND owner);

}  // namespace vokgui
