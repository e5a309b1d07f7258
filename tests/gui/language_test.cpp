// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own words and the help pages in the language of VOK's catalogue: the boxes' buttons and
// the edit fields' menu from VOK's catalogue first and from Qt's translations after it, and the
// help window at the pages of that language. Each language is tried in a process of its own,
// set up as vok's main sets it up, before Qt starts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gui_support.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "resources/names.h"

namespace {

QString ButtonsOfAQuestion() {
  QString seen;
  QTimer::singleShot(0, [&seen] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible()) continue;
      seen = "yes=" + box->button(QMessageBox::Yes)->text() + "\nno=" + box->button(QMessageBox::No)->text() + "\n";
      box->button(QMessageBox::No)->click();
    }
  });
  Gui().MessageBox(nullptr, "A question?", "A caption", MB_ICONQUESTION | MB_YESNO);
  return seen;
}

// The first entry of an edit field's menu, and how many entries do not start with a bracket.
QString EditMenu() {
  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QString first;
  int unbracketed = 0;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (first.isEmpty()) first = action->text();
    if (!action->text().startsWith('[')) ++unbracketed;
  }
  return "edit=" + first + "\nedit-unbracketed=" + QString::number(unbracketed) + "\n";
}

QString HelpWindow() {
  WinHelp(nullptr, kHelpFile, HELP_INDEX, 0);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* browser = qobject_cast<QTextBrowser*>(w); browser && browser->isVisible()) {
      return "help=" + browser->source().toString() + "\ntitle=" + browser->windowTitle() + "\n";
    }
  }
  return "help=none\n";
}

// In the child: the language set up, then what Qt and the help window showed, on standard error.
[[noreturn]] void ReportIn(const char* language) {
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("LANGUAGE", language, 1);
  SetUpTranslation();
  int charWidth = 0, charHeight = 0;
  Gui().DialogBaseUnits("VOKMAIN", &charWidth, &charHeight);  // starts Qt in the module
  const QString seen = ButtonsOfAQuestion() + EditMenu() + HelpWindow();
  std::fputs(seen.toUtf8().constData(), stderr);
  std::fflush(stderr);
  std::_Exit(0);
}

class Language : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The pseudo-locale's catalogue holds Qt's words, so they come from it, bracketed.
TEST_F(Language, ThePseudoLocaleGivesQtItsWordsAndTheHelpItsPages) {
  EXPECT_EXIT(ReportIn("en@pseudo"), ::testing::ExitedWithCode(0),
              "yes=\\[&Y[^\n]*~\\]\nno=\\[&N[^\n]*~\\]\nedit=\\[&U[^\n]*\nedit-unbracketed=0\n"
              "help=qrc:/resources/help/en@pseudo/index.html\ntitle=\\[V[^\n]*~\\]\n$");
}

// German leaves Qt's words to Qt's own German, and the help window opens the German pages.
TEST_F(Language, GermanTakesQtsOwnTranslationsAndTheGermanHelp) {
  EXPECT_EXIT(ReportIn("de"), ::testing::ExitedWithCode(0),
              "yes=&Ja\nno=&Nein\nedit=&Rückgängig[^\n]*\nedit-unbracketed=[1-9][0-9]*\n"
              "help=qrc:/resources/help/de/index.html\ntitle=VOK-Hilfe\n$");
}

// A language VOK has no catalogue for is VOK's English throughout, Qt's words too.
TEST_F(Language, ALanguageWithoutACatalogueIsEnglishThroughout) {
  EXPECT_EXIT(ReportIn("xx"), ::testing::ExitedWithCode(0),
              "yes=&Yes\nno=&No\nedit=&Undo[^\n]*\nedit-unbracketed=[1-9][0-9]*\n"
              "help=qrc:/resources/help/index.html\ntitle=VOK Help\n$");
}

}  // namespace
