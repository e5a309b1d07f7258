// SPDX-License-Identifier: GPL-3.0-or-later
// Recover and Empty as the store carries them out.
#include "store/recover_files.h"

#include <cstdio>
#include <ctime>

#include "mover/file_tree.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "profile/profile.h"
#include "platform/progress.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "trash/desktop_trash.h"
#include "store/display_text.h"
#include "mover/file_transfer.h"
#include "store/recover_directory.h"
#include "store/recover_index.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "mover/tree_transfer.h"

namespace {

void Tell(const char* format, const std::string& path) {
  CtlMessageBox(Run.mainWindow, FormatText(format, QuoteForTerminal(path).c_str()), kCaptionVok,
                MB_ICONEXCLAMATION | MB_OK);
}

FileFacts FactsShown(const EntryFacts& facts) { return {facts.modifiedSeconds, static_cast<long>(facts.size)}; }

// Yes unless the user says No. Asked whenever something other than a directory lies at the
// original place, a link or a file that cannot be read included; a directory there makes the
// move refuse by itself. The recoverable copy is described as it lies, a link by the link.
enum class Replace { Yes, No, CannotTell };

Replace MayReplace(const FilePlace& copy, const FilePlace& original) {
  if (Settings.WarnRecover == 0) return Replace::Yes;
  const EntryFacts there = EntryFactsAt(original.directory, original.name);
  // What cannot be looked at might be anything: it is never taken for "nothing there".
  if (there.unknown) return Replace::CannotTell;
  if (there.kind == EntryKind::None || there.kind == EntryKind::Directory) return Replace::Yes;
  const EntryFacts recoverable = EntryFactsAt(copy.directory, copy.name);
  const std::string question =
      RecoverQuestion(QuoteForTerminal(original.name), FactsShown(there), FactsShown(recoverable));
  return CtlMessageBox(Run.mainWindow, question, kCaptionFileExists, MB_YESNO | MB_ICONQUESTION) != IDNO ? Replace::Yes
                                                                                                     : Replace::No;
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
    }
    return handle;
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
};

// The entry is read again just before the move: a drop since the list was made may have put
// another file under this name, from another place, or a folder in a file's place.
bool StillAsListed(DirHandle recover, const std::string& text, const DisplayParts& parts) {
  const EntryFacts facts = EntryFactsAt(recover, parts.name);
  const RecoverableItem item = RecoverableItemFrom(parts.name, facts);
  return !item.name.empty() && item.folder == parts.folder &&
         MakeDisplayText(LookupOriginal(parts.name), parts.name, parts.folder) == text &&
         StillTheListedFile(parts.name, facts);
}

struct ListedFile {
  DirHandle recover;
  const std::string& text;
  const DisplayParts& parts;
  RecoverOutcome& outcome;
  unsigned long checkedInHold = 0;  // the hold of VOK.INI's lock it was last found as listed in
};

// Checked before the question and once more as the file is put back, under VOK.INI's lock;
// while that lock has been held since the last check, nothing of VOK's can have changed.
bool StillWanted(void* context) {
  auto* listed = static_cast<ListedFile*>(context);
  const unsigned long hold = ProfileLockHoldNumber();
  if (hold != 0 && hold == listed->checkedInHold) return true;
  if (ListedUnchanged(listed->text) || StillAsListed(listed->recover, listed->text, listed->parts)) {
    listed->checkedInHold = hold;
    return true;
  }
  Tell(kFmtChangedSinceListed, listed->text);
  listed->outcome.listChanged = true;
  return false;
}

// A folder goes back only to a free place: nothing that lies there is ever replaced.
int RecoverFolder(const FilePlace& copy, const FilePlace& original, ListedFile& listed) {
  const EntryFacts there = EntryFactsAt(original.directory, original.name);
  if (LeadToSameData(copy, original, there)) {
    CtlMessageBox(Run.mainWindow, kMsgFolderOntoItself + QuoteForTerminal(copy.path), kCaptionVok, MB_ICONEXCLAMATION);
    return 1;
  }
  if (original.directory != kNoDirectory && (there.kind != EntryKind::None || there.unknown)) {
    Tell(kFmtFolderPlaceTaken, original.path);
    return 1;
  }
  TreeMove move(copy, original);
  if (move.Place(AtDestination::Refuse, {StillWanted, nullptr, &listed}) != 0) return 1;
  move.Finish();
  return 0;
}

