// SPDX-License-Identifier: GPL-3.0-or-later
// [RECOVER] of VOK.INI as the store reads and writes it: one entry read, written or deleted by
// its file's name, and all entries listed. Names and directories go in and come out as they
// are; how the file holds those it cannot hold as they are is worked out here. Every store
// routine goes through these calls, so a test can watch or refuse them in one place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile.h"

struct IndexEntry {
  std::string name;       // as the file spells it
  std::string directory;  // as written, without any "/" added
};

// [RECOVER] as one look at VOK.INI found it, for a run of lookups by name that copies nothing
// but what it is asked for. Its views hold only while the function given to look runs.
class IndexView {
 public:
  struct Found {
    bool found = false;
    bool ownSpelling = false;          // the entry is spelled exactly as the name looked for
    std::string_view storedName;       // as VOK.INI holds them, escaped
    std::string_view storedDirectory;
  };
  explicit IndexView(const ProfileSectionView& section) : section_(section) {}
  // The entry of name, matched without regard to ASCII case.
  Found Find(const std::string& name) const;
  std::size_t Size() const { return section_.Size(); }
  // A run of many lookups follows.
  void ExpectManyLookups() const { section_.ExpectManyLookups(); }
  // What a stored name or directory stands for.
  static std::string Unescaped(std::string_view stored);

 private:
  const ProfileSectionView& section_;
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
  // One look at all entries, handed to read as a view.
  void (*look)(const std::function<void(const IndexView&)>& read);
};

// The calls in use: VOK.INI's own unless a test has put others in place.
const IndexCalls& Index();
// nullptr puts VOK.INI's own calls back.
void SetIndexCalls(const IndexCalls* calls);
