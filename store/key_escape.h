// SPDX-License-Identifier: GPL-3.0-or-later
// How recover-index keys and values that the profile format cannot hold are written in it.
#pragma once

#include <string>

// A file name as a key of [RECOVER]: "%", CR, LF and "=" as %XX (uppercase hex), and so are a
// leading "[", ";", blank or tab and a trailing blank or tab. Any other name is itself.
std::string EscapeIndexKey(const std::string& name);
// An original directory as a value: "%", CR, LF and blanks or tabs at either end as %XX.
std::string EscapeIndexValue(const std::string& directory);
// Undoes either. A "%" not followed by two hex digits (a hand-written entry) stays itself.
std::string UnescapeIndexText(const std::string& stored);
// The same, handing back stored itself when it holds no escape.
std::string UnescapeIndexText(std::string&& stored);
