// SPDX-License-Identifier: GPL-3.0-or-later
// A replaced item set aside under a hidden, journalled name.
#include "mover/set_aside.h"

#include "mover/file_tree.h"
#include "mover/partial_files.h"

SetAsideItem::~SetAsideItem() { PutBack(); }

bool SetAsideItem::Begin(DirHandle directory, const std::string& name) {
  PutBack();
  const std::string hidden = PartialNameFor(name);
  const EntryFacts there = EntryFactsAt(directory, name);
  ItemIdentity identity;
  identity.inode = there.inode;
  if (hidden.empty() || there.kind == EntryKind::None || !journal_.Begin(directory, hidden, &identity)) return false;
  if (RenameNoReplaceAt(directory, name, directory, hidden) != RenameResult::Renamed) {
    journal_.End();
    return false;
  }
  directory_ = directory;
  name_ = name;
  hidden_ = hidden;
  return true;
}

void SetAsideItem::PutBack() {
  if (hidden_.empty()) return;
  // Should the name have been taken meanwhile, the item stays aside, and the journal with it:
  // the next run removes it, as it was to be lost.
  if (RenameNoReplaceAt(directory_, hidden_, directory_, name_) == RenameResult::Renamed) journal_.End();
  hidden_.clear();
}

void SetAsideItem::Remove() {
  if (hidden_.empty()) return;
  if (RemoveTreeAt(directory_, hidden_)) journal_.End();
  hidden_.clear();
}
