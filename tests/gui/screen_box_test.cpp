// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen message box: names in it are plain text, never markup, links or pictures, on the
// dialogs' grey.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <string>
#include <vector>

#include "gui_support.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/texts.h"

namespace {

// What the box showed, read while it was open.
struct Shown {
  bool found = false;
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  QString title;
  std::vector<Qt::TextFormat> labelFormats;  // of every label with text in the box
  QColor face;
};

QMessageBox* OpenBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

class MessageBoxTest : public ShownMainWindowTest {
 protected:
  // Shows the box the way VOK does and reads it from inside its loop, then answers it.
  Shown ShowAndRead(const std::string& text, const std::string& caption) {
    Shown shown;
    QTimer::singleShot(0, [&shown] {
      QMessageBox* box = OpenBox();
      if (box == nullptr) return;
      shown.found = true;
      shown.format = box->textFormat();
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) shown.text = label->text();
      shown.title = box->windowHandle() ? box->windowHandle()->title() : QString();
      shown.face = box->palette().color(QPalette::Window);
      for (QLabel* label : box->findChildren<QLabel*>())
        if (!label->text().isEmpty()) shown.labelFormats.push_back(label->textFormat());
      box->button(QMessageBox::Ok)->click();
    });
    CtlMessageBox(window_, text, caption, MB_ICONEXCLAMATION | MB_OK);
    return shown;
  }
};

TEST_F(MessageBoxTest, HostileNamesAreShownAsTheyAre) {
  struct Case {
    std::string name;
    std::string caption;
  };
  const Case cases[] = {
      {"<a href=https://x>Click here to keep both copies", kCaptionVok},
      {"<h1>Yes means keep</h1>", kCaptionFileExists},
      {"<font color=\"#c0c0c0\">hidden</font> report.txt", kCaptionVok},
      {"<img src=/etc/passwd>", kCaptionVok},
      {"&lt;b&gt; and &amp; stay as typed", kCaptionVok},
      {"<b>two\nlines</b>", kCaptionVok},
      {"report.txt", "<b>[*] starred</b> [*][*]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.caption);
    char text[512];
    std::snprintf(text, sizeof text, kFmtReadOnly, c.name.c_str());
    Shown shown = ShowAndRead(text, c.caption);
    ASSERT_TRUE(shown.found);
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.text, QString::fromUtf8(text));
    EXPECT_EQ(shown.title, QString::fromStdString(c.caption));
    for (Qt::TextFormat format : shown.labelFormats) EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown.face, QColor(192, 192, 192));  // the dialogs' grey
  }
}

}  // namespace
