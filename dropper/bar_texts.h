// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's words in the user's language: a text of resources/texts.h from VOK's catalogue, or
// one of its formats with each %s filled in (a path as the system gives its bytes, words as
// UTF-8).
#pragma once

#include <QString>

#include "resources/texts.h"

QString BarText(const char* text);
QString BarFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
