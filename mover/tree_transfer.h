// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a folder whole, and whatever takes the place of a recoverable folder: a rename on one
// file system, else a copy of the tree into a hidden folder beside the destination, put in
// place only once it is complete and on disk, and then the source's removal.
#pragma once

#include "mover/copy_journal.h"
#include "mover/file_tree.h"
#include "mover/file_transfer.h"
#include "mover/set_aside.h"

// What the caller does as the item is put in place, with VOK.INI's lock held from just before
// until just after: a drop records the entry first, so that no moment leaves a folder in the
// recover directory without the entry that makes it recoverable; Recover checks once more that
// the folder is still the one listed.
struct PlacingSteps {
  // The lock of the caller's command, or nullptr: taken for the placing when it is not held
  // (and then let go again after it), let go through the long part of a copy.
  ProfileLock* lock = nullptr;
  // First, before anything is set aside: false stops the move (it has said why itself).
  bool (*stillWanted)(void* context) = nullptr;
  // Just before the item is put in place, once what it replaces has left its name: false
  // stops the move (it has said why itself).
  bool (*before)(void* context) = nullptr;
  // When the placing failed after `before` agreed, or the item had to go back (Finish).
  void (*failed)(void* context) = nullptr;
  void* context = nullptr;
};

// What a move may do with an item that lies at its destination.
enum class AtDestination { Refuse, Replace };

class TreeMove {
 public:
  TreeMove(const FilePlace& source, const FilePlace& destination);
  ~TreeMove();
  TreeMove(const TreeMove&) = delete;
  TreeMove& operator=(const TreeMove&) = delete;

  // 0 when the item now lies at the destination; 1 after a failure it has shown to the user
  // (owned by the main window, 0 in a drop run), the source untouched and nothing left of a
  // copy. With Replace, what lies at the destination is a recoverable item the user agreed
  // to replace: it is set aside under a hidden name of VOK's only as the new one is put in
  // place, and put back should that fail. With Refuse, anything at the destination refuses the
  // move: nothing is ever replaced. replaced: the name of the item replaced when it is not the
  // destination's own (another spelling of it); it is set aside the same way.
  int Place(AtDestination atDestination, const PlacingSteps& steps = {}, const std::string& replaced = {});
  // What a placed move leaves to do, outside the lock: after a copy, the source removed where
  // it is still what was copied, and then the item it replaced. True when the item lies whole
  // in one place. A source that could be removed only in part is put back whole where it was
  // and the copy removed (steps.failed is told, the replaced item put back); where even that
  // fails, the message says where what is. Either way it has said why.
  bool Finish(const PlacingSteps& steps = {});

 private:
  enum class Outcome { Placed, CrossDevice, Stopped, Failed };
  template <typename Put>
  Outcome PlaceLocked(const PlacingSteps& steps, Put put);
  bool GoBackWhole(const PlacingSteps& steps);
  void ShowPlacingFailure() const;
  void ShowCopyFailure(const TreeFailure& failure) const;

  const FilePlace source_;
  const FilePlace destination_;
  PartialTree partial_;
  std::string replaced_;  // the name of the item replaced, "" for none
  SetAsideItem setAside_;
  bool copied_ = false;
  int refusal_ = 0;  // errno of a placing that failed
};
