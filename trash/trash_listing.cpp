// SPDX-License-Identifier: GPL-3.0-or-later
// Listing a trash directory: files/ read once, each item's info file opened once through the
// info/ handle, and the info files that have no item.
#include "trash/trash_listing.h"

#include <sys/stat.h>

#include <cstring>

#include "trash/entry_reader.h"
#include "trash/trash_info.h"

namespace {

constexpr std::size_t kLongestInfo = 64 * 1024;
constexpr const char kInfoSuffix[] = ".trashinfo";
// sizeof works here because the suffix is an array and not a pointer; it counts the closing NUL,
// hence the - 1, which leaves 10.
constexpr std::size_t kInfoSuffixLength = sizeof kInfoSuffix - 1;

// Takes the type the directory entry itself carries, which saves a look at each file. DT_UNKNOWN
// would end up as Other, so ListTrash sends that case to KindOfEntry.
TrashItemKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG: return TrashItemKind::File;
    case DT_DIR: return TrashItemKind::Folder;
    case DT_LNK: return TrashItemKind::Link;
    default: return TrashItemKind::Other;
  }
}

TrashItemKind KindOfEntry(const EntryFacts& facts) {
  switch (facts.kind) {
    case EntryKind::File: return TrashItemKind::File;
    case EntryKind::Directory: return TrashItemKind::Folder;
    case EntryKind::Link: return TrashItemKind::Link;
    default: return TrashItemKind::Other;
  }
}

InfoProblem ProblemOf(SmallFileRead read) {
  switch (read) {
    case SmallFileRead::Read: return InfoProblem::None;
    case SmallFileRead::Missing: return InfoProblem::Missing;
    case SmallFileRead::NotAFile: return InfoProblem::NotAFile;
    case SmallFileRead::TooLong: return InfoProblem::TooLong;
    case SmallFileRead::Failed: break;
  }
  // Reached by Failed. The switch has no default, so a compiler can warn when a new SmallFileRead
  // value is not handled.
  return InfoProblem::Unreadable;
}

// The item's place and date from its info file; buffer is reused from item to item.
void ReadInfoOf(const TrashDirectory& trash, TrashItem* item, std::string* buffer) {
  item->problem = ProblemOf(ReadSmallFileAt(trash.Info(), item->name + kInfoSuffix, kLongestInfo, buffer, &item->info));
  if (item->problem != InfoProblem::None) return;
  // Tested before parsing so that a NUL byte gets its own problem; ParseTrashInfo would refuse the
  // text too, but it would then be reported as NoUsablePath.
  if (std::memchr(buffer->data(), '\0', buffer->size()) != nullptr) {
    item->problem = InfoProblem::HoldsNul;
    return;
  }
  TrashInfoFields fields;
  if (ParseTrashInfo(*buffer, &fields)) item->originalPath = UsableOriginalPath(fields.path, trash.Top());
  // Still empty in two cases: the text did not parse, or its Path names no usable place. Both rely
  // on the item arriving with an empty originalPath.
  if (item->originalPath.empty()) {
    item->problem = InfoProblem::NoUsablePath;
    return;
  }
  // Kept as written, without a check that it is a date, and set only for an item whose path is
  // usable.
  item->deletionDate = std::move(fields.deletionDate);
}

}  // namespace

// An item whose info file is missing or unusable is still listed, with its problem set. A trash
// that is not open gives an empty list.
std::vector<TrashItem> ListTrash(const TrashDirectory& trash) {
  std::vector<TrashItem> items;
  if (!trash.IsOpen()) return items;
  std::string buffer;
  ForEachEntryAt(trash.Files(), [&](const char* name, unsigned char type) {
    TrashItem item;
    item.name = name;
    // Some file systems do not report the type in the directory entry; only then is the item
    // itself looked at.
    item.kind = type == DT_UNKNOWN ? KindOfEntry(EntryFactsAt(trash.Files(), item.name)) : KindOfType(type);
    ReadInfoOf(trash, &item, &buffer);
    items.push_back(std::move(item));
  });
  return items;
}

// Reads a single item afresh, the way ListTrash reads each one. When files/ has no such name, the
// result is false and item is left reset.
bool ReadTrashItem(const TrashDirectory& trash, const std::string& name, TrashItem* item) {
  *item = TrashItem{};
  const EntryFacts facts = EntryFactsAt(trash.Files(), name);
  if (facts.kind == EntryKind::None) return false;
  item->name = name;
  item->kind = KindOfEntry(facts);
  std::string buffer;
  ReadInfoOf(trash, item, &buffer);
  return true;
}

std::vector<LonelyInfo> LonelyInfos(const TrashDirectory& trash) {
  std::vector<LonelyInfo> lonely;
  if (!trash.IsOpen()) return lonely;
  ForEachEntryAt(trash.Info(), [&](const char* entry, unsigned char) {
    const std::size_t length = std::strlen(entry);
    // The <= also skips a file named just ".trashinfo", which would leave an empty item name.
    // "a.txt.trashinfo" has 15 characters, so the first 5 name the item.
    if (length <= kInfoSuffixLength || std::strcmp(entry + length - kInfoSuffixLength, kInfoSuffix) != 0) return;
    std::string name(entry, length - kInfoSuffixLength);
    // Asked of the file system, so that a file system blind to case finds the item as it does.
    const EntryFacts item = EntryFactsAt(trash.Files(), name);
    // When the look at the item gave no clear answer, the info is not counted as lonely, since its
    // item may well exist.
    if (item.kind != EntryKind::None || item.unknown) return;
    const EntryFacts info = EntryFactsAt(trash.Info(), entry);
    // The info file went away between the reading of the folder and this look.
    if (info.kind == EntryKind::None) return;
    lonely.push_back({std::move(name), info.changedSeconds});
  });
  return lonely;
}

int RemoveOldLonelyInfos(const TrashDirectory& trash, std::int64_t now) {
  int removed = 0;
  for (const LonelyInfo& info : LonelyInfos(trash)) {
    // A recent info file may belong to an item still on its way into files/, so it is left alone.
    // A change time later than now gives a negative age and is kept as well.
    if (now - info.changedSeconds < kLonelyInfoGraceSeconds) continue;
    // Looked at again just before it goes: its item may have arrived, or the info been rewritten.
    const std::string infoName = info.name + kInfoSuffix;
    const EntryFacts again = EntryFactsAt(trash.Info(), infoName);
    if (again.kind == EntryKind::None || again.changedSeconds != info.changedSeconds) continue;
    if (EntryFactsAt(trash.Files(), info.name).kind != EntryKind::None) continue;
    // Counts only files really removed; one that cannot be removed is passed over and the loop
    // goes on.
    if (RemoveFileAt(trash.Info(), infoName)) ++removed;
  }
  return removed;
}
