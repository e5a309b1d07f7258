// SPDX-License-Identifier: GPL-3.0-or-later
// Hidden names of VOK's copies, and keeping them out of lists.
#include "mover/partial_files.h"

#include <limits.h>

#include <algorithm>

#include "mover/copy_journal.h"

namespace {

constexpr const char* kPartialPrefix = ".vok-partial-";
// Must stay equal to the length of kPartialPrefix, since the room left for the name is worked out
// from it.
constexpr std::size_t kPartialPrefixLength = 13;
constexpr std::size_t kRandomBytes = 16;

}  // namespace

std::string PartialNameFor(const std::string& destinationName) {
  if (destinationName.empty()) return std::string();
  const std::string tail = "-" + RandomHex(kRandomBytes);
  std::string name = destinationName;
  // With NAME_MAX at 255 and a tail of 33 bytes (a dash and 32 digits), 209 bytes of the name
  // remain; only the name is cut, so the random digits stay whole.
  const std::size_t room = NAME_MAX - kPartialPrefixLength - tail.size();
  if (name.size() > room) name.resize(room);
  return kPartialPrefix + name + tail;
}

void RemoveStalePartials(DirHandle directory) { SweepJournal(directory); }

void SetAsidePartialFiles(DirHandle directory, std::vector<DirectoryEntry>* entries) {
  std::vector<std::string> ours = SweepJournal(directory);
  if (ours.empty()) return;
  // The binary search below needs this order.
  std::sort(ours.begin(), ours.end());
  // Matches whole names from the sweep, not the prefix; the entries kept stay in their order.
  entries->erase(std::remove_if(entries->begin(), entries->end(),
                                [&](const DirectoryEntry& entry) {
                                  return std::binary_search(ours.begin(), ours.end(), entry.name);
                                }),
                 entries->end());
}