// 0 when it went back, 1 when it failed, -1 when the user said No.
int RecoverFile(const FilePlace& copy, const FilePlace& original, ListedFile& listed) {
  const Replace replace = MayReplace(copy, original);
  if (replace == Replace::No) return -1;
  if (replace == Replace::CannotTell) {
    CtlMessageBox(Run.mainWindow, kMsgCannotOpen + QuoteForTerminal(original.path), kCaptionVok,
                  MB_ICONEXCLAMATION | MB_OK);
    return 1;
  }
  MoveOptions ordered;
  ordered.holdIndexWhilePlacing = true;
  ordered.stillWanted = StillWanted;
  ordered.context = &listed;
  if (MoveFileTo(copy, original, ordered) != 0) return 1;
  ReleaseProfileLock();
  return 0;
}

void ShowHowManyStayed(int stayed, bool foldersAmongThem) {
  std::string text;
  if (stayed == 1) text = foldersAmongThem ? kMsgOneFolderStayed : kMsgOneFileStayed;
  if (stayed > 1) text = FormatText(foldersAmongThem ? kFmtItemsStayed : kFmtFilesStayed, stayed);
  if (!text.empty()) CtlMessageBox(Run.mainWindow, text, kCaptionVok, MB_ICONEXCLAMATION | MB_OK);
}

}  // namespace

RecoverOutcome RecoverFiles(const std::vector<std::string>& displayTexts) {
  RecoverDirectoryScope scope;
  RecoverOutcome outcome;
  // A recover directory that cannot be opened now (gone, or made a link or shared since the
  // list was made) holds nothing this command may move.
  if (scope.handle == kNoDirectory && !displayTexts.empty()) {
    CtlMessageBox(Run.mainWindow, kMsgDirectoryVanished, kCaptionVok, MB_ICONINFORMATION | MB_OK);
    outcome.failed = static_cast<int>(displayTexts.size());
    return outcome;
  }
  OpenedDirectory target;
  std::vector<std::string> recovered;
  std::vector<unsigned long> movedInHold;  // the hold of the lock each went back under
  // The files go back under one hold of VOK.INI's lock for a stretch of them.
  ProfileLockStretch stretch(kProfileFile);
  BeginProgress(ProgressWork::Recovering, ProgressUnit::Files, displayTexts.size(), Run.mainWindow);
  for (std::size_t done = 0; done < displayTexts.size(); ++done) {
    const std::string& text = displayTexts[done];
    // After a Cancel the files not yet reached stay recoverable.
    if (!ReportProgress(text, done)) break;
    stretch.Keep();
    const DisplayParts parts = SplitDisplayText(text);
    if (!target.FullPath(parts.directory)) {
      Tell(kFmtNoPlaceToRecover, text);
      ++outcome.failed;
      continue;
    }
    ListedFile listed{scope.handle, text, parts, outcome};
    if (!StillWanted(&listed)) {
      ++outcome.failed;
      continue;
    }
    const FilePlace copy{scope.handle, parts.name, Settings.VOKDirectory + parts.name};
    const FilePlace original{target.Open(parts.directory), parts.name, parts.directory + parts.name};
    const int moved = parts.folder ? RecoverFolder(copy, original, listed) : RecoverFile(copy, original, listed);
    if (moved == 0) {
      ForgetTrashNote(OpenedTrash(), parts.name);
      recovered.push_back(parts.name);
      movedInHold.push_back(ProfileLockHoldNumber());
    }
    if (moved > 0) ++outcome.failed;
  }
  EndProgress();
  // What went back under the hold still held now cannot have been put back by another run.
  const unsigned long hold = ProfileLockHoldNumber();
  std::vector<std::string> toLookAt, goneUnderHold;
  for (std::size_t i = 0; i < recovered.size(); ++i) {
    (hold != 0 && movedInHold[i] == hold ? goneUnderHold : toLookAt).push_back(std::move(recovered[i]));
  }
  ForgetRecovered(toLookAt, goneUnderHold);
  return outcome;
}

