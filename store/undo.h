// SPDX-License-Identifier: GPL-3.0-or-later
// Undo of the last drop: the items the last drop run moved, each put back where it came from,
// with Recover's questions and checks.
#pragma once

#include <string>

class StoreCommand;

struct UndoOutcome {
  enum class Kind {
    Undone,          // every item the list named was looked at
    NothingToUndo,   // no list, or one of nothing that can still be put back
    WasDeletion,     // the last drop deleted its files (SafeDelete 0): a deletion is never undone
    OtherDirectory,  // the items went into a recover directory other than today's
  };
  Kind kind = Kind::Undone;
  std::string directory;  // OtherDirectory: where the items went
  int putBack = 0;
  int skipped = 0;  // changed, recovered or deleted since the drop: each said so in one message
  int failed = 0;   // left in the recover directory for a failure (not for a No)
};

// Puts back the items of the last drop run's list that still lie in the recover directory as
// they arrived, under the index entry they arrived with; the others are named in one message.
// What is put back goes through RecoverFiles, with its questions (WarnRecover) and its checks
// under VOK.INI's lock. The list keeps only the items still waiting (an answer No, a failure).
UndoOutcome UndoLastDrop(StoreCommand& command);
