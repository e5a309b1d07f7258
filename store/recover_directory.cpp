// SPDX-License-Identifier: GPL-3.0-or-later
// One handle on the recover directory per command.
#include "store/recover_directory.h"

#include "trash/trash_info.h"
#include "store/own_places.h"
#include "store/settings.h"

namespace {

DirHandle openHandle = kNoDirectory;
// When the recover directory is the files/ folder of a trash directory: that trash, opened
// with it.
OpenTrash openTrash;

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

RecoverDirectoryScope::RecoverDirectoryScope() : handle(openHandle), owner(openHandle == kNoDirectory) {
  if (!owner) return;
  handle = openHandle = OpenCheckedRecoverDirectory();
  openTrash = OpenTrashOf(Settings.VOKDirectory, handle);
}

RecoverDirectoryScope::~RecoverDirectoryScope() {
  if (!owner) return;
  CloseTrash(&openTrash);
  CloseDirectory(handle);
  openHandle = kNoDirectory;
}

DirHandle RecoverDirectoryHandle() { return openHandle; }

const OpenTrash& OpenedTrash() { return openTrash; }
