// SPDX-License-Identifier: GPL-3.0-or-later
// What a drop run leaves besides the items it moved: the list of them that Undo puts back, and
// the limits applied once they are all in.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/runtime_files.h"
#include "store/drop_files.h"

class StoreCommand;

// One drop run's record, made before its first name is taken. The run drops with Hooks(): the
// caller's hooks, through which the list of the last drop is begun anew just before the run's
// first item is moved (or deleted), under the command's lock. Done is told of each item that
// arrived, in the turn of the lock it arrived in, and adds it to the list at once; Finish, at
// the end of the run, applies the limits (store/limits.h).
class DropRecord {
 public:
  DropRecord(StoreCommand& command, const DropHooks& callers);
  DropRecord(const DropRecord&) = delete;
  DropRecord& operator=(const DropRecord&) = delete;

  const DropHooks& Hooks() const { return hooks_; }
  // A name was dropped, and lies in the recover directory as keptAs ("" when it was deleted).
  void Done(const std::string& keptAs);
  void Finish();

 private:
  static bool MayDrop(const std::string& asWritten, bool folder, void* context);

  StoreCommand& command_;
  const DropHooks callers_;
  DropHooks hooks_;
  LastDropList list_;
  std::vector<std::string> moved_;  // names in the recover directory
  bool limits_ = false;
  EntryFacts startedAs_;  // the recover directory before the first item moved, under the lock
};
