// SPDX-License-Identifier: GPL-3.0-or-later
// The recover directory opened, and checked again on what was opened.
#include "store/recover_directory.h"

#include "trash/trash_info.h"
#include "store/own_places.h"
#include "store/settings.h"

namespace {

bool OpenToOthers(const EntryFacts& facts) { return (facts.mode & 077) != 0; }

DirHandle OpenCheckedRecoverDirectory() {
  const std::string& directory = Settings.VOKDirectory;
  if (!WhyNotRecoverDirectory(directory).empty()) return kNoDirectory;
  const DirHandle handle = OpenDirectoryNoFollow(directory);
  // Checked again on what was opened: the path may have changed since it was looked at.
  EntryFacts facts = DirectoryFacts(handle);
  // A trash's files/ that others may only read is closed to them, as the trash's own folders are.
  if (facts.ownedByUser && !facts.othersMayWrite && OpenToOthers(facts) && CloseToOthers(handle)) {
    facts = DirectoryFacts(handle);
  }
  if (handle != kNoDirectory && (!facts.ownedByUser || OpenToOthers(facts))) {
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
