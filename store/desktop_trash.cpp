// The info/ folder of a trash directory kept in step with the files VOK keeps in its files/.
#include "store/desktop_trash.h"

#include <ctime>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/trash_info.h"
#include "store/recover_directory.h"

namespace {

// The Path an info file gives: relative to the top directory for a trash on a mounted volume,
// when the item lies below it, else absolute.
std::string PathForInfo(const std::string& originalPath) {
  const std::string& top = TrashTopDirectory();
  if (!top.empty() && originalPath.compare(0, top.size(), top) == 0 && originalPath.size() > top.size()) {
    return originalPath.substr(top.size());
  }
  return originalPath;
}

bool ItemThere(const std::string& name) {
  return EntryFactsAt(RecoverDirectoryHandle(), name).kind != EntryKind::None;
}

}  // namespace

bool BeginTrashNote(TrashNote* note, const std::string& name, const std::string& originalPath, bool replacing) {
  *note = TrashNote{};
  const DirHandle info = TrashInfoHandle();
  if (info == kNoDirectory) return true;
  note->active = true;
  note->replacing = replacing;
  note->name = name;
  note->text = TrashInfoText(PathForInfo(originalPath), static_cast<std::int64_t>(std::time(nullptr)));
  if (replacing) {
    note->hadOld = ReadTrashInfoAt(info, name, &note->oldText);
    RemoveTrashInfoAt(info, name);
    return true;
  }
  if (WriteTrashInfoAt(info, name, note->text)) return true;
  // An info file with no item of its name describes nothing (its item was deleted by hand):
  // the new item's takes its place.
  if (!ItemThere(name) && RemoveTrashInfoAt(info, name) && WriteTrashInfoAt(info, name, note->text)) return true;
  note->active = false;
  return false;
}

void TrashNoteArrived(TrashNote* note) {
  if (!note->active) return;
  if (note->replacing) WriteTrashInfoAt(TrashInfoHandle(), note->name, note->text);
  note->active = false;
}

void TrashNoteFailed(TrashNote* note) {
  if (!note->active) return;
  const DirHandle info = TrashInfoHandle();
  if (!note->replacing) {
    RemoveTrashInfoAt(info, note->name);
  } else if (note->hadOld && ItemThere(note->name)) {
    WriteTrashInfoAt(info, note->name, note->oldText);
  }
  note->active = false;
}

void ForgetTrashNote(const std::string& name) {
  if (TrashInfoHandle() != kNoDirectory) RemoveTrashInfoAt(TrashInfoHandle(), name);
}

bool TrashOriginalDirectory(const std::string& name, std::string* directory) {
  std::string text;
  std::string path;
  if (!ReadTrashInfoAt(TrashInfoHandle(), name, &text) || !TrashInfoPath(text, &path)) return false;
  if (path.front() != '/') path = TrashTopDirectory() + path;
  const PathParts parts = SplitAtLastSlash(path);
  if (parts.directory.empty() || parts.name.empty()) return false;
  *directory = parts.directory;
  return true;
}
