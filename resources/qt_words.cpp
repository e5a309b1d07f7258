// SPDX-License-Identifier: GPL-3.0-or-later
// The words of Qt's that VOK's windows and the bar show, for VOK's catalogue, and the two
// translators that give them to Qt.
#include "resources/qt_words.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "resources/translatable.h"

namespace {

struct QtWord {
  const char* context;  // Qt's translation context, which is also the catalogue's
  const char* text;
};

// Never read: the marks put these in VOK's catalogue, under the contexts Qt asks with, so that
// a translation of VOK (and the pseudo-locale the tests use) covers every word a window shows.
[[maybe_unused]] constexpr QtWord kQtWords[] = {
    // The message boxes' buttons.
    {NC_("QPlatformTheme", "OK")},
    {NC_("QPlatformTheme", "&Yes")},
    {NC_("QPlatformTheme", "&No")},
    {NC_("QPlatformTheme", "Cancel")},
    // The context menu of an edit field (Set Dir's and Options' fields).
    {NC_("QLineEdit", "&Undo")},
    {NC_("QLineEdit", "&Redo")},
    {NC_("QLineEdit", "Cu&t")},
    {NC_("QLineEdit", "&Copy")},
    {NC_("QLineEdit", "&Paste")},
    {NC_("QLineEdit", "Delete")},
    {NC_("QLineEdit", "Select All")},
    // The help viewer's context menu.
    {NC_("QWidgetTextControl", "&Copy")},
    {NC_("QWidgetTextControl", "Copy &Link Location")},
    {NC_("QWidgetTextControl", "Select All")},
    // The keys named in those menus' shortcuts.
    {NC_("QShortcut", "Ctrl")},
    {NC_("QShortcut", "Shift")},
};

}  // namespace

QString CatalogueTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                       int n) const {
  // A word Qt tells apart by a comment or counts is left to Qt's own translations.
  if (context == nullptr || sourceText == nullptr || disambiguation != nullptr || n >= 0) return {};
  const char* found = lookup_(context, sourceText);
  return found == sourceText ? QString() : QString::fromUtf8(found);
}

void InstallQtTranslations(QCoreApplication* application, CatalogueTranslator::Lookup lookup,
                           const std::string& catalogueLanguage) {
  if (catalogueLanguage.empty()) return;
  // Qt asks the translator installed last first.
  auto* qt = new QTranslator(application);
  const QString name = QStringLiteral("qtbase_") + QString::fromStdString(catalogueLanguage);
  if (qt->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt);
  } else {
    delete qt;
  }
  QCoreApplication::installTranslator(new CatalogueTranslator(lookup, application));
}
