// SPDX-License-Identifier: GPL-3.0-or-later
// A listing kept beside what it showed.
#include "store/listing.h"

#include <functional>

#include "store/display_text.h"
#include "store/recover_directory.h"

namespace {

std::size_t TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

void Listing::Begin(const ProfileLock::Moment& moment, std::size_t count) {
  items_.clear();
  byName_ = ExactNameTable{};
  trashItems_.clear();
  byText_ = ExactNameTable{};
  moment_ = moment;
  items_.reserve(count);
  byName_.Reserve(count);
}

void Listing::Add(const RecoverDirectory& directory, std::string name, const std::string& text, bool ownEntry) {
  const bool later = moment_.turn != 0;
  const EntryFacts facts = later ? EntryFacts{} : EntryFactsAt(directory.Handle(), name);
  items_.push_back({std::move(name), facts, TextHash(text), ownEntry, later});
  byName_.Insert(items_.size() - 1, [this](std::size_t at) -> std::string_view { return items_[at].name; });
}

void Listing::AddTrashItem(TrashItemShown item) {
  trashItems_.push_back(std::move(item));
  byText_.Insert(trashItems_.size() - 1, [this](std::size_t at) -> std::string_view { return trashItems_[at].text; });
}

const Listing::TrashItemShown* Listing::FindTrashItem(std::string_view text) const {
  const std::size_t at =
      byText_.Find(text, [this](std::size_t i) -> std::string_view { return trashItems_[i].text; });
  return at == ExactNameTable::kNone ? nullptr : &trashItems_[at];
}

void Listing::NoteFacts(const RecoverDirectory& directory, const ProfileLock& lock) {
  if (!lock.HeldSince(moment_)) return;
  for (Item& item : items_) {
    if (!item.factsLater) continue;
    item.facts = EntryFactsAt(directory.Handle(), item.name);
    item.factsLater = false;
  }
}

const Listing::Item* Listing::Find(std::string_view name) const {
  const std::size_t at = byName_.Find(name, [this](std::size_t i) -> std::string_view { return items_[i].name; });
  return at == ExactNameTable::kNone ? nullptr : &items_[at];
}

bool Listing::Unchanged(const std::string& displayText, const ProfileLock& lock) const {
  if (!lock.UnchangedSince(moment_)) return false;
  const Item* listed = Find(DisplayTextName(displayText));
  return listed != nullptr && listed->ownEntry && listed->textHash == TextHash(displayText);
}

bool Listing::StillTheListedFile(const std::string& name, const EntryFacts& facts, const ProfileLock& lock) const {
  const Item* listed = Find(name);
  if (listed == nullptr) return true;
  // Facts left for later: while the listing's turn lasts the file is as listed; once it has
  // ended without them, it cannot be told from another and counts as changed.
  if (listed->factsLater) return lock.HeldSince(moment_);
  return SameUnchangedInode(facts, listed->facts);
}
