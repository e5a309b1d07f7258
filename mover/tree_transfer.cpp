// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a folder whole: a rename on one file system; across two, the tree copied into a hidden
// folder beside the destination, renamed into place once complete, and only then the source
// removed. What it replaces is set aside as it is put in place, and removed last.
#include "mover/tree_transfer.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "mover/partial_files.h"
#include "platform/paths.h"
#include "platform/message_box.h"
#include "profile/profile_lock.h"
#include "platform/text.h"
#include "platform/translate.h"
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

int TreeMove::Place(AtDestination atDestination, const PlacingSteps& steps, const std::string& replaced) {
  replaced_ = atDestination == AtDestination::Replace ? destination_.name : replaced;
  const EntryFacts there = EntryFactsAt(destination_.directory, destination_.name);
  if (LeadToSameData(source_, destination_, there)) {
    ShowExclamationFormatted(kFmtFolderOntoItself, source_.path);
    return 1;
  }
  const bool taken = there.kind != EntryKind::None || there.unknown;
  if (destination_.directory == kNoDirectory || (taken && replaced_ != destination_.name)) {
    ShowExclamationFormatted(kFmtCannotCreate, destination_.path);
    return 1;
  }
  Outcome outcome = Outcome::CrossDevice;
  if (DirectoryFacts(source_.directory).device == DirectoryFacts(destination_.directory).device) {
    outcome = PlaceLocked(steps, [&] {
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
  outcome = PlaceLocked(steps, [&] { return PlacePartialTree(&partial_, destination_.name); });
  if (outcome != Outcome::Placed) {
    DiscardPartialTree(&partial_);
    return 1;
  }
  copied_ = true;
  return 0;
}

template <typename Put>
TreeMove::Outcome TreeMove::PlaceLocked(const PlacingSteps& steps, Put put) {
  ProfileLock* lock = steps.lock;
  const bool took = lock != nullptr && !lock->Held() && lock->Take();
  Outcome outcome = Outcome::Stopped;
  // What it replaces leaves its name before the caller's entry is written: no instant pairs
  // the one with the other's entry.
  if (steps.stillWanted == nullptr || steps.stillWanted(steps.context)) {
    outcome = Outcome::Failed;
    const bool aside = replaced_.empty() || EntryFactsAt(destination_.directory, replaced_).kind == EntryKind::None ||
                       setAside_.Begin(destination_.directory, replaced_);
    if (aside && steps.before != nullptr && !steps.before(steps.context)) {
      outcome = Outcome::Stopped;
    } else if (aside) {
      const RenameResult result = put();
      refusal_ = errno;
      outcome = result == RenameResult::Renamed       ? Outcome::Placed
                : result == RenameResult::CrossDevice ? Outcome::CrossDevice
                                                      : Outcome::Failed;
      if (outcome != Outcome::Placed && steps.failed != nullptr) steps.failed(steps.context);
    }
    if (outcome != Outcome::Placed) setAside_.PutBack();
  }
  if (took) lock->LetGo();
  if (outcome == Outcome::Failed) ShowPlacingFailure();
  return outcome;
}

// A source the kernel will not let go of (immutable, on a read-only mount, busy) is named with
// the reason; anything else is a destination that could not be made.
void TreeMove::ShowPlacingFailure() const {
  if (refusal_ == EPERM || refusal_ == EROFS || refusal_ == EBUSY) {
    return ShowExclamation(FormatText(Translate(kFmtSourceNotRemoved), QuoteForTerminal(source_.path).c_str(),
                                      std::strerror(refusal_)));
  }
  ShowExclamationFormatted(kFmtCannotCreate, destination_.path);
}

bool TreeMove::Finish(const PlacingSteps& steps) {
  if (copied_ && !RemoveCopiedTree(source_.directory, source_.name, partial_, destination_.name)) {
    copied_ = false;
    return GoBackWhole(steps);
  }
  copied_ = false;
  setAside_.Remove();
  return true;
}

namespace {

// Puts back at `name` of source what of the copy at `name` of copy is missing there: each
// missing item copied whole, each folder still there entered; what the source still holds
// stays as it is. The failure names the item, relative to the top.
TreeFailure PutBackMissing(DirHandle copy, const std::string& name, DirHandle source) {
  const EntryFacts there = EntryFactsAt(source, name);
  if (there.kind == EntryKind::None && !there.unknown) {
    PartialTree partial;
    TreeFailure failure = CopyToPartialTree(copy, name, source, name, &partial);
    if (!failure.failed() && PlacePartialTree(&partial, name) != RenameResult::Renamed) {
      failure = {TreeFault::CannotCreate, ""};
    }
    DiscardPartialTree(&partial);
    return failure;
  }
  if (there.kind != EntryKind::Directory || EntryFactsAt(copy, name).kind != EntryKind::Directory) return {};
  const int copyFolder = ::openat(copy, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int sourceFolder = ::openat(source, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  TreeFailure failure;
  if (copyFolder < 0 || sourceFolder < 0) {
    failure = {TreeFault::CannotCreate, ""};
  } else {
    for (const DirectoryEntry& entry : ListEntriesAt(copyFolder)) {
      failure = PutBackMissing(copyFolder, entry.name, sourceFolder);
      if (failure.failed()) {
        failure.path = failure.path.empty() ? entry.name : entry.name + "/" + failure.path;
        break;
      }
    }
  }
  for (const int fd : {copyFolder, sourceFolder}) {
    if (fd >= 0) ::close(fd);
  }
  return failure;
}

}  // namespace

// The source could be removed only in part: the folder goes back whole where it was, the copy
// goes, and the item it replaced comes back; the caller takes its entry back.
bool TreeMove::GoBackWhole(const PlacingSteps& steps) {
  const TreeFailure back = PutBackMissing(destination_.directory, destination_.name, source_.directory);
  if (!back.failed() && RemoveTreeAt(destination_.directory, destination_.name)) {
    setAside_.PutBack();
    if (steps.failed != nullptr) steps.failed(steps.context);
    ShowExclamationFormatted(kFmtFolderPutBack, source_.path);
    return false;
  }
  setAside_.Remove();
  ShowExclamation(FormatText(Translate(kFmtFolderInTwoPlaces), QuoteForTerminal(source_.path).c_str(),
                             QuoteForTerminal(destination_.path).c_str()));
  return false;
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
