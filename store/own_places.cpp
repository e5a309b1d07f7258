// SPDX-License-Identifier: GPL-3.0-or-later
// The places VOK never takes as the recover directory, and the files it never drops.
#include "store/own_places.h"

#include <cstdlib>
#include <vector>

#include "mover/file_tree.h"
#include "platform/files.h"
#include "platform/host_link.h"
#include "platform/paths.h"
#include "platform/run_state.h"
#include "profile/profile.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "trash/trash_directories.h"
#include "trash/trash_info.h"
#include "resources/names.h"
#include "resources/texts.h"

namespace {

// A place and every directory above it, as they are on disk: links on the way resolved first,
// so that the directories above are those the place really lies in.
std::vector<EntryFacts> PlaceAndAbove(const std::string& place) {
  std::vector<EntryFacts> places;
  std::string path = RealPath(place);
  if (path.empty()) path = place;
  while (!path.empty() && path.front() == '/') {
    places.push_back(FollowedPathFacts(path));
    if (path == "/") break;
    const std::size_t slash = path.rfind('/');
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  return places;
}

// A directory and every directory above it, each parent found through its ".." entry, which
// leads to where the directory really lies: no link on the way needs reading. Where a step
// cannot be looked at (a directory that may not be searched), the paths as written serve.
std::vector<EntryFacts> DirectoryAndAbove(const std::string& directory) {
  std::vector<EntryFacts> places;
  std::string path = directory;
  EntryFacts facts = FollowedPathFacts(path);
  while (facts.kind == EntryKind::Directory) {
    places.push_back(facts);
    path += "/..";
    const EntryFacts parent = FollowedPathFacts(path);
    if (SameInode(parent, facts)) return places;  // the root is its own parent
    facts = parent;
  }
  return PlaceAndAbove(directory);
}

// Looked up again only for another home: a run asks about its recover directory more than once.
const std::vector<EntryFacts>& HomeAndAbove() {
  static std::string& home = *new std::string;
  static std::vector<EntryFacts>& places = *new std::vector<EntryFacts>;
  if (const std::string now = HomeDirectory(); now != home || places.empty()) {
    home = now;
    places = DirectoryAndAbove(home);
  }
  return places;
}

bool IsAnyOf(const EntryFacts& facts, const std::vector<EntryFacts>& places) {
  for (const EntryFacts& place : places) {
    if (SameInode(facts, place)) return true;
  }
  return false;
}

bool AllThere(const std::vector<EntryFacts>& places) {
  for (const EntryFacts& place : places) {
    if (place.kind == EntryKind::None) return false;
  }
  return true;
}

// Looked up once for a drop run, as soon as all of them are there: a drop asks about each name.
// One still missing (a first run's VOK.INI, its lock) is looked for again, so that it counts as
// VOK's own from the moment it is made.
template <typename LookUp>
const std::vector<EntryFacts>& KeptOnceThere(std::vector<EntryFacts>& kept, bool& complete, LookUp lookUp) {
  if (!complete) {
    kept = lookUp();
    complete = AllThere(kept);
  }
  return kept;
}

std::vector<EntryFacts> LookUpOwnFiles() {
  const std::string profile = GetWindowsDirectory() + kProfileFile;
  return {PathFacts(profile), FollowedPathFacts(profile), FollowedPathFacts(profile + ".lock")};
}

const std::vector<EntryFacts>& OwnFiles() {
  static std::vector<EntryFacts>& files = *new std::vector<EntryFacts>;
  static bool complete = false;
  return KeptOnceThere(files, complete, LookUpOwnFiles);
}

std::vector<EntryFacts> LookUpOwnDirectories() {
  return {FollowedPathFacts(GetWindowsDirectory()), FollowedPathFacts(RuntimeDirectory())};
}

const std::vector<EntryFacts>& OwnDirectories() {
  static std::vector<EntryFacts>& directories = *new std::vector<EntryFacts>;
  static bool complete = false;
  return KeptOnceThere(directories, complete, LookUpOwnDirectories);
}

// Every directory on the place's path as written, and what each leads to: a folder that holds
// a link on the way holds the place too, as far as a move of it is concerned.
std::vector<EntryFacts> WrittenPathAndAbove(const std::string& place) {
  std::vector<EntryFacts> places;
  for (std::size_t end = place.size(); end != std::string::npos && end > 0; end = place.rfind('/', end - 1)) {
    const std::string prefix = place.substr(0, end);
    places.push_back(PathFacts(prefix));
    places.push_back(FollowedPathFacts(prefix));
  }
  return places;
}

// The folder is one of the places, or lies above one, as the path is written or as it leads.
bool HoldsAny(const EntryFacts& folder, const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    if (place.empty()) continue;
    if (IsAnyOf(folder, PlaceAndAbove(place)) || IsAnyOf(folder, WrittenPathAndAbove(place))) return true;
  }
  return false;
}

// The walks above a directory, for one that is there and no link.
std::string WhyNotThisDirectory(const std::string& directory, const EntryFacts& itself, const EntryFacts& followed) {
  const std::string shown = QuoteForTerminal(directory);
  const TrashPlace trash = TrashPlaceOf(directory);
  if (IsAnyOf(followed, HomeAndAbove())) return FormatText(Translate(kFmtHoldsHome), shown.c_str());
  // Looked up afresh: the window lives long, and a directory that was VOK's own may be
  // another by now, its inode number given to a new one.
  const std::vector<EntryFacts> own = LookUpOwnDirectories();
  if (IsAnyOf(followed, own)) return FormatText(Translate(kFmtVoksOwnDirectory), shown.c_str());
  // Nor inside them: the bar's sockets, the locks, VOK.INI would be listed and emptied.
  for (const EntryFacts& above : DirectoryAndAbove(directory)) {
    if (IsAnyOf(above, own)) return FormatText(Translate(kFmtInVoksOwnDirectory), shown.c_str());
  }
  if (const char* session = std::getenv("XDG_RUNTIME_DIR"); session != nullptr && session[0] == '/' &&
                                                             SameInode(followed, FollowedPathFacts(session))) {
    return FormatText(Translate(kFmtSessionRuntimeDirectory), shown.c_str());
  }
  if (itself.kind != EntryKind::Directory) return std::string();  // not a directory: missing, in effect
  if (!itself.ownedByUser) return FormatText(Translate(kFmtNotYours), shown.c_str());
  if (itself.othersMayWrite) return FormatText(Translate(kFmtOthersMayWrite), shown.c_str());
  // What is dropped must stay as private as it was. A trash's files/ that others may only read
  // is closed to them when it is opened (trash-put makes such folders 0755 at times).
  if ((itself.mode & 077) != 0 && !trash.isTrash) {
    return FormatText(Translate(kFmtOthersMayLook), shown.c_str(), shown.c_str());
  }
  // Whoever else may rename or replace a directory above it could swap another directory of
  // the user's in below it.
  if (const std::string above = DirectoryOthersMayChangeAbove(directory); !above.empty()) {
    return FormatText(Translate(kFmtOthersMayChangeAbove), shown.c_str(), QuoteForTerminal(above).c_str());
  }
  return WhyNotTrashFiles(directory);
}

}  // namespace

