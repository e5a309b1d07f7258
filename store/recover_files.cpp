// SPDX-License-Identifier: GPL-3.0-or-later
// Recover and Empty as the store carries them out.
#include "store/recover_files.h"

#include <algorithm>

#include "mover/file_transfer.h"
#include "mover/file_tree.h"
#include "mover/tree_transfer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/recover_index.h"
#include "store/replace_question.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "store/trash_store.h"

namespace {

FileFacts FactsShown(const EntryFacts& facts) { return {facts.modifiedSeconds, static_cast<long>(facts.size)}; }

// Yes unless the user says No. Asked whenever something other than a directory lies at the
// original place, a link or a file that cannot be read included; a directory there makes the
// move refuse by itself. The recoverable copy is described as it lies, a link by the link.
enum class Replace { Yes, No, CannotTell };

Replace MayReplaceOriginal(const FilePlace& copy, const FilePlace& original) {
  if (Settings.WarnRecover == 0) return Replace::Yes;
  const EntryFacts there = EntryFactsAt(original.directory, original.name);
  // What cannot be looked at might be anything: it is never taken for "nothing there".
  if (there.unknown) return Replace::CannotTell;
  if (there.kind == EntryKind::None || there.kind == EntryKind::Directory) return Replace::Yes;
  const EntryFacts recoverable = EntryFactsAt(copy.directory, copy.name);
  const std::string question =
      RecoverQuestion(QuoteForTerminal(original.name), FactsShown(there), FactsShown(recoverable));
  return MayReplace(question) ? Replace::Yes : Replace::No;
}

// The user's directories a command moves files back into, each opened once.
struct OpenedDirectory {
  std::string path;
  DirHandle handle = kNoDirectory;
  ~OpenedDirectory() { CloseDirectory(handle); }
  DirHandle Open(const std::string& directory) {
    if (directory != path) {
      CloseDirectory(handle);
      path = directory;
      handle = OpenDirectory(directory);
      const EntryFacts facts = DirectoryFacts(handle);
      othersOwn_ = handle != kNoDirectory && !facts.ownedByUser && !facts.ownedByRoot;
    }
    return handle;
  }
  // The directory, as opened, belongs to someone other than root and the user: one made anew
  // by another user where the user's own was (cleaned away at boot, say) would let them read
  // whatever goes back there.
  bool OthersOwn(const std::string& directory) {
    Open(directory);
    return othersOwn_;
  }
  // A full path without "." or ".." segments: the only places files go back to. Worked out
  // once while names from one directory follow.
  bool FullPath(const std::string& directory) {
    if (directory != checked_) {
      checked_ = directory;
      full_ = !directory.empty() && directory.front() == '/' && !HasDotSegments(directory);
    }
    return full_;
  }

