// SPDX-License-Identifier: GPL-3.0-or-later
// How recover-index keys and values that the profile format cannot hold are written in it.
#pragma once

#include <string>
#include <string_view>

// A file name as a key of [RECOVER]: "%", CR, LF and "=" as %XX (uppercase hex), and so are a
// leading "[", ";", blank or tab and a trailing blank or tab. Any other name is itself.
std::string EscapeIndexKey(const std::string& name);
// The same as a view: name itself when it needs no escape, else the escaped key made in scratch.
std::string_view IndexKeyOf(const std::string& name, std::string* scratch);
// An original directory as a value: "%", CR, LF and blanks or tabs at either end as %XX.
std::string EscapeIndexValue(const std::string& directory);
// Undoes either. A "%" not followed by two hex digits (a hand-written entry) stays itself.
std::string UnescapeIndexText(const std::string& stored);
// The same, handing back stored itself when it holds no escape.
std::string UnescapeIndexText(std::string&& stored);
