// SPDX-License-Identifier: GPL-3.0-or-later
// Changing what a trash holds without ever replacing anything: a new item's name claimed by its
// info file before the item moves in, an item's Path rewritten (Set Dir), an orphan given an
// info, and an item's info and directorysizes line taken away once the item has left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trash/trash_directories.h"

// The Path an info file of trash gives for originalPath (absolute): relative to the volume's top
// directory in a volume's trash, so that the volume mounted elsewhere still knows; in full in
// the home trash and for anything not below the top.
std::string PathForInfo(const TrashDirectory& trash, const std::string& originalPath);

// The name gio gives the n-th item of one name (n from 2): ".n" before the first "." of the
// name, or at its end when it has none: report.2.txt, a.2.tar.gz, .2.bashrc, folder.2.
std::string NumberedTrashName(const std::string& name, unsigned n);

// The info file of one item on its way into a trash, from before the move until the item is
// in (Keep) or did not come (Release, or the claim's end). The caller moves the item into
// files/ under Name() with a move that replaces nothing (RENAME_NOREPLACE, or a copy created
// O_EXCL); when the name is taken in files/ after all, ClaimAnother gives the next one.
class TrashClaim {
 public:
  explicit TrashClaim(const TrashDirectory& trash) : trash_(&trash) {}
  TrashClaim(const TrashClaim&) = delete;
  TrashClaim& operator=(const TrashClaim&) = delete;
  ~TrashClaim() { Release(); }

  // Claims a name for the item from originalPath (absolute), trashed at deletedAt: its own
  // name when that is free in info/ and files/ (as the file system compares names), else the
  // next free one as gio numbers them. The info is made O_EXCL, written and flushed. False
  // when no info can be written (errno says why); nothing is left behind then.
  bool Claim(const std::string& originalPath, std::int64_t deletedAt);
  // The move found Name() taken in files/: the next free name is claimed, then this one let go.
  bool ClaimAnother();
  const std::string& Name() const { return name_; }
  // The item is in files/ under Name(): the info stays.
  void Keep() { active_ = false; }
  // The item did not come: the info goes, if it is still the one this claim wrote.
  void Release();

 private:
  bool ClaimFrom(unsigned first);
  const TrashDirectory* trash_;
  std::string base_;  // the name numbered from (the original name, cut to fit)
  std::string text_;  // the info's text
  std::string name_;
  unsigned number_ = 0;
  EntryFacts info_;
  bool active_ = false;
};

// What came of a change to an item's info.
enum class InfoChange { Done, ItemGone, InfoTaken, Failed };

// Set Dir: the item's Path becomes newPath (absolute) through a new info file beside the old
// one, flushed and renamed over it; its DeletionDate stays. ItemGone when files/ no longer
// has the item.
InfoChange RewriteTrashPath(const TrashDirectory& trash, const std::string& name, const std::string& newPath);

// Set Dir for an orphan: it gets an info file (made O_EXCL) giving newPath and deletedAt.
// InfoTaken when an info of that name appeared meanwhile (another program gave it one).
InfoChange GiveOrphanInfo(const TrashDirectory& trash, const std::string& name, const std::string& newPath,
                          std::int64_t deletedAt);

// After Recover moved items out or Empty deleted them: each one's info file is removed (only
// when files/ no longer has the item, so no item is ever left without its info by this) and
// its directorysizes line with it. How many infos went.
int ForgetTrashItems(const TrashDirectory& trash, const std::vector<std::string>& names);
