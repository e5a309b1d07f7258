// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's help window: its own pages in a browser window of their own, which VOK's modal
// dialogs do not block.
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "gui/gui_internal.h"
#include "gui/translated.h"

namespace vokgui {

namespace {

// Text must stand out from its background at least this much (the contrast ratio WCAG asks of
// body text).
constexpr double kLeastContrast = 4.5;
// The caption blue of VOK's windows, for the headings where it reads well.
const QColor kHeadingBlue(0, 0, 128);
// The pale yellow of a note, where the text on it reads well.
const QColor kNoteYellow(255, 255, 192);

double Luminance(const QColor& colour) {
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The first of the colours that reads on background; the last whatever it does.
QColor Readable(const QColor& background, std::initializer_list<QColor> choices) {
  for (const QColor& colour : choices) {
    if (Contrast(colour, background) >= kLeastContrast) return colour;
  }
  return *std::prev(choices.end());
}

// The page's colours come from the palette the window is drawn with, light or dark: each
// colour of the pages is set together with the background it stands on.
QString PageColours(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Base);
  const QColor text = palette.color(QPalette::Text);
  const QColor heading = Readable(base, {kHeadingBlue, palette.color(QPalette::Link), text});
  const QColor noteBackground = Readable(text, {kNoteYellow, palette.color(QPalette::AlternateBase), base});
  return QStringLiteral("body { color: %1; background-color: %2; }\n"
                        "h1, h2 { color: %3; }\n"
                        ".note { color: %1; background-color: %4; }\n")
      .arg(text.name(), base.name(), heading.name(), noteBackground.name());
}

// The pages in a window of their own; Escape closes it, and a change of palette (the desktop
// switched to a dark theme) colours the page anew.
class HelpBrowser : public QTextBrowser {
 public:
  HelpBrowser() { document()->setDefaultStyleSheet(PageColours(palette())); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      close();
      return;
    }
    QTextBrowser::keyPressEvent(event);
  }

  void changeEvent(QEvent* event) override {
    QTextBrowser::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    document()->setDefaultStyleSheet(PageColours(palette()));
    if (!source().isEmpty()) reload();
  }
};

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
    window = new HelpBrowser;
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
