// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's own small files in its private runtime directory: notes read whole and written whole,
// and the list of what the last drop run moved, which Undo puts back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

// ---- Notes ------------------------------------------------------------------------------------
// A note is one small file of the runtime directory (RuntimeDirectory(), private to the user),
// named by a plain name. It is only ever read whole, and written whole beside itself and renamed
// over the old one, so that a reader (or a run killed halfway) sees the old note or the new one.

// False when there is none, or it is no regular file of the user's, or longer than maxBytes.
bool ReadRuntimeNote(const std::string& name, std::string* content, std::size_t maxBytes = 64 * 1024);
bool WriteRuntimeNote(const std::string& name, const std::string& content);
void RemoveRuntimeNote(const std::string& name);

// ---- The last drop ----------------------------------------------------------------------------
// What one drop run moved into the recover directory, kept as it arrived, so that Undo can tell
// each item from anything that took its place since.
struct LastDropItem {
  std::string name;         // in the recover directory; in a trash, the whole path it was kept at
  std::string displayText;  // its original path, as the index gave it right after its arrival ("" in a trash)
  EntryFacts facts;         // what lstat said of it then: its inode and its change time count
};

enum class LastDropKind {
  None,     // no list, or none that can be read
  Moved,    // the run moved its items into the recover directory
  Deleted,  // the run deleted what it was given (SafeDelete 0): nothing to undo
};

struct LastDrop {
  LastDropKind kind = LastDropKind::None;
  std::string run;               // which run wrote it
  std::string recoverDirectory;  // where the items went, as the run's settings named it
  std::vector<LastDropItem> items;
};

// The list as it lies now. A line that a run killed while writing it left half written is not
// taken.
LastDrop ReadLastDrop();

// One drop run's list. Begin replaces the last run's list with a new empty one before the run's
// first item moves (or is deleted); each item that arrives is then added in one write, at once,
// so that a run killed at any moment leaves the list of what it had moved. Callers hold VOK.INI's
// lock for each call, as they do for the moves themselves.
class LastDropList {
 public:
  LastDropList() = default;
  ~LastDropList();
  LastDropList(const LastDropList&) = delete;
  LastDropList& operator=(const LastDropList&) = delete;

  // Once per run; later calls do nothing. False when the list could not be written.
  bool Begin(LastDropKind kind, const std::string& recoverDirectory);
  // When another run has begun a list of its own since, that run is the last drop and this one
  // adds nothing more; when an Undo has put back all this run's items and removed the list, it is
  // begun again with this item.
  void Add(const LastDropItem& item);

 private:
  bool Write(const std::string& text);
  bool StillOurs();

  int fd_ = -1;
  LastDropKind kind_ = LastDropKind::None;
  std::string run_;
  std::string recoverDirectory_;
  bool begun_ = false;
  bool overtaken_ = false;
};

// Writes list (the items Undo has left) in place of the one it was read as: the same run, those
// items. No items left: the list goes. Nothing changes when another run's list lies there now.
void KeepInLastDrop(const LastDrop& list);

// The last drop moved something that may still be undone: one of its first items lies in its
// recover directory as it arrived (a quick look, for the bar's menu; Undo looks at every item).
bool LastDropMayBeUndone();
