// SPDX-License-Identifier: GPL-3.0-or-later
// The marks that put a constant text into VOK's catalogue without translating it where it is
// written: the text is translated later, where it is shown (platform/translate.h).
#pragma once

// The catalogue's domain: po/vok.pot, and share/locale/LANG/LC_MESSAGES/vok.mo when installed.
inline constexpr const char* kTextDomain = "vok";

// A text for the catalogue, left as it is here.
#define N_(text) text
// A text for the catalogue under a context that tells it apart from the same English word
// elsewhere; here it stands as the two strings, context first.
#define NC_(context, text) context, text
// A text with a plural, singular first, for TranslatePlural: it stands as the two strings.
#define NP_(singular, plural) singular, plural
