// SPDX-License-Identifier: GPL-3.0-or-later
// A drop run's work: each name tested, then deleted or moved into the recover directory and
// recorded under its key with the directory it came from; a folder goes whole.
#include "store/drop_files.h"

#include <cerrno>
#include <cstring>

#include "mover/file_tree.h"
#include "mover/tree_transfer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "profile/profile.h"
#include "resources/names.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/drop_record.h"
#include "store/own_places.h"
#include "store/replace_question.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "store/trash_drop.h"

namespace {

// True when the last part of a name, trailing "/" aside, is "." or "..": such a name names a
// folder by where it is, not by its own name, which is what the drop records.
bool EndsInDotSegment(const std::string& name) {
  const std::string last = SplitAtLastSlash(WithoutTrailingSlashes(name)).name;
  return last == "." || last == "..";
}

// The existence test, with the reason for every refusal: "" for a regular file (or a link to
// one) that may be read, a folder, or any other link, which moves as the link (a dangling one
// too); the message for a FIFO, socket or device (never opened), a file that cannot be read,
// and a link that leads round in a loop.
std::string WhyNotKept(const EntryFacts& itself, DirHandle directory, const std::string& name,
                       const std::string& asWritten) {
  const std::string shown = QuoteForTerminal(asWritten);
  switch (itself.kind) {
    case EntryKind::Directory:
      return "";
    case EntryKind::File:
      return ReadableAt(directory, name) ? "" : FormatText(Translate(kFmtCannotOpen), shown.c_str());
    case EntryKind::Link: {
      const EntryFacts leadsTo = FollowedFactsAt(directory, name);
      if (leadsTo.unknown) return FormatText(Translate(kFmtLinkLoop), shown.c_str());
      if (leadsTo.kind == EntryKind::File && !ReadableAt(directory, name)) return FormatText(Translate(kFmtCannotOpen), shown.c_str());
      return "";
    }
    default:
      return FormatText(Translate(kFmtNotKept), shown.c_str());
  }
}

// What lstat says of the dropped name. A name written with a trailing "/" must be a folder or
// lead to one, as the kernel would have it: "file/" names nothing.
EntryFacts DroppedFacts(const std::string& absolute, const std::string& name, DirHandle directory,
                        const std::string& entry) {
  EntryFacts itself = EntryFactsAt(directory, entry);
  const bool slashed = absolute.size() > name.size();
  if (slashed && itself.kind != EntryKind::Directory &&
      !(itself.kind == EntryKind::Link && FollowedFactsAt(directory, entry).kind == EntryKind::Directory)) {
    itself = EntryFacts{};
  }
  return itself;
}

// An answer is for the item its question named. Whoever may write the folder it lies in may
// have put another item under its name meanwhile (a folder of the user's, say), which is then
// left where it is, with a message.
bool StillTheItemAsked(const EntryFacts& asked, DirHandle directory, const std::string& name,
                       const std::string& asWritten) {
  if (SameInode(asked, EntryFactsAt(directory, name))) return true;
  ShowExclamationFormatted(kFmtChangedSinceAsked, asWritten);
  return false;
}

// A recoverable item of the dropped name is asked about before it is replaced, unless
// WarnDelete is off.
bool AsksBeforeReplacing(const RecoverableItem& recoverable) {
  return Settings.WarnDelete != 0 && !recoverable.name.empty();
}

// Nothing lies at the path (or on the way to it), as against a look that failed.
bool IsMissing(const std::string& absolute) {
  const EntryFacts facts = PathFacts(WithoutTrailingSlashes(absolute));
  return facts.kind == EntryKind::None && !facts.unknown;
}

}  // namespace

// What a drop looks at again, and writes, at the instant its item is put in place, under
// VOK.INI's lock: the item it replaces must still be the one it decided to replace (the one
// the question named, or none), and the dropped item the one it took; then the entry is
// written, before the item arrives, and taken back should it not arrive after all.
struct DropPlacing {
  StoreCommand& command;
  const std::string& asWritten;
  const FilePlace& source;
  const std::string& key;
  const std::string& directory;
  RecoverableItem replaced;     // what the drop decided to replace ("" name: nothing)
  EntryFacts replacedFacts;     // and how it lay then
  EntryFacts dropped;           // the dropped item as it was taken
  ProfileLock::Moment decided;  // when that was looked at
  SavedOriginal saved;

