// SPDX-License-Identifier: GPL-3.0-or-later
// Hash tables of names, each standing for a number its owner gives it: a line of a file, a
// place in a list. The names are not copied: a call that needs one asks nameAt(number) for it,
// so a table of many names costs no allocation per name. CaseBlindTable's names meet without
// regard to ASCII case (as SameIgnoringAsciiCase has them), ExactNameTable's byte for byte.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

template <typename Hash, typename Equal>
class NameTable {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Room for count names without growing.
  void Reserve(std::size_t count) {
    while (count * 2 > slots_.size()) Grow();
  }
  std::size_t Size() const { return count_; }

  // The number of the name that meets name, or kNone.
  template <typename NameAt>
  std::size_t Find(std::string_view name, NameAt nameAt) const {
    if (count_ == 0) return kNone;
    return slots_[SlotOf(Hash{}(name), name, nameAt)].number;
  }

  // false, and nothing changes, when a name that meets number's name is there already.
  template <typename NameAt>
  bool Insert(std::size_t number, NameAt nameAt) {
    // At most half full, so that a probe ends soon.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::string_view name = nameAt(number);
    const std::size_t hash = Hash{}(name);
    Slot& slot = slots_[SlotOf(hash, name, nameAt)];
    if (slot.number != kNone) return false;
    slot = {hash, number};
    ++count_;
    return true;
  }

  // Takes out the name that meets name and returns its number, or kNone when there is none.
  template <typename NameAt>
  std::size_t Take(std::string_view name, NameAt nameAt) {
    if (count_ == 0) return kNone;
    const std::size_t at = SlotOf(Hash{}(name), name, nameAt);
    const std::size_t number = slots_[at].number;
    if (number != kNone) EraseSlot(at);
    return number;
  }

  // Every number n becomes renumber(n), as the owner moves its names.
  template <typename Renumber>
  void RenumberAll(Renumber renumber) {
    for (Slot& slot : slots_) {
      if (slot.number != kNone) slot.number = renumber(slot.number);
    }
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::size_t number = kNone;  // kNone: empty
  };

  // The slot of name, or the empty slot where its probe ends.
  template <typename NameAt>
  std::size_t SlotOf(std::size_t hash, std::string_view name, NameAt nameAt) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.number == kNone || (slot.hash == hash && Equal{}(nameAt(slot.number), name))) return at;
    }
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    // The names are all different: each goes to the first free slot of its probe.
    for (const Slot& slot : old) {
      if (slot.number == kNone) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].number != kNone) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  // Later slots of the same probe run move up into the hole, so that no lookup stops short.
  void EraseSlot(std::size_t hole) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (hole + 1) & mask; slots_[next].number != kNone; next = (next + 1) & mask) {
      const std::size_t home = slots_[next].hash & mask;
      const bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (homeAfterHole) continue;
      slots_[hole] = slots_[next];
      hole = next;
    }
    slots_[hole] = Slot{};
    --count_;
  }

  std::vector<Slot> slots_;  // open addressing, linear probing; a power of two in size
  std::size_t count_ = 0;
};

using CaseBlindTable = NameTable<CaseBlindHash, CaseBlindEqual>;
using ExactNameTable = NameTable<std::hash<std::string_view>, std::equal_to<std::string_view>>;
