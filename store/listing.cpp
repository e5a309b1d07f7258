// SPDX-License-Identifier: GPL-3.0-or-later
// A listing kept beside what it showed.
#include "store/listing.h"

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "store/display_text.h"
#include "store/recover_directory.h"

namespace {

std::size_t TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// A listing of more items than this looks at their files in the background: a hundred thousand
// lstat calls take longer than everything else the window does to show them.
constexpr std::size_t kLookInBackgroundFrom = 512;

void LookAt(DirHandle directory, Listing::Item* items, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) items[i].facts = EntryFactsAt(directory, items[i].name);
}

}  // namespace

// The files of a listing looked at by a thread of their own, through a handle of its own on the
// recover directory. The items it writes to stay where they are until it is done: nothing adds
// to them meanwhile, and a move of the listing moves them whole.
class Listing::Looking {
 public:
  Looking(DirHandle directory, Item* items, std::size_t count) : directory_(directory) {
    thread_ = std::thread([this, items, count] { LookAt(directory_, items, count); });
  }
  ~Looking() {
    thread_.join();
    CloseDirectory(directory_);
  }
  Looking(const Looking&) = delete;
  Looking& operator=(const Looking&) = delete;

 private:
  DirHandle directory_;
  std::thread thread_;
};

Listing::Listing() = default;

Listing::~Listing() { WaitForLook(); }

Listing::Listing(Listing&& other) noexcept { *this = std::move(other); }

Listing& Listing::operator=(Listing&& other) noexcept {
  if (this == &other) return *this;
  WaitForLook();  // the items this one looks at are about to go
  items_ = std::move(other.items_);
  byName_ = std::move(other.byName_);
  trashItems_ = std::move(other.trashItems_);
  byText_ = std::move(other.byText_);
  moment_ = other.moment_;
  unlooked_ = other.unlooked_;
  looking_ = std::move(other.looking_);
  other.unlooked_ = false;
  return *this;
}

void Listing::WaitForLook() const { looking_.reset(); }

void Listing::Begin(const ProfileLock::Moment& moment, std::size_t count) {
  WaitForLook();
  items_.clear();
  byName_ = ExactNameTable{};
  trashItems_.clear();
  byText_ = ExactNameTable{};
  moment_ = moment;
  unlooked_ = false;
  items_.reserve(count);
  byName_.Reserve(count);
}

void Listing::Add(const RecoverDirectory& directory, std::string name, const std::string& text, bool ownEntry) {
  const bool later = moment_.turn != 0;
  const EntryFacts facts = later ? EntryFacts{} : EntryFactsAt(directory.Handle(), name);
  items_.push_back({std::move(name), facts, TextHash(text), ownEntry, later});
  byName_.Insert(items_.size() - 1, [this](std::size_t at) -> std::string_view { return items_[at].name; });
}

void Listing::AddListed(std::string name, std::string_view text, bool ownEntry) {
  const bool later = moment_.turn != 0;
  unlooked_ = unlooked_ || !later;
  items_.push_back({std::move(name), EntryFacts{}, TextHash(text), ownEntry, later});
  byName_.Insert(items_.size() - 1, [this](std::size_t at) -> std::string_view { return items_[at].name; });
}

void Listing::AddLooked(std::string name, const EntryFacts& facts, std::string_view text, bool ownEntry) {
  items_.push_back({std::move(name), facts, TextHash(text), ownEntry, false});
  byName_.Insert(items_.size() - 1, [this](std::size_t at) -> std::string_view { return items_[at].name; });
}

void Listing::LookAtFiles(const RecoverDirectory& directory) {
  if (!unlooked_) return;
  unlooked_ = false;
  // Items are added unlooked-at only to a listing made without the lock, and then all of them are.
  if (items_.size() >= kLookInBackgroundFrom) {
    const DirHandle own = DuplicateDirectory(directory.Handle());
    if (own != kNoDirectory) {
      try {
        looking_ = std::make_unique<Looking>(own, items_.data(), items_.size());
        return;
      } catch (const std::system_error&) {
        CloseDirectory(own);  // no thread to be had: looked at here
      }
    }
  }
  LookAt(directory.Handle(), items_.data(), items_.size());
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
  WaitForLook();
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
  WaitForLook();
  return SameUnchangedInode(facts, listed->facts);
}
