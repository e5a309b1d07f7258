// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own words (the boxes' buttons, the edit fields' and the help's menus) in the language VOK
// speaks: from VOK's catalogue first, then from Qt's translations.
#pragma once

#include <QTranslator>
#include <string>

class QCoreApplication;

// Asks VOK's catalogue for Qt's words. The lookup is TranslateInContext's form, with Qt's
// translation context as the context; it returns the text itself where it has no translation,
// and Qt then asks the next translator.
class CatalogueTranslator : public QTranslator {
 public:
  using Lookup = const char* (*)(const char* context, const char* text);
  CatalogueTranslator(Lookup lookup, QObject* parent) : QTranslator(parent), lookup_(lookup) {}
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

 private:
  Lookup lookup_;
};

// Qt's translations of its own words for catalogueLanguage (the language of VOK's catalogue, so
// that Qt's buttons never speak another language than VOK's texts), and VOK's catalogue before
// them. Nothing when VOK speaks English.
void InstallQtTranslations(QCoreApplication* application, CatalogueTranslator::Lookup lookup,
                           const std::string& catalogueLanguage);
