// SPDX-License-Identifier: GPL-3.0-or-later
// The list, Recover, Set Dir, Empty and the count when the recover directory is a trash.
#include "store/trash_store.h"

#include <ctime>
#include <iterator>
#include <map>
#include <unordered_map>

#include "mover/file_tree.h"
#include "mover/partial_files.h"
#include "mover/tree_transfer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/listing.h"
#include "store/recover_directory.h"
#include "store/store_command.h"
#include "trash/entry_reader.h"
#include "trash/trash_claim.h"
#include "trash/trash_info.h"
#include "trash/trash_listing.h"

namespace {

using Shown = Listing::TrashItemShown;

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string KeptAt(const Shown& item) { return item.trash + "files/" + item.name; }

// A deletion date as the list shows it: "2024-05-01 10:00:00".
std::string ShownDate(const std::string& date) {
  if (DeletionSeconds(date) < 0) return Translate(kWordUnknownDate);
  std::string shown = date;
  if (const std::size_t t = shown.find('T'); t != std::string::npos) shown[t] = ' ';
  return shown;
}

// How much an item's text says: its place; with its date; with its name in files/; with the
// whole path it is kept at (which only it can have).
enum class Detail { Place, Date, KeptAs, KeptAt };
constexpr Detail kDetails[] = {Detail::Place, Detail::Date, Detail::KeptAs, Detail::KeptAt};

std::string TextOf(const Shown& item, Detail detail) {
  const std::string kept = detail == Detail::KeptAt ? KeptAt(item) : item.name;
  if (item.originalPath.empty()) {
    const std::string name = item.folder ? item.name + "/" : item.name;
    if (detail == Detail::Place || detail == Detail::Date) return FormatText(Translate(kFmtTrashOrphan), name.c_str());
    return FormatText(Translate(kFmtTrashOrphanKeptAs), name.c_str(), kept.c_str());
  }
  const std::string place = item.folder ? item.originalPath + "/" : item.originalPath;
  if (detail == Detail::Place) return place;
  const std::string date = ShownDate(item.deletionDate);
  if (detail == Detail::Date) return FormatText(Translate(kFmtTrashDeletedAt), place.c_str(), date.c_str());
  return FormatText(Translate(kFmtTrashDeletedKeptAs), place.c_str(), date.c_str(), kept.c_str());
}

// Each item gets the shortest text no other item has: its place, else its date too, else its
// name in files/, else where it is kept.
void GiveTexts(std::vector<Shown>* items) {
  std::vector<std::size_t> detail(items->size(), 0);
  for (std::size_t level = 0; level < std::size(kDetails); ++level) {
    std::unordered_map<std::string, int> uses;
    for (std::size_t i = 0; i < items->size(); ++i) {
      Shown& item = (*items)[i];
      if (detail[i] == level) item.text = TextOf(item, kDetails[level]);
      ++uses[item.text];
    }
    bool shared = false;
    for (std::size_t i = 0; i < items->size() && level + 1 < std::size(kDetails); ++i) {
      if (detail[i] == level && uses[(*items)[i].text] > 1) {
        detail[i] = level + 1;
        shared = true;
      }
    }
    if (!shared) break;
  }
}

// The items of one trash, VOK's own unfinished copies (known by its journal) set aside.
std::vector<TrashItem> ItemsOf(const TrashDirectory& trash) {
  std::vector<TrashItem> items = ListTrash(trash);
  const std::string prefix = ".vok-";
  bool anyHidden = false;
  for (const TrashItem& item : items) anyHidden = anyHidden || item.name.compare(0, prefix.size(), prefix) == 0;
  if (!anyHidden) return items;
  std::vector<DirectoryEntry> entries;
  for (const TrashItem& item : items) entries.push_back({item.name, item.kind == TrashItemKind::Folder});
  SetAsidePartialFiles(trash.Files(), &entries);
  std::vector<TrashItem> kept;
  std::size_t at = 0;
  for (TrashItem& item : items) {
    if (at < entries.size() && entries[at].name == item.name) {
      kept.push_back(std::move(item));
      ++at;
    }
  }
  return kept;
}

TrashDirectory* TrashAt(const RecoverDirectory& recover, const std::string& path) {
  for (TrashDirectory& trash : recover.Trashes().All()) {
    if (trash.Path() == path) return &trash;
  }
  return nullptr;
}

// The item lies as it was listed: under its name, with the same info file giving the same place
// and date (an orphan: the same file, still without one); nothing restored and trashed again
// meanwhile stands in for it.
bool StillAsListed(const TrashDirectory& trash, const Shown& shown) {
  TrashItem now;
  if (!ReadTrashItem(trash, shown.name, &now)) return false;
  if (now.originalPath != shown.originalPath || (!now.originalPath.empty() && now.deletionDate != shown.deletionDate)) {
    return false;
  }
  if ((now.kind == TrashItemKind::Folder) != shown.folder) return false;
  if (shown.originalPath.empty()) return SameInode(EntryFactsAt(trash.Files(), shown.name), shown.facts);
  return SameUnchangedInode(now.info, shown.facts);
}

// The listed item of text in a trash of this command, when it is still as listed; else nullptr
// (the callers say once for all such items that they changed).
const Shown* ListedItem(StoreCommand& command, const std::string& text, TrashDirectory** trash) {
  const Shown* shown = command.Seen().FindTrashItem(text);
  *trash = shown != nullptr ? TrashAt(command.Directory(), shown->trash) : nullptr;
  if (*trash != nullptr && StillAsListed(**trash, *shown)) return shown;
  return nullptr;
}

// One item back at its place, which must be free: nothing lying there is ever replaced.
bool MoveBack(const TrashDirectory& trash, const Shown& shown, const FilePlace& original) {
  if (original.directory == kNoDirectory) {
    ShowExclamationFormatted(kFmtCannotCreate, original.path);
    return false;
  }
  const EntryFacts there = EntryFactsAt(original.directory, original.name);
  if (there.kind != EntryKind::None || there.unknown) {
    ShowExclamationFormatted(kFmtTrashPlaceTaken, original.path);
    return false;
  }
  TreeMove move({trash.Files(), shown.name, KeptAt(shown)}, original);
  if (move.Place(AtDestination::Refuse) != 0) return false;
  move.Finish();
  return true;
}

bool RecoverTrashItem(const TrashDirectory& trash, const Shown& shown) {
  const PathParts parts = SplitAtLastSlash(shown.originalPath);
  const DirHandle directory = OpenDirectory(parts.directory);
  const bool recovered = MoveBack(trash, shown, {directory, parts.name, shown.originalPath});
  CloseDirectory(directory);
  return recovered;
}

// The names that left each trash, by its path.
using GoneByTrash = std::map<std::string, std::vector<std::string>>;

void ForgetGone(const RecoverDirectory& recover, const GoneByTrash& gone) {
  for (const auto& [path, names] : gone) {
    if (TrashDirectory* trash = TrashAt(recover, path)) ForgetTrashItems(*trash, names);
  }
}

// Items deleted one by one and what stayed counted; at the end the infos of what went, and the
// old infos that lost their item, removed in each trash.
class TrashEmptying {
 public:
  explicit TrashEmptying(const RecoverDirectory& recover, std::size_t count) : recover_(recover) {
    BeginProgress(ProgressWork::Emptying, ProgressUnit::Files, count, Run.mainWindow);
  }
  void Remove(const TrashDirectory& trash, const std::string& name, bool folder) {
    if (folder ? RemoveTreeAt(trash.Files(), name) : RemoveFileAt(trash.Files(), name)) {
      gone_[trash.Path()].push_back(name);
      return;
    }
    // Gone by other hands meanwhile: nothing stayed.
    if (EntryFactsAt(trash.Files(), name).kind == EntryKind::None) return;
    ++stayed_;
    foldersStayed_ = foldersStayed_ || folder;
  }
  int Finish() {
    EndProgress();
    ForgetGone(recover_, gone_);
    for (const TrashDirectory& trash : recover_.Trashes().All()) RemoveOldLonelyInfos(trash, Now());
    ShowHowManyStayed(stayed_, foldersStayed_);
    return stayed_;
  }

