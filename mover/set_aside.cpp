// SPDX-License-Identifier: GPL-3.0-or-later
// A replaced item set aside under a hidden, journalled name.
#include "mover/set_aside.h"

#include <fcntl.h>
#include <unistd.h>

#include "mover/file_tree.h"
#include "mover/partial_files.h"

SetAsideItem::~SetAsideItem() { PutBack(); }

bool SetAsideItem::Begin(DirHandle directory, const std::string& name) {
  PutBack();
  const std::string hidden = PartialNameFor(name);
  // Known by all the journal keeps of it (kind, inode, birth), so that the next run's sweep
  // knows it again.
  const int item = ::openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  ItemIdentity identity;
  const bool known = item >= 0 && IdentityOfOpen(item, &identity);
  if (item >= 0) ::close(item);
  if (hidden.empty() || !known || !journal_.Begin(directory, hidden, &identity)) return false;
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
