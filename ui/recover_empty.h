// The two commands of the main window that change the recover store: Recover and Empty.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

void RecoverSelected(HWND window);
void EmptyWastebasket(HWND window);

// What the replace question shows of one file: its last-write time and its length.
struct FileFacts {
  std::int64_t stamp = 0;  // seconds since the epoch, shown in local time
  long length = 0;
};

// False when the file's status cannot be read (it is gone).
bool ReadFileFacts(const std::string& path, FileFacts* facts);
// The question asked before a recovered file replaces the one at its original place.
std::string RecoverQuestion(const std::string& name, const FileFacts& original, const FileFacts& copy);
