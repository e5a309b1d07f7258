// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's trash as the freedesktop.org Trash specification lays it out: a trash directory
// holding files/ (the trashed files) and info/ (one NAME.trashinfo per file, saying where it
// came from and when it was deleted). When the recover directory is such a files/ folder,
// VOK keeps its info/ folder in step, so the desktop's Trash shows what VOK keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

// $XDG_DATA_HOME (when it is an absolute path, else ~/.local/share), without a trailing "/".
std::string DataHome();
// The home trash's files/ folder: $XDG_DATA_HOME/Trash/files/ (by default
// ~/.local/share/Trash/files/), with its "/".
std::string HomeTrashFiles();
// Makes the home trash (Trash/, files/ and info/, each 0700, as the Trash specification asks)
// where it is missing; false when it cannot be made or Trash/ is a link.
bool MakeHomeTrash();

// What a recover directory is, seen as a trash: whether it is the files/ folder of a trash
// directory (the home trash, or $topdir/.Trash-UID/, or $topdir/.Trash/UID/), and the directory
// a relative Path in its info files is relative to.
struct TrashPlace {
  bool isTrash = false;
  std::string trashDirectory;  // with "/"; its files/ is the recover directory
  std::string topDirectory;    // with "/"; "" for the home trash, whose paths are absolute
  bool isLink = false;         // the trash directory is a symbolic link: never used (the
                               // Trash specification asks that it be refused)
};
TrashPlace TrashPlaceOf(const std::string& recoverDirectory);

// "[Trash Info]", the Path percent-encoded (every byte but letters, digits, "-", "_", ".",
// "~" and "/"), and the DeletionDate as YYYY-MM-DDThh:mm:ss in local time.
std::string TrashInfoText(const std::string& originalPath, std::int64_t deletedAt);
// The same with a DeletionDate as another info gave it.
std::string TrashInfoText(const std::string& originalPath, const std::string& deletionDate);
// The DeletionDate of that text alone.
std::string TrashDeletionDate(std::int64_t deletedAt);
// The Path of a trashinfo file's text, decoded; false when the text has none.
bool TrashInfoPath(const std::string& text, std::string* path);

// A Path percent-encoded as an info file holds it (every byte but letters, digits, "-", "_",
// ".", "~" and "/"), the escaping of URLs that the Trash specification asks for.
std::string PercentEncodedPath(std::string_view path);

// What an info file's text says, read as the Trash specification
// and the Desktop Entry spec have it: the keys of the group [Trash Info],
// blanks around "=" ignored, the first Path and the first DeletionDate
// counting, everything else ignored. False (nothing to
// use) when the text holds a NUL byte or has no Path.
struct TrashInfoFields {
  std::string path;          // decoded; relative or absolute as written
  std::string deletionDate;  // as written; "" when there is none
};
bool ParseTrashInfo(std::string_view text, TrashInfoFields* fields);

// The original place a decoded Path gives, made absolute against top (the directory that holds
// the trash directory, with its "/"), without trailing "/"; "" when it names no place VOK can
// use: empty, a NUL byte, a "." or ".." segment, or "/" itself.
std::string UsableOriginalPath(const std::string& path, const std::string& top);

// A DeletionDate (YYYY-MM-DDThh:mm:ss in local time, or the Trash specification's example form
// YYYYMMDDThh:mm:ss) as seconds since the Epoch; -1 when it is not one.
std::int64_t DeletionSeconds(std::string_view date);

// The info file of a trashed name: NAME.trashinfo in the info/ folder open at info.
// Made exclusively (O_EXCL), written and flushed; false when one is there already or it
// cannot be written (nothing is left behind then).
bool WriteTrashInfoAt(DirHandle info, const std::string& trashedName, const std::string& text);
// Its whole text; false when there is none or it cannot be read.
bool ReadTrashInfoAt(DirHandle info, const std::string& trashedName, std::string* text);
bool RemoveTrashInfoAt(DirHandle info, const std::string& trashedName);