namespace {

// Items deleted one by one, what stayed counted, and at the end the entries of what went
// removed in one rewrite. VOK.INI's lock is held throughout: a drop run putting a file under
// a listed name waits, so no file can take a name between its check and its delete.
class Emptying {
 public:
  explicit Emptying(DirHandle recover) : recover_(recover), held_(HoldProfileLock(kProfileFile)) {}
  void Begin(std::size_t count) { BeginProgress(ProgressWork::Emptying, ProgressUnit::Files, count, Run.mainWindow); }
  void Remove(const RecoverableItem& item) {
    if (item.folder ? RemoveTreeAt(recover_, item.name) : RemoveFileAt(recover_, item.name)) {
      ForgetTrashNote(OpenedTrash(), item.name);
      if (held_) removed_.push_back(item.name);
      return;
    }
    // Gone by other hands meanwhile: nothing stayed.
    if (EntryFactsAt(recover_, item.name).kind == EntryKind::None) return;
    ++stayed_;
    foldersStayed_ = foldersStayed_ || item.folder;
  }
  // Returns how many stayed.
  int Finish() {
    EndProgress();
    PurgeIndex(removed_);
    if (held_) ReleaseProfileLock();
    ShowHowManyStayed(stayed_, foldersStayed_);
    return stayed_;
  }

 private:
  DirHandle recover_;
  bool held_;
  std::vector<std::string> removed_;
  int stayed_ = 0;
  bool foldersStayed_ = false;
};

}  // namespace

int EmptyListedFiles(const std::vector<std::string>& displayTexts) {
  RecoverDirectoryScope scope;
  std::vector<RecoverableItem> items;
  items.reserve(displayTexts.size());
  for (const std::string& text : displayTexts) {
    DisplayParts parts = SplitDisplayText(text);
    items.push_back({std::move(parts.name), parts.folder});
  }
  Emptying emptying(scope.handle);
  emptying.Begin(items.size());
  std::vector<std::string> now;  // what the index says of the items, read only if it is needed
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RecoverableItem& item = items[i];
    if (!ReportProgress(displayTexts[i], i)) break;  // after a Cancel the rest stays recoverable
    // An item that is not the one listed arrived later: it was never shown, so it stays.
    if (!ListedUnchanged(displayTexts[i])) {
      if (now.empty()) now = DisplayTextsOf(items);
      if (now[i] != displayTexts[i]) continue;
      const EntryFacts facts = EntryFactsAt(scope.handle, item.name);
      if (!StillTheListedFile(item.name, facts)) continue;
      if (facts.kind == EntryKind::None || (facts.kind == EntryKind::Directory) != item.folder) continue;
    }
    emptying.Remove(item);
  }
  return emptying.Finish();
}

int EmptyAllRecoverable() {
  RecoverDirectoryScope scope;
  Emptying emptying(scope.handle);
  // Looked at under the lock that Emptying holds: nothing arrives until the last entry is gone.
  const std::vector<RecoverableItem> items = RecoverableItems();
  emptying.Begin(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!ReportProgress(items[i].name, i)) break;
    emptying.Remove(items[i]);
  }
  return emptying.Finish();
}

std::string RecoverQuestion(const std::string& name, const FileFacts& original, const FileFacts& copy) {
  std::tm at[2] = {};
  const FileFacts* files[2] = {&original, &copy};
  for (int i = 0; i < 2; ++i) {
    std::time_t stamp = static_cast<std::time_t>(files[i]->stamp);
    if (const std::tm* local = std::localtime(&stamp)) at[i] = *local;
  }
  // The name is the whole file name: this platform's names have no separate extension.
  const char* extension = "";
  return FormatText(kFmtReplaceOnRecover, name.c_str(), extension, unsigned(at[0].tm_mday), unsigned(at[0].tm_mon + 1),
                    unsigned(at[0].tm_year + 1900), unsigned(at[0].tm_hour), unsigned(at[0].tm_min),
                    unsigned(at[0].tm_sec), original.length, original.length == 1 ? "" : "s", name.c_str(),
                    extension, unsigned(at[1].tm_mday), unsigned(at[1].tm_mon + 1), unsigned(at[1].tm_year + 1900),
                    unsigned(at[1].tm_hour), unsigned(at[1].tm_min), unsigned(at[1].tm_sec), copy.length,
                    copy.length == 1 ? "" : "s");
}
