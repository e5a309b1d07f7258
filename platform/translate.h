// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's words in the user's language: the locale taken from the environment once, first thing,
// and each text looked up in VOK's gettext catalogue where it is shown.
#pragma once

#include <string>

#include "resources/translatable.h"

// The locale of LC_ALL, LC_* and LANG for every category, and VOK's catalogue bound in UTF-8:
// the build tree's locale/ beside the executable, or the install's share/locale beside bin/.
// First in main, before anything is shown or Qt is started, so that the terminal, the window
// and the bar speak one language.
void SetUpTranslation();

// The text in the user's language; the text itself (the same pointer) under the C locale or
// where the catalogue has no translation. Formats keep their directives in a translation, so
// the compiler checks the arguments against the English.
const char* Translate(const char* text) __attribute__((format_arg(1)));
// The singular or a plural form, as the user's language counts count.
const char* TranslatePlural(const char* singular, const char* plural, unsigned long count)
    __attribute__((format_arg(1))) __attribute__((format_arg(2)));
// A text whose English is the same for things a translation tells apart ("Delete" the button,
// "Delete" the setting): the context names which.
const char* TranslateInContext(const char* context, const char* text) __attribute__((format_arg(2)));
inline const char* TranslateInContext(const TextInContext& word) { return TranslateInContext(word.context, word.text); }

// A text that names a count, in the form the user's language gives that count, with the count
// put in (its one directive is %ld): "3 files could not be deleted; ...".
std::string TranslateCount(const PluralText& text, long count);

// The language of the catalogue in use ("de", "pt_BR"), as its header names it; empty when VOK
// speaks its own English.
std::string CatalogueLanguage();
