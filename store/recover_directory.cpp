// One handle on the recover directory per command.
#include "store/recover_directory.h"

#include "platform/trash_info.h"
#include "store/own_places.h"
#include "store/settings.h"

namespace {

DirHandle openHandle = kNoDirectory;
// When the recover directory is the files/ folder of a trash directory: its info/ folder,
// opened with it (and made, private, where it is missing).
DirHandle openInfo = kNoDirectory;
// The directory a relative Path in that info/ folder's files is relative to.
std::string openTop;

DirHandle OpenTrashInfo(const std::string& recoverDirectory) {
  const TrashPlace trash = TrashPlaceOf(recoverDirectory);
  if (!trash.isTrash || trash.isLink) return kNoDirectory;
  const std::string info = trash.trashDirectory + "info";
  MakePrivateDirectory(info);
  const DirHandle handle = OpenDirectoryNoFollow(info);
  if (handle != kNoDirectory) openTop = trash.topDirectory;
  return handle;
}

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
  if (handle != kNoDirectory) openInfo = OpenTrashInfo(Settings.VOKDirectory);
}

RecoverDirectoryScope::~RecoverDirectoryScope() {
  if (!owner) return;
  CloseDirectory(handle);
  CloseDirectory(openInfo);
  openHandle = kNoDirectory;
  openInfo = kNoDirectory;
  openTop.clear();
}

DirHandle RecoverDirectoryHandle() { return openHandle; }

DirHandle TrashInfoHandle() { return openInfo; }

const std::string& TrashTopDirectory() { return openTop; }