std::string WhyNotTrashFiles(const std::string& directory) {
  const TrashPlace place = TrashPlaceOf(directory);
  if (!place.isTrash) return std::string();
  // The trash directory and its info/ get the checks files/ gets: a trash someone else made
  // would show them every name dropped, and let them give an item its place.
  TrashCheck check = TrashCheck::Usable;
  std::string where;
  const TrashDirectory trash = OpenTrashDirectoryAt(place.trashDirectory, place.topDirectory,
                                                    place.topDirectory.empty(), MakeMissing::Yes, &check, &where);
  if (trash.IsOpen()) return std::string();
  return FormatText(Translate(kFmtTrashNotUsable), QuoteForTerminal(directory).c_str(),
                    QuoteForTerminal(where).c_str(), Translate(TrashCheckReason(check)));
}

const char* TrashCheckReason(TrashCheck check) {
  switch (check) {
    case TrashCheck::Usable: break;
    case TrashCheck::Missing: return kWordTrashMissing;
    case TrashCheck::Link: return kWordTrashLink;
    case TrashCheck::NotDirectory: return kWordTrashNotDirectory;
    case TrashCheck::NotUsers: return kWordTrashNotYours;
    case TrashCheck::OpenToOthers: return kWordTrashOpenToOthers;
    case TrashCheck::NotSticky: return kWordTrashNotSticky;
    case TrashCheck::CannotOpen: return kWordTrashCannotOpen;
  }
  return kWordTrashCannotOpen;
}

