// SPDX-License-Identifier: GPL-3.0-or-later
// An item that a move replaces, set aside under a hidden name of VOK's while its replacement is
// put in place: put back should that fail, removed once it has not.
#pragma once

#include <string>

#include "mover/copy_journal.h"
#include "platform/files.h"

// The recoverable item a drop replaces (the user agreed to lose it) leaves its name before the
// new item's entry is written and the new item arrives, so that no instant pairs the old item
// with the new one's entry. It goes under a hidden name that VOK's journal lists first: should
// the run be killed before it is removed, the next run removes it.
class SetAsideItem {
 public:
  SetAsideItem() = default;
  ~SetAsideItem();
  SetAsideItem(const SetAsideItem&) = delete;
  SetAsideItem& operator=(const SetAsideItem&) = delete;

  // Moves name (in directory) aside. True when it lies aside now; false when nothing lies
  // there, or it could not be moved (then it is where it was).
  bool Begin(DirHandle directory, const std::string& name);
  // Back under its name, when the replacement did not arrive.
  void PutBack();
  // Removed for good (a folder whole), once the replacement is in place.
  void Remove();
  bool active() const { return !hidden_.empty(); }

 private:
  DirHandle directory_ = kNoDirectory;
  std::string name_;
  std::string hidden_;  // "" while nothing is set aside
  JournalEntry journal_;
};
