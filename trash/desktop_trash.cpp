// SPDX-License-Identifier: GPL-3.0-or-later
// The info/ folder of a trash directory kept in step with the files VOK keeps in its files/.
#include "trash/desktop_trash.h"

#include <ctime>

#include "platform/files.h"
#include "platform/paths.h"
#include "trash/trash_info.h"

namespace {

// The Path an info file gives: relative to the top directory for a trash on a mounted volume,
// when the item lies below it, else absolute.
std::string PathForInfo(const OpenTrash& trash, const std::string& originalPath) {
  const std::string& top = trash.top;
  if (!top.empty() && originalPath.compare(0, top.size(), top) == 0 && originalPath.size() > top.size()) {
    return originalPath.substr(top.size());
  }
  return originalPath;
}

bool ItemThere(const OpenTrash& trash, const std::string& name) {
  return EntryFactsAt(trash.files, name).kind != EntryKind::None;
}

}  // namespace

OpenTrash OpenTrashOf(const std::string& recoverDirectory, DirHandle files) {
  OpenTrash trash;
  const TrashPlace place = TrashPlaceOf(recoverDirectory);
  if (files == kNoDirectory || !place.isTrash || place.isLink) return trash;
  const std::string info = place.trashDirectory + "info";
  MakePrivateDirectory(info);
  trash.info = OpenDirectoryNoFollow(info);
  if (trash.info == kNoDirectory) return trash;
  trash.files = files;
  trash.top = place.topDirectory;
  return trash;
}

void CloseTrash(OpenTrash* trash) {
  CloseDirectory(trash->info);
  *trash = OpenTrash{};
}

bool BeginTrashNote(const OpenTrash& trash, TrashNote* note, const std::string& name, const std::string& originalPath,
                    bool replacing) {
  *note = TrashNote{};
  const DirHandle info = trash.info;
  if (info == kNoDirectory) return true;
  note->trash = &trash;
  note->active = true;
  note->replacing = replacing;
  note->name = name;
  note->text = TrashInfoText(PathForInfo(trash, originalPath), static_cast<std::int64_t>(std::time(nullptr)));
  if (replacing) {
    note->hadOld = ReadTrashInfoAt(info, name, &note->oldText);
    RemoveTrashInfoAt(info, name);
    return true;
  }
  if (WriteTrashInfoAt(info, name, note->text)) return true;
  // An info file with no item of its name describes nothing (its item was deleted by hand):
  // the new item's takes its place.
  if (!ItemThere(trash, name) && RemoveTrashInfoAt(info, name) && WriteTrashInfoAt(info, name, note->text)) return true;
  note->active = false;
  return false;
}

void TrashNoteArrived(TrashNote* note) {
  if (!note->active) return;
  if (note->replacing) WriteTrashInfoAt(note->trash->info, note->name, note->text);
  note->active = false;
}

void TrashNoteFailed(TrashNote* note) {
  if (!note->active) return;
  const DirHandle info = note->trash->info;
  if (!note->replacing) {
    RemoveTrashInfoAt(info, note->name);
  } else if (note->hadOld && ItemThere(*note->trash, note->name)) {
    WriteTrashInfoAt(info, note->name, note->oldText);
  }
  note->active = false;
}

void ForgetTrashNote(const OpenTrash& trash, const std::string& name) {
  if (trash.info != kNoDirectory) RemoveTrashInfoAt(trash.info, name);
}

bool TrashOriginalDirectory(const OpenTrash& trash, const std::string& name, std::string* directory) {
  std::string text;
  std::string path;
  if (!ReadTrashInfoAt(trash.info, name, &text) || !TrashInfoPath(text, &path)) return false;
  if (path.front() != '/') path = trash.top + path;
  const PathParts parts = SplitAtLastSlash(path);
  if (parts.directory.empty() || parts.name.empty()) return false;
  *directory = parts.directory;
  return true;
}