 private:
  std::string checked_;
  bool full_ = false;
  bool othersOwn_ = false;
};

// The entry is read again just before the move: a drop since the list was made may have put
// another file under this name, from another place, or a folder in a file's place.
bool StillAsListed(StoreCommand& command, const std::string& text, const DisplayParts& parts) {
  const RecoverDirectory& recover = command.Directory();
  const EntryFacts facts = EntryFactsAt(recover.Handle(), parts.name);
  const RecoverableItem item = RecoverableItemFrom(recover, parts.name, facts);
  return !item.name.empty() && item.folder == parts.folder &&
         MakeDisplayText(LookupOriginal(recover, parts.name), parts.name, parts.folder) == text &&
         command.StillTheListedFile(parts.name, facts);
}

struct ListedFile {
  StoreCommand& command;
  const std::string& text;
  const DisplayParts& parts;
  RecoverOutcome& outcome;
  ProfileLock::Moment checked;  // when it was last found as listed
};

// Checked before the question and once more as the file is put back, under VOK.INI's lock;
// while that lock has been held since the last check, nothing of VOK's can have changed.
bool StillWanted(void* context) {
  auto* listed = static_cast<ListedFile*>(context);
  ProfileLock& lock = listed->command.Lock();
  if (lock.HeldSince(listed->checked)) return true;
  if (listed->command.ListedUnchanged(listed->text) || StillAsListed(listed->command, listed->text, listed->parts)) {
    listed->checked = lock.Now();
    return true;
  }
  listed->outcome.listChanged = true;
  listed->outcome.changed.push_back(listed->text);
  return false;
}

// A folder goes back only to a free place: nothing that lies there is ever replaced.
int RecoverFolder(const FilePlace& copy, const FilePlace& original, ListedFile& listed) {
  const EntryFacts there = EntryFactsAt(original.directory, original.name);
  if (LeadToSameData(copy, original, there)) {
    ShowExclamationFormatted(kFmtFolderOntoItself, copy.path);
    return 1;
  }
  if (original.directory != kNoDirectory && (there.kind != EntryKind::None || there.unknown)) {
    ShowExclamationFormatted(kFmtFolderPlaceTaken, original.path);
    return 1;
  }
  TreeMove move(copy, original);
  const PlacingSteps steps{&listed.command.Lock(), StillWanted, nullptr, nullptr, &listed};
  if (move.Place(AtDestination::Refuse, steps) != 0) return 1;
  // A recoverable copy that could be removed only in part comes back whole and stays recoverable.
  return move.Finish(steps) ? 0 : 1;
}

// 0 when it went back, 1 when it failed, -1 when the user said No.
int RecoverFile(const FilePlace& copy, const FilePlace& original, ListedFile& listed) {
  const Replace replace = MayReplaceOriginal(copy, original);
  if (replace == Replace::No) return -1;
  if (replace == Replace::CannotTell) {
    ShowExclamationFormatted(kFmtCannotOpen, original.path);
    return 1;
  }
  MoveOptions ordered;
  ordered.lock = &listed.command.Lock();
  ordered.stillWanted = StillWanted;
  ordered.context = &listed;
  return MoveFileTo(copy, original, ordered) != 0 ? 1 : 0;
}

// Each text once, and by its bytes, so that a folder ("/a/D/") comes before what lies in it
// ("/a/D/x"): the result does not depend on the order the texts were given in.
std::vector<std::string> EachOnceParentsFirst(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// The directory is the recover directory, or lies in it, as the path is written or as it leads.
bool InRecoverDirectory(const RecoverDirectory& recover, const std::string& directory) {
  const EntryFacts itself = DirectoryFacts(recover.Handle());
  for (std::string place = WithoutTrailingSlashes(directory); place.size() > 1;
       place = WithoutTrailingSlashes(SplitAtLastSlash(place).directory)) {
    if (SameInode(FollowedPathFacts(place), itself) || SameInode(PathFacts(place), itself)) return true;
  }
  return false;
}

}  // namespace

// One message for all the files that were no longer as listed: a list refreshed by others'
// work may hold many of them, and a box for each would come before the refresh that shows why.
void ShowChangedSinceListed(const std::vector<std::string>& changed) {
  if (changed.size() == 1) return ShowExclamationFormatted(kFmtChangedSinceListed, changed.front());
  if (changed.size() > 1) ShowExclamation(TranslateCount(kFmtManyChangedSinceListed, static_cast<long>(changed.size())));
}

void ShowHowManyStayed(int stayed, bool foldersAmongThem) {
  if (stayed > 0) ShowExclamation(TranslateCount(foldersAmongThem ? kFmtItemsStayed : kFmtFilesStayed, stayed));
}

RecoverOutcome RecoverFiles(StoreCommand& command, const std::vector<std::string>& given) {
  const std::vector<std::string> displayTexts = EachOnceParentsFirst(given);
  if (command.Directory().IsTrash()) return RecoverTrashItems(command, displayTexts);
  const RecoverDirectory& recover = command.Directory();
  ProfileLock& lock = command.Lock();
  RecoverOutcome outcome;
  // A recover directory that cannot be opened now (gone, or made a link or shared since the
  // list was made) holds nothing this command may move.
  if (recover.Handle() == kNoDirectory && !displayTexts.empty()) {
    CtlMessageBox(Run.mainWindow, Translate(kMsgDirectoryVanished), Translate(kCaptionVok), MB_ICONINFORMATION | MB_OK);
    outcome.failed = static_cast<int>(displayTexts.size());
    return outcome;
  }
  OpenedDirectory target;
  std::vector<std::string> recovered;
  std::vector<ProfileLock::Moment> movedAt;  // the moment of the lock each went back at
  BeginProgress(ProgressWork::Recovering, ProgressUnit::Files, displayTexts.size(), Run.mainWindow);
  for (std::size_t done = 0; done < displayTexts.size(); ++done) {
    const std::string& text = displayTexts[done];
    // After a Cancel the files not yet reached stay recoverable.
    if (!ReportProgress(text, done)) break;
    // The files go back under one turn of VOK.INI's lock for a stretch of them.
    lock.Keep();
    const DisplayParts parts = SplitDisplayText(text);
    if (!target.FullPath(parts.directory)) {
      ShowExclamationFormatted(kFmtNoPlaceToRecover, text);
      ++outcome.failed;
      continue;
    }
    ListedFile listed{command, text, parts, outcome, {}};
    if (!StillWanted(&listed)) {
      ++outcome.failed;
      continue;
    }
    const FilePlace copy{recover.Handle(), parts.name, Settings.VOKDirectory + parts.name};
    if (target.OthersOwn(parts.directory)) {
      ShowExclamationFormatted(kFmtPlaceOfAnotherUser, text);
      ++outcome.failed;
      continue;
    }
    const FilePlace original{target.Open(parts.directory), parts.name, parts.directory + parts.name};
    const int moved = parts.folder ? RecoverFolder(copy, original, listed) : RecoverFile(copy, original, listed);
    if (moved == 0) {
      recovered.push_back(parts.name);
      movedAt.push_back(lock.Now());
    }
    if (moved > 0) ++outcome.failed;
  }
  EndProgress();
  // What went back in the turn still under way cannot have been put back by another run.
  std::vector<std::string> toLookAt, goneUnderHold;
  for (std::size_t i = 0; i < recovered.size(); ++i) {
    (lock.HeldSince(movedAt[i]) ? goneUnderHold : toLookAt).push_back(std::move(recovered[i]));
  }
  ForgetRecovered(recover, toLookAt, goneUnderHold);
  // The last stretch ends with the command's work.
  lock.LetGo();
  ShowChangedSinceListed(outcome.changed);
  return outcome;
}

NewPlace GiveNewPlace(StoreCommand& command, const std::vector<std::string>& displayTexts, const std::string& directory) {
  const RecoverDirectory& recover = command.Directory();
  NewPlace place;
  if (recover.Handle() == kNoDirectory || InRecoverDirectory(recover, directory)) {
    ShowExclamationFormatted(kFmtPlaceInRecoverDirectory, directory);
    place.refused = true;
    return place;
  }
  if (recover.IsTrash()) {
    place.texts = PlaceTrashItems(command, displayTexts, WithTrailingSlash(directory));
    return place;
  }
  // Looked at and recorded in one turn of the lock: nothing can take a listed name between.
  ProfileLock& lock = command.Lock();
  const bool took = !lock.Held() && lock.Take();
  RecoverOutcome outcome;
  std::vector<std::string> names;
  for (const std::string& text : EachOnceParentsFirst(displayTexts)) {
    const DisplayParts parts = SplitDisplayText(text);
    if (command.ListedUnchanged(text) || StillAsListed(command, text, parts)) {
      names.push_back(parts.name);
    } else {
      outcome.changed.push_back(text);
    }
  }
  RecordOriginals(names, WithTrailingSlash(directory));
  place.texts = DisplayTextsOf(recover, names);
  if (took) lock.LetGo();
  ShowChangedSinceListed(outcome.changed);
  return place;
}

namespace {

// Items deleted one by one, what stayed counted, and at the end the entries of what went
// removed in one rewrite. VOK.INI's lock is held in stretches (a run waiting for it gets its
// turn every 20 ms): within a turn no file can take a name between its check and its delete,
// and after each turn every item is checked again before it goes. What went in the turn still
// under way at the end is gone for sure; anything else is looked for again.
class Emptying {
 public:
  explicit Emptying(StoreCommand& command) : command_(command), lock_(command.Lock()) {}
  void Begin(std::size_t count) { BeginProgress(ProgressWork::Emptying, ProgressUnit::Files, count, Run.mainWindow); }
  // One step of the stretch, before an item is checked.
  void Step() { lock_.Keep(); }
  void Remove(const RecoverableItem& item) {
    const RecoverDirectory& recover = command_.Directory();
    if (item.folder ? RemoveTreeAt(recover.Handle(), item.name) : RemoveFileAt(recover.Handle(), item.name)) {
      removed_.push_back(item.name);
      removedAt_.push_back(lock_.Now());
      return;
    }
    // Gone by other hands meanwhile: nothing stayed.
    if (EntryFactsAt(recover.Handle(), item.name).kind == EntryKind::None) return;
    ++stayed_;
    foldersStayed_ = foldersStayed_ || item.folder;
  }
  // Returns how many stayed.
  int Finish() {
    EndProgress();
    std::vector<std::string> goneUnderHold;
    for (std::size_t i = 0; i < removed_.size(); ++i) {
      if (lock_.HeldSince(removedAt_[i])) goneUnderHold.push_back(std::move(removed_[i]));
    }
    PurgeIndex(command_.Directory(), goneUnderHold);
    lock_.LetGo();
    ShowHowManyStayed(stayed_, foldersStayed_);
    return stayed_;
  }

