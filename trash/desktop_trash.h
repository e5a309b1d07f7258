// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's Trash kept in step with the recover directory, when that is the files/ folder
// of a freedesktop.org trash directory: each item VOK keeps there has its info/NAME.trashinfo,
// written as the Trash specification asks, so that the file manager's Trash, trash-list and
// gio trash show it and can restore it; Recover and Empty remove it with the item.
#pragma once

#include <string>

#include "platform/files.h"

// A trash directory as one command has it open: its files/ folder (the recover directory),
// its info/ folder, and the directory that a relative Path in its info files is relative to
// ("" for the home trash, whose paths are absolute). Without an info/ folder the recover
// directory is no trash, and the calls below do nothing.
struct OpenTrash {
  DirHandle files = kNoDirectory;
  DirHandle info = kNoDirectory;
  std::string top;
};

// When the recover directory open at files is the files/ folder of a trash directory that is
// no link: its info/ folder opened (and made, private, where it is missing) beside it.
OpenTrash OpenTrashOf(const std::string& recoverDirectory, DirHandle files);
void CloseTrash(OpenTrash* trash);

// The info file of one drop, from before the item arrives until it is there or has failed to.
// A new item's info is made first, and exclusively, as the Trash specification asks. When an
// item of that name is there already (a replace), its info is taken away first and the new one
// written once the new item is in place: the old item never stands with the new info, nor the
// new item with the old.
struct TrashNote {
  const OpenTrash* trash = nullptr;
  bool active = false;  // the recover directory is a trash
  bool replacing = false;
  std::string name;
  std::string text;     // the new info
  bool hadOld = false;
  std::string oldText;  // a replaced item's info, for a drop that does not go through
};

// Begins the note of an item arriving under name from originalPath. False (nothing changed)
// when its info cannot be written: the drop must not go on.
bool BeginTrashNote(const OpenTrash& trash, TrashNote* note, const std::string& name, const std::string& originalPath, bool replacing);
// The item is in place.
void TrashNoteArrived(TrashNote* note);
// The item did not arrive: a new item's info goes, a replaced item that is still there gets
// its own info back.
void TrashNoteFailed(TrashNote* note);

// The info of an item that has left the recover directory (Recover, Empty, a replaced spelling).
void ForgetTrashNote(const OpenTrash& trash, const std::string& name);

// The directory the trash's info file gives for name, with its "/"; false when there is none.
bool TrashOriginalDirectory(const OpenTrash& trash, const std::string& name, std::string* directory);
