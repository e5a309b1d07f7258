// SPDX-License-Identifier: GPL-3.0-or-later
// A drop into one of the user's trashes.
#include "store/trash_drop.h"

#include <ctime>

#include "mover/tree_transfer.h"
#include "platform/message_box.h"
#include "resources/texts.h"
#include "store/recover_directory.h"
#include "trash/directory_sizes.h"
#include "trash/trash_claim.h"

namespace {

// A name that stays taken however often the next one is claimed is no race but a fault.
constexpr int kMostClaims = 100;

}  // namespace

bool RefusedByTrashes(const RecoverDirectory& recover, const std::string& asWritten, const EntryFacts& itself,
                      const EntryFacts& parent) {
  UserTrashes& trashes = recover.Trashes();
  if (trashes.OwnsEntry(itself, parent)) {
    ShowExclamationFormatted(kFmtTrashOwnFile, asWritten);
    return true;
  }
  if (trashes.WithFiles(parent) != nullptr) {
    ShowExclamationWithPath(itself.kind == EntryKind::Directory ? kMsgFolderOntoItself : kMsgOntoItself, asWritten);
    return true;
  }
  return false;
}

Dropped DropIntoTrash(const RecoverDirectory& recover, const std::string& asWritten, const std::string& originalPath,
                      const FilePlace& source, bool folder, std::string* keptAs) {
  const TrashTarget target = recover.Trashes().TargetFor(source.directory);
  if (target.trash == nullptr) {
    ShowExclamationFormatted(kFmtNoTrashFor, asWritten);
    return Dropped::Failed;
  }
  const TrashDirectory& trash = *target.trash;
  TrashClaim claim(trash);
  if (!claim.Claim(originalPath, static_cast<std::int64_t>(std::time(nullptr)))) {
    ShowExclamationFormatted(kFmtTrashNoteNotWritten, asWritten);
    return Dropped::Failed;
  }
  bool placed = false;
  for (int claims = 1; !placed; ++claims) {
    const FilePlace destination{trash.Files(), claim.Name(), trash.Path() + "files/" + claim.Name()};
    const RenameResult renamed = target.byRename
                                     ? RenameNoReplaceAt(source.directory, source.name, trash.Files(), claim.Name())
                                     : RenameResult::CrossDevice;
    if (renamed == RenameResult::Renamed) break;
    if (renamed == RenameResult::Taken) {
      // Another program's item arrived under the name without claiming it: the next one.
      if (claims < kMostClaims && claim.ClaimAnother()) continue;
      ShowExclamationFormatted(kFmtTrashNoteNotWritten, asWritten);
      return Dropped::Failed;
    }
    if (renamed == RenameResult::Failed) {
      ShowExclamationWithPath(kMsgCannotCreate, destination.path);
      return Dropped::Failed;
    }
    // Across file systems: a copy, put in place under the claimed name only if it is still free.
    TreeMove move(source, destination);
    if (move.Place(AtDestination::Refuse) != 0) return Dropped::Failed;
    move.Finish();
    placed = true;
  }
  claim.Keep();
  if (folder) RecordFolderSize(trash, claim.Name());
  *keptAs = trash.Path() + "files/" + claim.Name();
  return Dropped::Done;
}