 private:
  StoreCommand& command_;
  ProfileLock& lock_;
  std::vector<std::string> removed_;
  std::vector<ProfileLock::Moment> removedAt_;
  int stayed_ = 0;
  bool foldersStayed_ = false;
};

}  // namespace

int EmptyListedFiles(StoreCommand& command, const std::vector<std::string>& displayTexts) {
  if (command.Directory().IsTrash()) return EmptyListedTrashItems(command, displayTexts);
  std::vector<DisplayParts> listed;
  listed.reserve(displayTexts.size());
  for (const std::string& text : displayTexts) listed.push_back(SplitDisplayText(text));
  Emptying emptying(command);
  emptying.Begin(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const DisplayParts& parts = listed[i];
    if (!ReportProgress(displayTexts[i], i)) break;  // after a Cancel the rest stays recoverable
    emptying.Step();
    // An item that is not the one listed arrived later: it was never shown, so it stays. Each
    // is looked at alone, in its own entry: the whole index made afresh after every turn the
    // lock gave to others would cost a hundred thousand items a hundred thousand times.
    if (!command.ListedUnchanged(displayTexts[i]) && !StillAsListed(command, displayTexts[i], parts)) continue;
    emptying.Remove({parts.name, parts.folder});
  }
  return emptying.Finish();
}

int EmptyAllRecoverable(StoreCommand& command) {
  if (command.Directory().IsTrash()) return EmptyAllTrashItems(command);
  // Listed under the lock, and emptied in stretches of it: an item that took a listed name
  // while another run had its turn is never deleted unlooked-at.
  command.Lock().Take();
  return EmptyListedFiles(command, ListRecoverable(command));
}