namespace {

// A run without a window asks about its recover directory as it starts and again as each of its
// commands opens it, a moment later: the walks up the directories above it are made once. The
// answer stands while the directory judged is the very one there (the same inode, unchanged);
// a window, which lives long, judges anew each time.
struct Judged {
  bool valid = false;
  std::string directory;
  std::string places;  // the home, configuration and runtime directories it was judged against
  EntryFacts facts;
  std::string why;
};

// The directory judged, unchanged: its owner and mode compared too, should its change time not
// have moved within one tick of the clock.
bool SameAsJudged(const EntryFacts& judged, const EntryFacts& now) {
  return SameUnchangedInode(judged, now) && judged.mode == now.mode && judged.ownedByUser == now.ownedByUser &&
         judged.ownedByRoot == now.ownedByRoot;
}

std::string PlacesJudgedAgainst() {
  const char* session = std::getenv("XDG_RUNTIME_DIR");
  return HomeDirectory() + '\0' + GetWindowsDirectory() + '\0' + RuntimeDirectory() + '\0' + (session ? session : "");
}

}  // namespace

std::string WhyNotRecoverDirectory(const std::string& directory) {
  const std::string shown = QuoteForTerminal(directory);
  if (directory.empty() || directory.front() != '/') return FormatText(Translate(kFmtNotAFullPath), shown.c_str());
  const EntryFacts itself = PathFacts(directory.size() > 1 ? directory.substr(0, directory.find_last_not_of('/') + 1)
                                                           : directory);
  if (itself.kind == EntryKind::None) return std::string();  // missing: the callers say so
  if (itself.kind == EntryKind::Link) return FormatText(Translate(kFmtIsALink), shown.c_str());
  // The Trash specification asks that a trash directory that is a link be refused.
  if (TrashPlaceOf(directory).isLink) return FormatText(Translate(kFmtTrashIsALink), shown.c_str());
  const EntryFacts followed = FollowedPathFacts(directory);
  static Judged& judged = *new Judged;
  const bool keep = Run.mainWindow == nullptr;
  std::string places = PlacesJudgedAgainst();
  // Asked as it is spelled: the answer names it so.
  if (keep && judged.valid && judged.directory == directory && judged.places == places && SameAsJudged(judged.facts, followed)) {
    return judged.why;
  }
  std::string why = WhyNotThisDirectory(directory, itself, followed);
  judged = Judged{keep, directory, std::move(places), followed, why};
  return why;
}

std::string WhyNotAFolderToDrop(const std::string& absoluteName, const EntryFacts& folder,
                                const std::string& recoverDirectory) {
  const std::string shown = QuoteForTerminal(absoluteName);
  if (IsAnyOf(folder, HomeAndAbove())) return FormatText(Translate(kFmtFolderHoldsHome), shown.c_str());
  if (HoldsAny(folder, {recoverDirectory})) {
    return FormatText(Translate(kFmtFolderHoldsRecoverDirectory), shown.c_str());
  }
  const std::string configuration = GetWindowsDirectory();
  if (HoldsAny(folder, {configuration, RuntimeDirectory(), configuration + kProfileFile})) {
    return FormatText(Translate(kFmtFolderHoldsVoksOwn), shown.c_str());
  }
  if (HoldsMountPoint(absoluteName)) return FormatText(Translate(kFmtFolderHoldsMount), shown.c_str());
  return std::string();
}

bool IsVoksOwnFile(const EntryFacts& itself, const EntryFacts& directory) {
  if (itself.kind == EntryKind::None) return false;
  // VOK.INI is rewritten as a new file, and a directory may be removed and made again: the
  // inode kept of an earlier one may have been given to a file of the user's since, so a match
  // is looked at again.
  return (IsAnyOf(itself, OwnFiles()) && IsAnyOf(itself, LookUpOwnFiles())) ||
         (IsAnyOf(directory, OwnDirectories()) && IsAnyOf(directory, LookUpOwnDirectories()));
}