  static bool StillWanted(void* context) {
    auto* placing = static_cast<DropPlacing*>(context);
    if (placing->command.Lock().HeldSince(placing->decided)) return true;
    if (placing->Unchanged()) return true;
    ShowExclamationFormatted(kFmtRecoverableChanged, placing->asWritten);
    return false;
  }
  static bool Record(void* context) {
    auto* placing = static_cast<DropPlacing*>(context);
    placing->saved = SaveOriginal(placing->key);
    if (RecordOriginal(placing->key, placing->directory)) return true;
    ShowExclamationFormatted(kFmtNotRecorded, placing->asWritten);
    return false;
  }
  static void Restore(void* context) {
    auto* placing = static_cast<DropPlacing*>(context);
    RestoreOriginal(placing->key, placing->saved);
  }

 private:
  bool Unchanged() const {
    const RecoverDirectory& recover = command.Directory();
    const RecoverableItem now = RecoverableItemFor(recover, key, EntryFactsAt(recover.Handle(), key));
    if (now.name != replaced.name || now.folder != replaced.folder) return false;
    if (!now.name.empty() && !SameUnchangedInode(EntryFactsAt(recover.Handle(), now.name), replacedFacts)) return false;
    return SameInode(EntryFactsAt(source.directory, source.name), dropped);
  }
};

DirHandle DropRun::SourceDirectory::Open(const std::string& directory) {
  if (directory != path || handle == kNoDirectory) {
    CloseDirectory(handle);
    path = directory;
    handle = OpenDirectory(directory);
    facts = DirectoryFacts(handle);
  }
  return handle;
}

DropRun::DropRun(StoreCommand& command, const DropHooks& hooks)
    : command_(command),
      hooks_(hooks),
      recoverItself_(DirectoryFacts(command.Directory().Handle())),
      profileWritable_(::ProfileWritable(kProfileFile)) {}

// Yes unless the user said No; asked whenever a recoverable item of that name lies there, even
// one that cannot be read (a link whose target is gone): it is still what the drop replaces.
bool DropRun::MayReplaceRecoverable(const std::string& asWritten, const RecoverableItem& recoverable) {
  if (!AsksBeforeReplacing(recoverable)) return true;
  const std::string shown =
      MakeDisplayText(LookupOriginal(command_.Directory(), recoverable.name), recoverable.name, recoverable.folder);
  return MayReplace(DropQuestion(shown, asWritten), recoverable.folder ? Replaced::Folder : Replaced::File);
}

// The entry is written as the file is put in place, in one hold of the lock, and the lock is
// held on until the next name: a second run dropping the same name at the same instant then
// records after this one, as its file came after.
Dropped DropRun::DropFile(DropPlacing& placing, const FilePlace& destination) {
  MoveOptions recorded;
  recorded.lock = &command_.Lock();
  recorded.stillWanted = DropPlacing::StillWanted;
  recorded.placing = DropPlacing::Record;
  recorded.notPlaced = DropPlacing::Restore;
  recorded.context = &placing;
  recorded.replaces = placing.replaced.name;
  return MoveFileTo(placing.source, destination, recorded) == 0 ? Dropped::Done : Dropped::Failed;
}

Dropped DropRun::DropTree(DropPlacing& placing, const FilePlace& destination) {
  TreeMove move(placing.source, destination);
  const bool sameName = placing.replaced.name == destination.name;
  const AtDestination atDestination = sameName ? AtDestination::Replace : AtDestination::Refuse;
  const PlacingSteps steps{&command_.Lock(), DropPlacing::StillWanted, DropPlacing::Record, DropPlacing::Restore,
                           &placing};
  if (move.Place(atDestination, steps, sameName ? std::string() : placing.replaced.name) != 0) return Dropped::Failed;
  return move.Finish(steps) ? Dropped::Done : Dropped::Failed;
}

