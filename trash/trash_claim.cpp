// SPDX-License-Identifier: GPL-3.0-or-later
// Claiming names in a trash, rewriting and adding info files, and forgetting items that left:
// every new file made O_EXCL, every rewrite a flushed new file renamed over the old.
#include "trash/trash_claim.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/paths.h"
#include "platform/posix_io.h"
#include "trash/directory_sizes.h"
#include "trash/entry_reader.h"
#include "trash/trash_info.h"

namespace {

constexpr const char kInfoSuffix[] = ".trashinfo";
constexpr std::size_t kInfoSuffixLength = sizeof kInfoSuffix - 1;
constexpr std::size_t kLongestInfo = 64 * 1024;
// Room for ".NNNNNNN" in a numbered name, so that numbering never makes a name too long.
constexpr std::size_t kNumberRoom = 8;
// A name taken this many times over is no name to number further.
constexpr unsigned kLastNumber = 10000000;

std::string InfoName(const std::string& name) { return name + kInfoSuffix; }

// The name cut so that its numbered forms and their info files fit in a directory entry: bytes
// come off the end of the part before the first "." (never inside a UTF-8 character), or off
// the end of the whole name when that part is too short.
std::string FittingName(std::string name) {
  const std::size_t longest = NAME_MAX - kInfoSuffixLength - kNumberRoom;
  if (name.size() <= longest) return name;
  const std::size_t dot = name.find('.');
  const std::size_t stem = dot == std::string::npos ? name.size() : dot;
  const std::size_t excess = name.size() - longest;
  std::size_t cutFrom = stem > excess ? stem - excess : 0;
  std::size_t cutTo = stem > excess ? stem : excess;
  if (stem <= excess) {
    // The extension itself is too long: keep the first bytes of the whole name.
    cutFrom = longest;
    cutTo = name.size();
  }
  while (cutFrom > 0 && (static_cast<unsigned char>(name[cutFrom]) & 0xC0) == 0x80) --cutFrom;
  name.erase(cutFrom, cutTo - cutFrom);
  return name.empty() ? std::string("item") : name;
}

// The deletion date an item's info gives, or "" when it gives none VOK can read.
std::string DeletionDateOf(const TrashDirectory& trash, const std::string& name) {
  std::string text;
  TrashInfoFields fields;
  if (ReadSmallFileAt(trash.Info(), InfoName(name), kLongestInfo, &text) != SmallFileRead::Read) return std::string();
  ParseTrashInfo(text, &fields);
  return DeletionSeconds(fields.deletionDate) >= 0 ? fields.deletionDate : std::string();
}

}  // namespace

std::string PathForInfo(const TrashDirectory& trash, const std::string& originalPath) {
  const std::string& top = trash.Top();
  if (!trash.IsHome() && originalPath.size() > top.size() && originalPath.compare(0, top.size(), top) == 0) {
    return originalPath.substr(top.size());
  }
  return originalPath;
}

std::string NumberedTrashName(const std::string& name, unsigned n) {
  const std::string number = "." + std::to_string(n);
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

bool TrashClaim::Claim(const std::string& originalPath, std::int64_t deletedAt) {
  Release();
  base_ = FittingName(SplitAtLastSlash(WithoutTrailingSlashes(originalPath)).name);
  text_ = TrashInfoText(PathForInfo(*trash_, originalPath), deletedAt);
  return ClaimFrom(1);
}

bool TrashClaim::ClaimAnother() {
  if (!active_) return false;
  // The next name first, then this one let go: the item always has a claimed name to go to.
  const std::string old = name_;
  const EntryFacts oldInfo = info_;
  active_ = false;
  if (!ClaimFrom(number_ + 1)) {
    name_ = old;
    info_ = oldInfo;
    active_ = true;
    return false;
  }
  if (SameUnchangedInode(EntryFactsAt(trash_->Info(), InfoName(old)), oldInfo)) RemoveFileAt(trash_->Info(), InfoName(old));
  return true;
}

bool TrashClaim::ClaimFrom(unsigned first) {
  for (unsigned n = first; n < kLastNumber; ++n) {
    const std::string candidate = n == 1 ? base_ : NumberedTrashName(base_, n);
    // Taken in files/ (asked of the file system, which compares names as it does): an item
    // with no info, or one whose info another program removed before the item.
    const EntryFacts item = EntryFactsAt(trash_->Files(), candidate);
    if (item.kind != EntryKind::None || item.unknown) continue;
    if (!WriteNewFileAt(trash_->Info(), InfoName(candidate), text_, &info_)) {
      if (errno == EEXIST) continue;
      return false;
    }
    // An item that arrived in files/ meanwhile without claiming the name keeps it.
    if (EntryFactsAt(trash_->Files(), candidate).kind != EntryKind::None) {
      RemoveFileAt(trash_->Info(), InfoName(candidate));
      continue;
    }
    name_ = candidate;
    number_ = n;
    active_ = true;
    return true;
  }
  errno = EEXIST;
  return false;
}

void TrashClaim::Release() {
  if (!active_) return;
  active_ = false;
  const std::string info = InfoName(name_);
  if (SameUnchangedInode(EntryFactsAt(trash_->Info(), info), info_)) {
    RemoveFileAt(trash_->Info(), info);
    FlushDirectory(trash_->Info());
  }
}

InfoChange RewriteTrashPath(const TrashDirectory& trash, const std::string& name, const std::string& newPath) {
  if (EntryFactsAt(trash.Files(), name).kind == EntryKind::None) return InfoChange::ItemGone;
  std::string date = DeletionDateOf(trash, name);
  if (date.empty()) date = TrashDeletionDate(std::time(nullptr));
  const std::string temporary = UnguessableName("info");
  if (!WriteNewFileAt(trash.Info(), temporary, TrashInfoText(PathForInfo(trash, newPath), date))) return InfoChange::Failed;
  if (::renameat(trash.Info(), temporary.c_str(), trash.Info(), InfoName(name).c_str()) != 0) {
    ::unlinkat(trash.Info(), temporary.c_str(), 0);
    return InfoChange::Failed;
  }
  FlushDirectory(trash.Info());
  return InfoChange::Done;
}

InfoChange GiveOrphanInfo(const TrashDirectory& trash, const std::string& name, const std::string& newPath,
                          std::int64_t deletedAt) {
  if (EntryFactsAt(trash.Files(), name).kind == EntryKind::None) return InfoChange::ItemGone;
  if (WriteNewFileAt(trash.Info(), InfoName(name), TrashInfoText(PathForInfo(trash, newPath), deletedAt))) {
    return InfoChange::Done;
  }
  return errno == EEXIST ? InfoChange::InfoTaken : InfoChange::Failed;
}

int ForgetTrashItems(const TrashDirectory& trash, const std::vector<std::string>& names) {
  int removed = 0;
  std::vector<std::string> gone;
  for (const std::string& name : names) {
    const EntryFacts item = EntryFactsAt(trash.Files(), name);
    if (item.kind != EntryKind::None || item.unknown) continue;
    gone.push_back(name);
    if (RemoveFileAt(trash.Info(), InfoName(name))) ++removed;
  }
  if (removed > 0) FlushDirectory(trash.Info());
  ChangeDirectorySizes(trash, {}, gone);
  return removed;
}
