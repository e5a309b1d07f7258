// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a folder whole: a rename on one file system; across two, the tree copied into a hidden
// folder beside the destination, renamed into place once complete, and only then the source
// removed. What it replaces is set aside as it is put in place, and removed last.
#include "mover/tree_transfer.h"

#include "mover/partial_files.h"
#include "platform/paths.h"
#include "platform/message_box.h"
#include "profile/profile_lock.h"
#include "platform/window.h"
#include "resources/texts.h"

namespace {

// The path of an item of a tree, for its message: the tree's own path for the top.
std::string PathInside(const std::string& top, const std::string& relative) {
  if (relative.empty()) return top;
  return WithTrailingSlash(top) + relative;
}

}  // namespace

TreeMove::TreeMove(const FilePlace& source, const FilePlace& destination) : source_(source), destination_(destination) {}

TreeMove::~TreeMove() { DiscardPartialTree(&partial_); }

int TreeMove::Place(AtDestination atDestination, const PlacingSteps& steps) {
  const bool replacing = atDestination == AtDestination::Replace;
  const EntryFacts there = EntryFactsAt(destination_.directory, destination_.name);
  if (LeadToSameData(source_, destination_, there)) {
    ShowExclamationFormatted(kFmtFolderOntoItself, source_.path);
    return 1;
  }
  const bool taken = there.kind != EntryKind::None || there.unknown;
  if (destination_.directory == kNoDirectory || (taken && !replacing)) {
    ShowExclamationFormatted(kFmtCannotCreate, destination_.path);
    return 1;
  }
  Outcome outcome = Outcome::CrossDevice;
  if (DirectoryFacts(source_.directory).device == DirectoryFacts(destination_.directory).device) {
    outcome = PlaceLocked(replacing, steps, [&] {
      return RenameNoReplaceAt(source_.directory, source_.name, destination_.directory, destination_.name);
    });
  }
  if (outcome != Outcome::CrossDevice) return outcome == Outcome::Placed ? 0 : 1;
  // The long part, without the lock: nothing is at the destination's name until it is whole.
  // What a killed copy left beside it goes first.
  HCURSOR keptCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  RemoveStalePartials(destination_.directory);
  TreeFailure failure;
  {
    // No other run waits on VOK.INI through it.
    const ProfileLock::Meanwhile letGo(steps.lock);
    failure = CopyToPartialTree(source_.directory, source_.name, destination_.directory, destination_.name, &partial_);
  }
  SetCursor(keptCursor);
  if (failure.failed()) {
    ShowCopyFailure(failure);
    return 1;
  }
  outcome = PlaceLocked(replacing, steps, [&] { return PlacePartialTree(&partial_, destination_.name); });
  if (outcome != Outcome::Placed) {
    DiscardPartialTree(&partial_);
    return 1;
  }
  copied_ = true;
  return 0;
}

void TreeMove::Finish() {
  if (!setAside_.empty() && RemoveTreeAt(destination_.directory, setAside_)) setAsideJournal_.End();
  setAside_.clear();
  if (copied_) RemoveCopiedTree(source_.directory, source_.name, partial_, destination_.name);
  copied_ = false;
}

template <typename Put>
TreeMove::Outcome TreeMove::PlaceLocked(bool replacing, const PlacingSteps& steps, Put put) {
  ProfileLock* lock = steps.lock;
  const bool took = lock != nullptr && !lock->Held() && lock->Take();
  Outcome outcome = Outcome::Stopped;
  if (steps.before == nullptr || steps.before(steps.context)) {
    outcome = Outcome::Failed;
    if (!replacing || SetAside()) {
      const RenameResult result = put();
      outcome = result == RenameResult::Renamed       ? Outcome::Placed
                : result == RenameResult::CrossDevice ? Outcome::CrossDevice
                                                      : Outcome::Failed;
      if (outcome != Outcome::Placed) PutBack();
    }
    if (outcome != Outcome::Placed && steps.failed != nullptr) steps.failed(steps.context);
  }
  if (took) lock->LetGo();
  if (outcome == Outcome::Failed) ShowExclamationFormatted(kFmtCannotCreate, destination_.path);
  return outcome;
}

// The replaced item goes under a hidden name of VOK's, in the journal first: should this run be
// killed before it is removed, the next run removes it. (It is the item the user agreed to
// lose; until the new one is in place it is only set aside.)
bool TreeMove::SetAside() {
  const std::string hidden = PartialNameFor(destination_.name);
  const EntryFacts there = EntryFactsAt(destination_.directory, destination_.name);
  ItemIdentity identity;
  identity.inode = there.inode;
  if (hidden.empty() || there.kind == EntryKind::None ||
      !setAsideJournal_.Begin(destination_.directory, hidden, &identity)) {
    return false;
  }
  if (RenameNoReplaceAt(destination_.directory, destination_.name, destination_.directory, hidden) !=
      RenameResult::Renamed) {
    setAsideJournal_.End();
    return false;
  }
  setAside_ = hidden;
  return true;
}

void TreeMove::PutBack() {
  if (setAside_.empty()) return;
  if (RenameNoReplaceAt(destination_.directory, setAside_, destination_.directory, destination_.name) ==
      RenameResult::Renamed) {
    setAside_.clear();
    setAsideJournal_.End();
  }
}

// The failing file named where it failed: in the source when it could not be read, in the
// copy's place when it could not be made.
void TreeMove::ShowCopyFailure(const TreeFailure& failure) const {
  const std::string inSource = PathInside(source_.path, failure.path);
  const std::string inCopy = PathInside(destination_.path, failure.path);
  switch (failure.fault) {
    case TreeFault::CannotOpen:
      return ShowExclamationFormatted(kFmtCannotOpen, inSource);
    case TreeFault::ReadFailed:
      return ShowExclamationFormatted(kFmtProblemsReadingFolder, inSource);
    case TreeFault::CannotCreate:
      return ShowExclamationFormatted(kFmtCannotCreate, inCopy);
    case TreeFault::CannotHold:
      return ShowExclamationFormatted(kFmtCannotHoldThere, inSource);
    case TreeFault::WriteFailed:
      return ShowExclamationFormatted(kFmtProblemsWritingFolder, inCopy);
    case TreeFault::MountPoint:
      return ShowExclamationFormatted(kFmtFolderHoldsMount, source_.path);
    case TreeFault::None:
    case TreeFault::Cancelled:  // the user stopped it: nothing to report
      return;
  }
}
