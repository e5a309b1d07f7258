// SPDX-License-Identifier: GPL-3.0-or-later
// The marks that put a constant text into VOK's catalogue without translating it where it is
// written: the text is translated later, where it is shown (platform/translate.h).
#pragma once

// The catalogue's domain: po/vok.pot, and share/locale/LANG/LC_MESSAGES/vok.mo when installed.
inline constexpr const char* kTextDomain = "vok";

// A text for the catalogue, left as it is here.
#define N_(text) text
// A text for the catalogue under a context that tells it apart from the same English word
// elsewhere; here it stands as the two strings, context first (a TextInContext's two members).
#define NC_(context, text) context, text
// A text that names a count, in its English singular and plural, for the catalogue; here it
// stands as the two strings (a PluralText's two members). The user's language may have more
// forms, chosen by the count where the text is shown.
#define NP_(singular, plural) singular, plural

// A short word marked with NC_: {NC_("progress line", "moving")}.
struct TextInContext {
  const char* context;
  const char* text;
};

// A text marked with NP_, whose one directive is the count: {NP_("%ld file", "%ld files")}.
struct PluralText {
  const char* singular;
  const char* plural;
};