 private:
  const RecoverDirectory& recover_;
  GoneByTrash gone_;
  int stayed_ = 0;
  bool foldersStayed_ = false;
};

}  // namespace

std::vector<std::string> ListTrashItems(StoreCommand& command) {
  const RecoverDirectory& recover = command.Directory();
  std::vector<Shown> shown;
  for (const TrashDirectory& trash : recover.Trashes().All()) {
    for (TrashItem& item : ItemsOf(trash)) {
      Shown one;
      one.trash = trash.Path();
      // An item is known again by its info file, read already; an orphan by itself.
      one.facts = item.IsOrphan() ? EntryFactsAt(trash.Files(), item.name) : item.info;
      one.name = std::move(item.name);
      one.originalPath = std::move(item.originalPath);
      one.deletionDate = std::move(item.deletionDate);
      one.folder = item.kind == TrashItemKind::Folder;
      shown.push_back(std::move(one));
    }
  }
  GiveTexts(&shown);
  Listing& listing = command.OwnListing();
  listing.Begin(command.Lock().Now(), 0);
  std::vector<std::string> texts;
  texts.reserve(shown.size());
  for (Shown& one : shown) {
    texts.push_back(one.text);
    listing.AddTrashItem(std::move(one));
  }
  return texts;
}

TrashPathMatch MostRecentTrashItemAt(const Listing& listing, const std::string& path) {
  const std::string wanted = WithoutTrailingSlashes(path);
  TrashPathMatch match;
  const Shown* latest = nullptr;
  int sharing = 0;
  for (const Shown& item : listing.TrashItems()) {
    if (item.originalPath.empty() || item.originalPath != wanted) continue;
    if (path.size() > wanted.size() && !item.folder) continue;  // "dir/" names a folder
    ++sharing;
    if (latest == nullptr || DeletionSeconds(item.deletionDate) > DeletionSeconds(latest->deletionDate)) latest = &item;
  }
  if (latest == nullptr) return match;
  match.text = latest->text;
  match.deletionDate = ShownDate(latest->deletionDate);
  match.older = sharing - 1;
  return match;
}

