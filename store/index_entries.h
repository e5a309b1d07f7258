// SPDX-License-Identifier: GPL-3.0-or-later
// [RECOVER] of VOK.INI as the store reads and writes it: one entry read, written or deleted by
// its file's name, and all entries listed. Names and directories go in and come out as they
// are; how the file holds those it cannot hold as they are is worked out here. Every store
// routine goes through these calls, so a test can watch or refuse them in one place.
#pragma once

#include <string>
#include <vector>

struct IndexEntry {
  std::string name;       // as the file spells it
  std::string directory;  // as written, without any "/" added
};

struct IndexCalls {
  // False when name has no entry (matched without regard to ASCII case); else its entry.
  bool (*read)(const std::string& name, IndexEntry* entry);
  // The entry of name holds directory afterwards; false when VOK.INI could not be written.
  bool (*write)(const std::string& name, const std::string& directory);
  // No entry matches name afterwards; false when VOK.INI could not be written.
  bool (*erase)(const std::string& name);
  // The same for every one of names, in one write.
  bool (*eraseAll)(const std::vector<std::string>& names);
  std::vector<IndexEntry> (*list)();
};

// The calls in use: VOK.INI's own unless a test has put others in place.
const IndexCalls& Index();
// nullptr puts VOK.INI's own calls back.
void SetIndexCalls(const IndexCalls* calls);
