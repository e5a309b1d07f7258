// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen message box: caption, text, icon and buttons from the flags.
#include <QMessageBox>

#include "gui/gui_internal.h"

namespace vokgui {

int ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned flags) noexcept {
  EnsureApplication();
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & 0xF0) {
    case 0x10:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONQUESTION:
      icon = QMessageBox::Question;
      break;
    case MB_ICONEXCLAMATION:
      icon = QMessageBox::Warning;
      break;
    case MB_ICONINFORMATION:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  const bool question = (flags & 0x0F) == MB_YESNO;
  QMessageBox::StandardButtons buttons = question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
  // Shown over the dialog the user is looking at, which may be one the owner has opened.
  ShowIfPending(owner);
  QWidget* parent = TopmostVokWindow(owner);
  QMessageBox box(parent);
  PaintDialogColours(&box);
  box.setIcon(icon);
  box.setStandardButtons(buttons);
  box.setWindowTitle(TitleText(Text(caption)));
  // The text holds names exactly as they are: never read as rich text, where a name could show a
  // live link, dress itself up as the question, or make the box load a file as an image.
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayText(Text(text)));
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  if (question) {
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  }
  int answer = box.exec();
  if (!question) return IDOK;
  return answer == QMessageBox::No ? IDNO : IDYES;
}

}  // namespace vokgui
