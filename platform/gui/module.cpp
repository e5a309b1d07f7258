// The module's one export: the table of its calls, and the helpers for tests and the picture tool.
#include <QApplication>
#include <QPainter>

#include "platform/gui/gui_internal.h"

namespace vokgui {

namespace {

int DlgDirListCall(HWND dialog, const std::string& pathSpec, int listId, int staticId, unsigned fileType) {
  return DirList(dialog, pathSpec, listId, staticId, fileType);
}

bool DlgDirSelectCall(HWND dialog, std::string* selection, int listId) {
  return DirSelect(dialog, selection, listId);
}

bool WinHelpCall(HWND window, const char* helpFile, unsigned command, std::uintptr_t data) {
  return ShowHelp(window, helpFile, command, data);
}

// The pointer becomes a QWidget* before it turns into void*, so a caller has to cast it back to
// exactly QWidget*. A handle that is not live gives nullptr.
void* WidgetOf(HWND window) { return IsLive(window) ? static_cast<QWidget*>(window->widget.data()) : nullptr; }

// The format is named outright, so the path's extension does not choose it. A null image is
// refused before any file is written.
bool SavePng(const QImage& image, const std::string& path) {
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

// The window as the user sees it: its client area under a plain caption bar.
bool SaveWindowImage(HWND window, const std::string& path) {
  if (!IsLive(window) || !window->widget) return false;
  QWidget* widget = window->widget;
  bool wasVisible = widget->isVisible();
  if (!wasVisible) {
    // Set before show(), so that a hidden window can be shown for the grab without appearing on
    // screen. It is hidden again once the grab is done.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
  }
  QImage client = widget->grab().toImage();
  if (!wasVisible) widget->hide();
  // WS_CAPTION is a mask of more than one bit, so the whole mask is compared: a window with only a
  // border gets no bar.
  const bool caption = (window->style & WS_CAPTION) == WS_CAPTION;
  QFontMetrics metrics(QApplication::font());
  const int bar = caption ? metrics.height() + 8 : 0;
  // Two pixels of frame on each side: a 300x200 client with a font 16 high has a bar of 24 and
  // gives an image of 304x228.
  QImage image(client.width() + 4, client.height() + bar + 4, QImage::Format_ARGB32_Premultiplied);
  // What the bar and the client leave uncovered of this fill is the frame.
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
  // Painting has to be finished before the image is saved.
  painter.end();
  return SavePng(image, path);
}

bool SaveIconImage(const char* name, int size, const std::string& path) {
  EnsureApplication();
  // LoadIcon serves only as a test that the name is known; the picture itself comes from
  // RenderIcon at the requested size.
  if (name == nullptr || LoadIcon(nullptr, name) == nullptr || size <= 0) return false;
  return SavePng(RenderIcon(name, QSize(size, size)), path);
}

bool SaveButtonFaceImage(int id, FaceKind kind, int width, int height, const std::string& path) {
  EnsureApplication();
  if (width <= 0 || height <= 0) return false;
  const DialogTemplate* tpl = FindDialogTemplate("VOKMAIN");
  // The face is composed with the font of the VOKMAIN template, or the application's font when
  // there is no such template.
  QFont font = tpl ? TemplateFont(*tpl) : QApplication::font();
  return SavePng(ComposeFace(id, "", kind, QSize(width, height), font, false, true), path);
}

// On false, for a null or unknown name, neither output is written.
bool DialogBaseUnits(const char* templateName, int* charWidth, int* charHeight) {
  EnsureApplication();
  const DialogTemplate* tpl = templateName ? FindDialogTemplate(templateName) : nullptr;
  if (tpl == nullptr) return false;
  MeasureFont(TemplateFont(*tpl), charWidth, charHeight);
  return true;
}

// The entries are matched to the members of GuiApi by position, so both must keep the same order.
const GuiApi kApi = {
    ShowMessageBox,
    CtlCreateDialog,
    CtlDialogBox,
    CtlDefWindowProc,
    RegisterClass,
    LoadIcon,
    LoadCursor,
    SetCursor,
    ShowWindow,
    DestroyWindow,
    SetWindowPos,
    GetSystemMetrics,
    PostQuitMessage,
    RunMessageLoop,
    SendMessage,
    PostMessage,
    GetDlgItem,
    GetDlgCtrlID,
    GetParent,
    EnableWindow,
    IsWindowEnabled,
    SetFocus,
    GetFocus,
    SetDlgItemText,
    GetDlgItemText,
    CheckRadioButton,
    EndDialog,
    DlgDirListCall,
    DlgDirSelectCall,
    WinHelpCall,
    SetDialogShownHook,
    WidgetOf,
    HelpPage,
    SaveWindowImage,
    SaveIconImage,
    SaveButtonFaceImage,
    SaveHelpImage,
    DialogBaseUnits,
};

}  // namespace

}  // namespace vokgui

// The Qt application is made here, when vok first needs a window or a box on screen.
extern "C" __attribute__((visibility("default"))) const GuiApi* VokGuiApi(int version) {
  // Only an exact match is served, and it is tested first, so a refused caller causes no Qt
  // application to be made.
  if (version != kGuiApiVersion) return nullptr;
  vokgui::EnsureApplication();
  return &vokgui::kApi;
}
