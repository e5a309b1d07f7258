// SPDX-License-Identifier: GPL-3.0-or-later
// The recover directory opened, and checked again on what was opened.
#include "store/recover_directory.h"

#include "trash/trash_info.h"
#include "store/own_places.h"
#include "store/settings.h"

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

RecoverDirectory::RecoverDirectory()
    : handle_(OpenCheckedRecoverDirectory()), trash_(OpenTrashOf(Settings.VOKDirectory, handle_)) {}

RecoverDirectory::~RecoverDirectory() {
  CloseTrash(&trash_);
  CloseDirectory(handle_);
}
