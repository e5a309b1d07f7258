// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one export: the table of its calls, and the helpers for tests and the picture tool.
#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "gui/gui_internal.h"

namespace vokgui {

// Gathers the module's calls into one constant table and hands it out through a single exported
// function, which has the Qt application made first. Many entries point straight at functions
// defined elsewhere, while small wrappers here adapt C strings and caller buffers to the
// std::string the inner functions use. The picture helpers draw a window, an icon or a button face
// into a QImage and pass it to one PNG writer, so a failed save comes back as 0.
int CopyOut(const std::string& text, char* buffer, std::size_t size) {
  if (buffer != nullptr && size > 0) {
    std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
  }
  // The full length, even when the copy was cut: "options" into 4 bytes leaves "opt" and returns
  // 7, so a result of size or more means truncation. A null buffer just asks for the length.
  return static_cast<int>(text.size());
}

// Building a std::string from a null pointer is undefined, so null becomes empty here.
std::string Text(const char* text) { return text ? text : ""; }

bool SavePng(const QImage& image, const char* path) {
  return path != nullptr && !image.isNull() && image.save(QString::fromLocal8Bit(path), "PNG");
}

namespace {

int DlgDirListCall(HWND dialog, const char* pathSpec, int listId, int staticId, unsigned fileType) noexcept {
  return DirList(dialog, Text(pathSpec), listId, staticId, fileType);
}

int DlgDirSelectCall(HWND dialog, int listId, char* buffer, std::size_t size) noexcept {
  std::string selection;
  // On failure the buffer is left untouched, and -1 stays distinct from the 0 of an empty
  // selection.
  if (!DirSelect(dialog, &selection, listId)) return -1;
  return CopyOut(selection, buffer, size);
}

int WinHelpCall(HWND window, const char* helpFile, unsigned command, std::uintptr_t data) noexcept {
  return ShowHelp(window, helpFile, command, data);
}

void* WidgetOf(HWND window) noexcept {
  return IsLive(window) ? static_cast<QWidget*>(window->widget.data()) : nullptr;
}

int HelpPageShown(char* buffer, std::size_t size) noexcept { return CopyOut(HelpPage(), buffer, size); }

// The window as the user sees it: its client area under a plain caption bar.
int SaveWindowImage(HWND window, const char* path) noexcept {
  if (!IsLive(window) || !window->widget) return false;
  QWidget* widget = window->widget;
  bool wasVisible = widget->isVisible();
  if (!wasVisible) {
    // Must precede show(): the widget is then laid out and counts as visible without appearing on
    // the screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
  }
  QImage client = widget->grab().toImage();
  if (!wasVisible) widget->hide();
  // All bits of the mask must be set; a style with only some of them gets no bar.
  const bool caption = (window->style & WS_CAPTION) == WS_CAPTION;
  QFontMetrics metrics(QApplication::font());
  const int bar = caption ? metrics.height() + 8 : 0;
  // Two pixels of border on each side: a 300 by 200 client with a font 16 high has a bar of 24 and
  // makes an image of 304 by 228, the client drawn from (2, 26).
  QImage image(client.width() + 4, client.height() + bar + 4, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(64, 64, 64));
  QPainter painter(&image);
  if (caption) {
    painter.fillRect(QRect(2, 2, client.width(), bar), QColor(0, 0, 128));
    painter.setPen(Qt::white);
    painter.setFont(QApplication::font());
    painter.drawText(QRect(8, 2, client.width() - 8, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     DisplayText(window->text));
  }
  painter.drawImage(QPoint(2, 2 + bar), client);
  // The painter must let go of the image before it is saved.
  painter.end();
  return SavePng(image, path);
}

int SaveIconImage(const char* name, int size, const char* path) noexcept {
  EnsureApplication();
  // LoadIcon serves as the test that the icon exists, since RenderIcon answers an unknown name
  // with a transparent image that would save without error.
  if (name == nullptr || LoadIcon(nullptr, name) == nullptr || size <= 0) return false;
  return SavePng(RenderIcon(name, QSize(size, size)), path);
}

int SaveButtonFaceImage(int id, int face, int width, int height, const char* path) noexcept {
  EnsureApplication();
  // The range is checked before the cast, so ComposeFace gets only faces between these two.
  if (width <= 0 || height <= 0 || face < GUI_FACE_NORMAL || face > GUI_FACE_FOCUSED) return false;
  const DialogTemplate* tpl = FindDialogTemplate("VOKMAIN");
  QFont font = tpl ? TemplateFont(*tpl) : QApplication::font();
  return SavePng(ComposeFace(id, "", static_cast<FaceKind>(face), QSize(width, height), font, FaceLook{}), path);
}

int DialogBaseUnits(const char* templateName, int* charWidth, int* charHeight) noexcept {
  EnsureApplication();
  const DialogTemplate* tpl = templateName ? FindDialogTemplate(templateName) : nullptr;
  if (tpl == nullptr) return false;
  // Writes through both pointers unchecked, so they must not be null; for an unknown template they
  // are left untouched.
  MeasureFont(TemplateFont(*tpl), charWidth, charHeight);
  return true;
}

// Callers built for an older version read the leading members by position, so new ones go at the
// end, in the order GuiApi declares them.
const GuiApi kApi = {
    .version = GUI_API_VERSION,
    .size = sizeof(GuiApi),
    .MessageBox = ShowMessageBox,
    .CtlCreateDialog = CtlCreateDialog,
    .CtlDialogBox = CtlDialogBox,
    .CtlDefWindowProc = CtlDefWindowProc,
    .RegisterClass = RegisterClass,
    .LoadIcon = LoadIcon,
    .LoadCursor = LoadCursor,
    .SetCursor = SetCursor,
    .ShowWindow = ShowWindow,
    .DestroyWindow = DestroyWindow,
    .SetWindowPos = SetWindowPos,
    .GetSystemMetrics = GetSystemMetrics,
    .PostQuitMessage = PostQuitMessage,
    .RunMessageLoop = RunMessageLoop,
    .SendMessage = SendMessage,
    .PostMessage = PostMessage,
    .GetDlgItem = GetDlgItem,
    .GetDlgCtrlID = GetDlgCtrlID,
    .GetParent = GetParent,
    .EnableWindow = EnableWindow,
    .IsWindowEnabled = IsWindowEnabled,
    .SetFocus = SetFocus,
    .GetFocus = GetFocus,
    .SetDlgItemText = SetDlgItemText,
    .GetDlgItemText = GetDlgItemText,
    .CheckRadioButton = CheckRadioButton,
    .EndDialog = EndDialog,
    .DlgDirList = DlgDirListCall,
    .DlgDirSelect = DlgDirSelectCall,
    .WinHelp = WinHelpCall,
    .SetDialogShownHook = SetDialogShownHook,
    .WidgetOf = WidgetOf,
    .HelpPageShown = HelpPageShown,
    .SaveWindowImage = SaveWindowImage,
    .SaveIconImage = SaveIconImage,
    .SaveButtonFaceImage = SaveButtonFaceImage,
    .SaveHelpImage = SaveHelpImage,
    .DialogBaseUnits = DialogBaseUnits,
    .OpenProgress = OpenProgress,
    .UpdateProgress = UpdateProgress,
    .CloseProgress = CloseProgress,
    .WatchPaths = WatchPaths,
    .WatchDescriptor = WatchDescriptor,
    .BringWindowForward = BringWindowForward,
    .SetListItemTips = SetListItemTips,
};

}  // namespace

}  // namespace vokgui

// The Qt application is made here, when vok first needs a window or a box on screen. Version 1
// was a table of C++ calls, which no vok can use with this module; version 2 is this table
// without its last members, which such a vok never reads. A vok that asks for a later version
// than this module has gets nothing.
extern "C" __attribute__((visibility("default"))) const GuiApi* VokGuiApi(int version) noexcept {
  // Tested first, so a refused version does not create the application.
  if (version < 2 || version > GUI_API_VERSION) return nullptr;
  vokgui::EnsureApplication();
  return &vokgui::kApi;
}
