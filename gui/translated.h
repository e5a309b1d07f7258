// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's catalogue for the Qt module's own words, as QStrings: the module runs inside vok's
// process, whose main has set up the locale and the catalogue (platform/translate.h).
#pragma once

#include <QString>

#include "platform/translate.h"

namespace vokgui {

inline QString TranslatedText(const char* text) { return QString::fromUtf8(Translate(text)); }

inline QString TranslatedPlural(const char* singular, const char* plural, unsigned long count) {
  return QString::fromUtf8(TranslatePlural(singular, plural, count));
}

inline QString TranslatedInContext(const char* context, const char* text) {
  return QString::fromUtf8(TranslateInContext(context, text));
}

}  // namespace vokgui