// A folder that SafeDelete 0 deletes goes whole, as Empty removes one.
Dropped DropRun::DeleteFolder(const std::string& asWritten, const std::string& name) {
  const PathParts parts = SplitAtLastSlash(name);
  if (RemoveTreeAt(source_.Open(parts.directory), parts.name)) return Dropped::Done;
  ShowExclamationFormatted(kFmtFolderNotDeleted, asWritten);
  return Dropped::Failed;
}

Dropped DropRun::MoveIntoRecoverDirectory(const std::string& asWritten, const std::string& name, bool folder) {
  const RecoverDirectory& recover = command_.Directory();
  const PathParts parts = SplitAtLastSlash(name);
  if (parts.name.empty()) return Dropped::Failed;
  const FilePlace source{source_.Open(parts.directory), parts.name, asWritten};
  // In the desktop's Trash the item goes into its volume's trash, replacing nothing.
  if (recover.IsTrash()) return DropIntoTrash(recover, asWritten, name, source, folder, &keptAs_);
  const FilePlace destination{recover.Handle(), parts.name, Settings.VOKDirectory + parts.name};
  // A file that already lies in the recover directory, or a link that leads to the file it
  // would replace, is the very file at its destination: no question, and nothing moves.
  const EntryFacts there = EntryFactsAt(recover.Handle(), parts.name);
  if (SameInode(source_.facts, recoverItself_) || LeadToSameData(source, destination, there)) {
    ShowExclamationFormatted(folder ? kFmtFolderOntoItself : kFmtOntoItself, asWritten);
    return Dropped::Failed;
  }
  // The index cannot tell names apart by case, so another spelling of this key that is
  // recoverable is the item this drop replaces.
  DropPlacing placing{command_, asWritten, source, parts.name, parts.directory, {}, {}, {}, {}, {}};
  placing.replaced = RecoverableItemFor(recover, parts.name, there);
  placing.replacedFacts = placing.replaced.name == parts.name ? there : EntryFactsAt(recover.Handle(), placing.replaced.name);
  placing.dropped = EntryFactsAt(source.directory, source.name);
  placing.decided = command_.Lock().Now();
  const RecoverableItem& existing = placing.replaced;
  const bool asking = AsksBeforeReplacing(existing);
  if (!MayReplaceRecoverable(asWritten, existing)) return Dropped::Skipped;
  if (asking && !StillTheItemAsked(placing.dropped, source.directory, parts.name, asWritten)) return Dropped::Failed;
  if (!profileWritable_) {
    ShowExclamationFormatted(kFmtNotRecorded, asWritten);
    return Dropped::Failed;
  }
  const bool sameName = existing.name == parts.name;
  const Dropped dropped =
      folder || (sameName && existing.folder) ? DropTree(placing, destination) : DropFile(placing, destination);
  if (dropped != Dropped::Done) return dropped;
  keptAs_ = destination.path;
  return dropped;
}

