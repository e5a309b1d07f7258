// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's words, translated before they are formatted.
#include "dropper/bar_texts.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/translate.h"

QString BarText(const char* text) { return QString::fromUtf8(Translate(text)); }

QString BarFormatted(const char* format, ...) {
  // The compiler checks the arguments against the untranslated format only, so each translation
  // must consume the same argument types.
  const char* translated = Translate(format);
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // Measuring uses up the first list, so the writing pass needs its own copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, translated, arguments);
  va_end(arguments);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The size counts the terminating NUL: three characters need 4.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, translated, again);
  va_end(again);
  return QString::fromStdString(text);
}
