// SPDX-License-Identifier: GPL-3.0-or-later
// The recover directory opened, and checked again on what was opened.
#include "store/recover_directory.h"

#include "store/own_places.h"
#include "store/settings.h"
#include "trash/trash_info.h"

namespace {

DirHandle OpenCheckedRecoverDirectory() {
  const std::string& directory = Settings.VOKDirectory;
  if (!WhyNotRecoverDirectory(directory).empty()) return kNoDirectory;
  const DirHandle handle = OpenDirectoryNoFollow(directory);
  // Checked again on what was opened: the path may have changed since it was looked at.
  const EntryFacts facts = DirectoryFacts(handle);
  if (handle != kNoDirectory && (!facts.ownedByUser || facts.othersMayWrite)) {
    CloseDirectory(handle);
    return kNoDirectory;
  }
  return handle;
}

}  // namespace

RecoverDirectory::RecoverDirectory() : handle_(OpenCheckedRecoverDirectory()) {
  if (handle_ == kNoDirectory) return;
  const TrashPlace place = TrashPlaceOf(Settings.VOKDirectory);
  if (!place.isTrash) return;
  trashes_ = std::make_unique<UserTrashes>(UserTrashes::Open(MakeMissing::Yes));
  const EntryFacts files = DirectoryFacts(handle_);
  own_ = trashes_->WithFiles(files);
  if (own_ == nullptr) {
    // A trash directory whose top is no mount point: the file manager would not show it, but
    // it is a trash all the same, and kept as one.
    TrashCheck check;
    TrashDirectory trash =
        OpenTrashDirectoryAt(place.trashDirectory, place.topDirectory, place.topDirectory.empty(), MakeMissing::Yes, &check);
    if (trash.IsOpen() && SameInode(DirectoryFacts(trash.Files()), files)) own_ = trashes_->Include(std::move(trash));
  }
  if (own_ != nullptr) return;
  // The trash the recover directory lies in fails its checks (another user's, or open to
  // others): nothing of it is used.
  trashes_.reset();
  CloseDirectory(handle_);
  handle_ = kNoDirectory;
}

RecoverDirectory::~RecoverDirectory() { CloseDirectory(handle_); }