Dropped DropRun::Drop(const std::string& asWritten) {
  // Runs of names are dropped in one turn of VOK.INI's lock, each entry still written right
  // after its file arrives: a file then costs its own work and one write, not a lock and a look
  // at VOK.INI of its own.
  if (profileWritable_) command_.Lock().Keep();
  keptAs_.clear();
  if (EndsInDotSegment(asWritten)) {
    ShowExclamationFormatted(kFmtDotName, asWritten);
    return Dropped::Failed;
  }
  const std::string absolute = AbsoluteName(asWritten);
  // A name relative to a working directory that is gone names nothing that can be found again,
  // and it would record no place to go back to.
  if (absolute.empty() || absolute.front() != '/') {
    ShowExclamationFormatted(kFmtNoWorkingDirectory, asWritten);
    return Dropped::Failed;
  }
  const std::string name = WithoutTrailingSlashes(absolute);
  const PathParts parts = SplitAtLastSlash(name);
  const DirHandle directory = source_.Open(parts.directory.empty() ? "/" : parts.directory);
  // "/" itself has no name in a directory: it is looked at by its path.
  const EntryFacts itself = parts.name.empty() ? PathFacts(name) : DroppedFacts(absolute, name, directory, parts.name);
  // The folders a drop never takes say why before anything else: "/" is read-only to a user
  // too, and that is not the reason.
  const bool folder = itself.kind == EntryKind::Directory;
  if (const std::string why = folder ? WhyNotAFolderToDrop(name, itself, Settings.VOKDirectory) : ""; !why.empty()) {
    ShowExclamation(why);
    return Dropped::Failed;
  }
  // VOK's own files (VOK.INI, its lock, its runtime files) are never dropped: to the user
  // they are as untouchable as a read-only file.
  if (itself.kind == EntryKind::None && IsMissing(absolute)) {
    if (hooks_.missingIsNoError) return Dropped::Skipped;
    ShowExclamationFormatted(kFmtCannotFind, asWritten);
    return Dropped::Failed;
  }
  if (itself.kind == EntryKind::None || itself.readOnly || IsVoksOwnFile(itself, source_.facts)) {
    ShowExclamationFormatted(kFmtReadOnly, asWritten);
    return Dropped::Failed;
  }
  // A trash's own files (its info/, an info file) are never dropped either.
  const RecoverDirectory& recover = command_.Directory();
  if (recover.IsTrash() && RefusedByTrashes(recover, asWritten, itself, source_.facts)) return Dropped::Failed;
  if (const std::string why = WhyNotKept(itself, directory, parts.name, asWritten); !why.empty()) {
    ShowExclamation(why);
    return Dropped::Failed;
  }
  if (hooks_.mayDrop != nullptr) {
    if (!hooks_.mayDrop(asWritten, folder, hooks_.context)) return Dropped::Skipped;
    if (!StillTheItemAsked(itself, directory, parts.name, asWritten)) return Dropped::Failed;
  }
  if (Settings.SafeDelete == 0) {
    if (folder) return DeleteFolder(asWritten, name);
    if (OpenFileDelete(name)) return Dropped::Done;
    ShowExclamation(FormatText(Translate(kFmtNotDeleted), QuoteForTerminal(asWritten).c_str(), std::strerror(errno)));
    return Dropped::Failed;
  }
  return MoveIntoRecoverDirectory(asWritten, name, folder);
}

namespace {

// After a Cancel, the user learns which of the names stayed where they were.
void SayWhatStayed(const std::vector<std::string>& names, std::size_t firstLeft) {
  if (firstLeft >= names.size()) return;
  std::string text = std::string(Translate(kMsgDropCancelled)) + "\n";
  for (std::size_t i = firstLeft; i < names.size(); ++i) text += "  " + QuoteForTerminal(names[i]) + "\n";
  WriteStandardError(text);
}

}  // namespace

int DropFiles(StoreCommand& command, const std::vector<std::string>& names, const DropHooks& hooks) {
  DropRecord record(command, hooks);
  DropRun run(command, record.Hooks());
  int failures = 0;
  // Many names, or a long copy among them, show how far the run has got; after a Cancel the
  // names not yet reached stay where they are.
  BeginProgress(ProgressWork::Moving, ProgressUnit::Files, names.size(), Run.mainWindow);
  std::size_t firstLeft = names.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!ReportProgress(names[i], i)) {
      firstLeft = i;
      break;
    }
    const Dropped dropped = run.Drop(names[i]);
    if (dropped == Dropped::Done) record.Done(run.KeptAs());
    if (dropped == Dropped::Done && hooks.dropped != nullptr) {
      // -v writes a line: never with VOK.INI's lock held, should its reader be slow.
      const HeldLocksLetGo letGo;
      hooks.dropped(names[i], run.KeptAs(), hooks.context);
    }
    if (dropped == Dropped::Failed) {
      ++failures;
      // A Cancel in the middle of a copy leaves that name where it was, with the rest.
      if (ProgressCancelled()) {
        firstLeft = i;
        break;
      }
    }
  }
  EndProgress();
  record.Finish();
  // The last stretch ends with the run.
  command.Lock().LetGo();
  SayWhatStayed(names, firstLeft);
  return failures;
}
