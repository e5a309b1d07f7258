// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's help window: its own pages in a browser window of their own, which VOK's modal
// dialogs do not block.
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>

#include "gui/gui_internal.h"
#include "gui/translated.h"

namespace vokgui {

namespace {

QPointer<QTextBrowser>& HelpWindow() {
  static QPointer<QTextBrowser> window;
  return window;
}

QString& PageAsked() {
  static QString page;
  return page;
}

bool IsVokHelp(const char* helpFile) {
  if (helpFile == nullptr) return false;
  std::string name = LowerCase(helpFile);
  std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return name == "vok.hlp";
}

// The page for a keyword, matched without regard to case; the index for any other.
QString PageForKey(const char* key) {
  std::string lower = LowerCase(key);
  if (lower == "options") return QStringLiteral("options.html");
  if (lower == "dirsetup") return QStringLiteral("dirsetup.html");
  return QStringLiteral("index.html");
}

const QString kHelpRoot = QStringLiteral(":/resources/help/");

// The page in the language VOK speaks where the build holds it in that language ("pt_BR", then
// "pt"), in English otherwise. Every page of a language is there once any is, so the links
// between pages stay within one language.
QString PagePath(const QString& page) {
  QString language = QString::fromStdString(CatalogueLanguage());
  while (!language.isEmpty()) {
    const QString translated = kHelpRoot + language + QLatin1Char('/') + page;
    if (QFile::exists(translated)) return translated;
    const qsizetype cut = language.lastIndexOf(QRegularExpression(QStringLiteral("[_@.]")));
    language.truncate(cut < 0 ? 0 : cut);
  }
  return kHelpRoot + page;
}

void Show(const QString& page) {
  QPointer<QTextBrowser>& window = HelpWindow();
  if (!window) {
    // No parent: a window of its own, so that a modal dialog, which disables only its owner,
    // leaves it usable.
    window = new QTextBrowser;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(TranslatedText("VOK Help"));
    window->setWindowIcon(IconByName("VOK1"));
    window->setOpenExternalLinks(true);
    window->setSearchPaths({QStringLiteral(":/resources/help")});
    window->resize(560, 520);
  }
  PageAsked() = page;
  const QString path = PagePath(page);
  if (QFile::exists(path)) {
    window->setSource(QUrl(QStringLiteral("qrc") + path));
  } else {
    window->setPlainText(TranslatedText("The help page %1 is missing from this build of VOK.").arg(page));
  }
  window->show();
  if (CanRaise()) window->raise();
  window->activateWindow();
}

}  // namespace

bool ShowHelp(HWND, const char* helpFile, unsigned command, std::uintptr_t data) {
  if (!IsVokHelp(helpFile)) return false;
  EnsureApplication();
  switch (command) {
    case HELP_QUIT:
      if (HelpWindow()) HelpWindow()->close();
      return true;
    case HELP_KEY:
      Show(PageForKey(reinterpret_cast<const char*>(data)));
      return true;
    default:
      Show(QStringLiteral("index.html"));
      return true;
  }
}

int SaveHelpImage(const char* key, const char* path) noexcept {
  if (path == nullptr) return false;
  EnsureApplication();
  Show(key ? PageForKey(key) : QStringLiteral("index.html"));
  QImage image = HelpWindow()->grab().toImage();
  HelpWindow()->close();
  return SavePng(image, path);
}

std::string HelpPage() {
  QPointer<QTextBrowser>& window = HelpWindow();
  if (!window || !window->isVisible()) return {};
  QString file = window->source().fileName();  // where the user has gone since
  return (file.isEmpty() ? PageAsked() : file).toStdString();
}

}  // namespace vokgui
