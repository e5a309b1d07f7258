// SPDX-License-Identifier: GPL-3.0-or-later
// The questions asked before an item takes the place of another, and the one rule for asking.
#pragma once

#include <cstdint>
#include <string>

// What lies where the new item would go, as the question's caption names it.
enum class Replaced { File, Folder };

// Yes unless the user says No to the question, asked in a "File exists" (or "Folder exists")
// box owned by the main window (none in a drop run). The caller asks only while the setting
// that guards the question is on (WarnRecover for Recover, WarnDelete for a drop) and something
// lies there to be replaced.
bool MayReplace(const std::string& question, Replaced replaced = Replaced::File);

// What the Recover question shows of one file: its last-write time and its length.
struct FileFacts {
  std::int64_t stamp = 0;  // seconds since the epoch, shown in local time
  long length = 0;
};
// The question asked before a recovered file replaces what lies at its original place.
std::string RecoverQuestion(const std::string& name, const FileFacts& original, const FileFacts& copy);
// The question asked before a drop replaces a recoverable item: shown is its display text,
// asWritten the name dropped.
std::string DropQuestion(const std::string& shown, const std::string& asWritten);