std::string OrphanTextNamed(const Listing& listing, const std::string& name) {
  const std::string wanted = WithoutTrailingSlashes(name);
  for (const Shown& item : listing.TrashItems()) {
    if (item.originalPath.empty() && item.name == wanted && (wanted.size() == name.size() || item.folder)) return item.text;
  }
  return std::string();
}

int CountTrashItems(const RecoverDirectory& recover) {
  int count = 0;
  for (const TrashDirectory& trash : recover.Trashes().All()) {
    ForEachEntryAt(trash.Files(), [&count](const char*, unsigned char) { ++count; });
  }
  return count;
}

RecoverableSpace MeasureTrashItems(const RecoverDirectory& recover) {
  RecoverableSpace space;
  for (const TrashDirectory& trash : recover.Trashes().All()) {
    ForEachEntryAt(trash.Files(), [&](const char* name, unsigned char) {
      ++space.items;
      space.bytes += SpaceTakenAt(trash.Files(), name);
    });
  }
  return space;
}

RecoverOutcome RecoverTrashItems(StoreCommand& command, const std::vector<std::string>& displayTexts) {
  const RecoverDirectory& recover = command.Directory();
  RecoverOutcome outcome;
  GoneByTrash recovered;
  BeginProgress(ProgressWork::Recovering, ProgressUnit::Files, displayTexts.size(), Run.mainWindow);
  for (std::size_t done = 0; done < displayTexts.size(); ++done) {
    const std::string& text = displayTexts[done];
    // After a Cancel the items not yet reached stay in the Trash.
    if (!ReportProgress(text, done)) break;
    const Shown* listed = command.Seen().FindTrashItem(text);
    if (listed != nullptr && listed->originalPath.empty()) {
      ShowExclamationFormatted(kFmtNoPlaceToRecover, text);
      ++outcome.failed;
      continue;
    }
    TrashDirectory* trash = nullptr;
    const Shown* shown = ListedItem(command, text, &trash);
    if (shown == nullptr) {
      outcome.listChanged = true;
      outcome.changed.push_back(text);
      ++outcome.failed;
      continue;
    }
    if (RecoverTrashItem(*trash, *shown)) {
      recovered[trash->Path()].push_back(shown->name);
    } else {
      ++outcome.failed;
    }
  }
  EndProgress();
  ForgetGone(recover, recovered);
  ShowChangedSinceListed(outcome.changed);
  return outcome;
}

std::vector<std::string> PlaceTrashItems(StoreCommand& command, const std::vector<std::string>& displayTexts,
                                         const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> placed;  // each item's trash and name
  std::vector<std::string> changed;
  for (const std::string& text : displayTexts) {
    TrashDirectory* trash = nullptr;
    const Shown* shown = ListedItem(command, text, &trash);
    if (shown == nullptr) {
      changed.push_back(text);
      continue;
    }
    const bool orphan = shown->originalPath.empty();
    const std::string name = orphan ? shown->name : SplitAtLastSlash(shown->originalPath).name;
    const std::string newPath = WithTrailingSlash(directory) + name;
    const InfoChange change = orphan ? GiveOrphanInfo(*trash, shown->name, newPath, Now())
                                     : RewriteTrashPath(*trash, shown->name, newPath);
    if (change != InfoChange::Done) {
      ShowExclamationFormatted(kFmtTrashPlaceNotWritten, text);
      continue;
    }
    placed.emplace_back(shown->trash, shown->name);
  }
  ShowChangedSinceListed(changed);
  ListTrashItems(command);
  std::vector<std::string> texts;
  for (const auto& [trash, name] : placed) {
    for (const Shown& item : command.Seen().TrashItems()) {
      if (item.trash == trash && item.name == name) texts.push_back(item.text);
    }
  }
  return texts;
}

int EmptyListedTrashItems(StoreCommand& command, const std::vector<std::string>& displayTexts) {
  TrashEmptying emptying(command.Directory(), displayTexts.size());
  for (std::size_t i = 0; i < displayTexts.size(); ++i) {
    if (!ReportProgress(displayTexts[i], i)) break;  // after a Cancel the rest stays
    // An item that is not the one listed arrived later: it was never shown, so it stays.
    TrashDirectory* trash = nullptr;
    const Shown* shown = ListedItem(command, displayTexts[i], &trash);
    if (shown != nullptr) emptying.Remove(*trash, shown->name, shown->folder);
  }
  return emptying.Finish();
}

int EmptyAllTrashItems(StoreCommand& command) {
  const RecoverDirectory& recover = command.Directory();
  std::vector<std::pair<const TrashDirectory*, TrashItem>> items;
  for (const TrashDirectory& trash : recover.Trashes().All()) {
    for (TrashItem& item : ItemsOf(trash)) items.emplace_back(&trash, std::move(item));
  }
  TrashEmptying emptying(recover, items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& [trash, item] = items[i];
    if (!ReportProgress(item.name, i)) break;
    emptying.Remove(*trash, item.name, item.kind == TrashItemKind::Folder);
  }
  return emptying.Finish();
}
