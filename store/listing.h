// SPDX-License-Identifier: GPL-3.0-or-later
// What a listing of the recover directory showed, kept so that a later step can tell a listed
// item from one that took its name meanwhile.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "profile/name_table.h"
#include "profile/profile_lock.h"

class RecoverDirectory;

// One listing: what it found under each name, the hash of the text it listed it with, whether
// that text came from an entry of the item's own spelling (which no other item's fate can
// change), and the moment of VOK.INI's lock it was made in. Made under the lock, it looks at its
// files only when that turn is about to end (NoteFacts): until then nothing of VOK's can change
// them. Made without the lock, it looks at them once all are added (LookAtFiles): a long one in
// the background, while what it lists is shown, and whatever asks about its files waits for that.
class Listing {
 public:
  struct Item {
    std::string name;
    EntryFacts facts;
    std::size_t textHash = 0;
    bool ownEntry = false;
    bool factsLater = false;  // facts not looked at yet: the turn it was made in still lasts
  };

  // In trash mode, one item of one of the user's trashes as the list showed it: the listing
  // keeps what each text stands for, since an item's name in files/ is not its original name.
  struct TrashItemShown {
    std::string text;
    std::string trash;         // its trash directory, with "/"
    std::string name;          // its name in that trash's files/
    std::string originalPath;  // as its info gives it; "" for an orphan
    std::string deletionDate;  // as its info gives it
    bool folder = false;
    EntryFacts facts;          // of its info file as it was read; of files/NAME for an orphan
  };

  Listing();
  ~Listing();
  Listing(Listing&& other) noexcept;
  Listing& operator=(Listing&& other) noexcept;

  // Starts a listing made at this moment of the lock (a moment without a turn: not under it).
  void Begin(const ProfileLock::Moment& moment, std::size_t count);
  // One item and the text it is listed with; its facts looked at now unless the lock is held.
  void Add(const RecoverDirectory& directory, std::string name, const std::string& text, bool ownEntry);
  // One item of many: its file is looked at by LookAtFiles, or, under the lock, later.
  void AddListed(std::string name, std::string_view text, bool ownEntry);
  // One item whose file was looked at as it was listed (facts: what lstat said then).
  void AddLooked(std::string name, const EntryFacts& facts, std::string_view text, bool ownEntry);
  // Looks at the files of the items AddListed added, unless the lock is held: then they are left
  // for NoteFacts.
  void LookAtFiles(const RecoverDirectory& directory);
  void AddTrashItem(TrashItemShown item);
  // The trash item the list showed with this text; nullptr when none.
  const TrashItemShown* FindTrashItem(std::string_view text) const;
  const std::vector<TrashItemShown>& TrashItems() const { return trashItems_; }
  // Looks at the files left for later, while the turn the listing was made in still lasts.
  void NoteFacts(const RecoverDirectory& directory, const ProfileLock& lock);

  // True while the listing still tells how the item of this text lies, so that nothing of it need
  // be looked at again: it was made in the turn of the lock still under way, nobody has written
  // VOK.INI since, and it listed the item with this very text, from an entry of its own spelling.
  bool Unchanged(const std::string& displayText, const ProfileLock& lock) const;
  // False when facts (what lstat says of name in the recover directory now) are not those of
  // the file the listing found under name; true when they are, or when it did not list name.
  bool StillTheListedFile(const std::string& name, const EntryFacts& facts, const ProfileLock& lock) const;

 private:
  class Looking;

  const Item* Find(std::string_view name) const;
  // The files looked at in the background are all looked at.
  void WaitForLook() const;

  std::vector<Item> items_;
  ExactNameTable byName_;
  std::vector<TrashItemShown> trashItems_;
  ExactNameTable byText_;
  ProfileLock::Moment moment_;
  bool unlooked_ = false;  // some item waits for LookAtFiles
  mutable std::unique_ptr<Looking> looking_;
};
