// SPDX-License-Identifier: GPL-3.0-or-later
// A drop run's work: each name tested, then deleted or moved into the recover directory and
// recorded under its key with the directory it came from; a folder goes whole.
#include "store/drop_files.h"

#include "mover/file_tree.h"
#include "mover/tree_transfer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "profile/profile.h"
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

// A folder's entry is written just before the folder is put in place, under the same turn of
// VOK.INI's lock: a folder in the recover directory without its entry would be out of sight.
// Should the folder not arrive, the entry is put back as it was.
struct EntryFirst {
  const std::string& asWritten;
  const std::string& key;
  const std::string& directory;
  SavedOriginal saved;

  static bool Record(void* context) {
    auto* entry = static_cast<EntryFirst*>(context);
    entry->saved = SaveOriginal(entry->key);
    if (RecordOriginal(entry->key, entry->directory)) return true;
    ShowExclamationFormatted(kFmtNotRecorded, entry->asWritten);
    return false;
  }
  static void Restore(void* context) {
    auto* entry = static_cast<EntryFirst*>(context);
    RestoreOriginal(entry->key, entry->saved);
  }
};

// The existence test: a regular file (or a link to one) that may be read, a folder, or a link
// to a folder, which moves as the link. A FIFO, socket or device is never opened.
bool Exists(const EntryFacts& itself, DirHandle directory, const std::string& name) {
  switch (itself.kind) {
    case EntryKind::Directory:
      return true;
    case EntryKind::File:
      return ReadableAt(directory, name);
    case EntryKind::Link: {
      const EntryKind leadsTo = FollowedFactsAt(directory, name).kind;
      return leadsTo == EntryKind::Directory || (leadsTo == EntryKind::File && ReadableAt(directory, name));
    }
    default:
      return false;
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

// Nothing lies at the path (or on the way to it), as against a look that failed.
bool IsMissing(const std::string& absolute) {
  const EntryFacts facts = PathFacts(WithoutTrailingSlashes(absolute));
  return facts.kind == EntryKind::None && !facts.unknown;
}

}  // namespace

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
  if (Settings.WarnDelete == 0 || recoverable.name.empty()) return true;
  const std::string shown =
      MakeDisplayText(LookupOriginal(command_.Directory(), recoverable.name), recoverable.name, recoverable.folder);
  return MayReplace(DropQuestion(shown, asWritten), recoverable.folder ? Replaced::Folder : Replaced::File);
}

// The file is in place; its entry is what makes it recoverable to where it was. Without one,
// it goes back.
Dropped DropRun::Record(const std::string& asWritten, const std::string& directory, const FilePlace& source,
                        const FilePlace& destination) {
  if (RecordOriginal(destination.name, directory)) return Dropped::Done;
  MoveOptions back;
  back.lock = &command_.Lock();
  if (MoveFileTo(destination, source, back) == 0) {
    ShowExclamationFormatted(kFmtNotRecorded, asWritten);
  } else {
    ShowExclamation(FormatText(kFmtNotRecordedKept, QuoteForTerminal(asWritten).c_str(),
                               QuoteForTerminal(destination.path).c_str()));
  }
  return Dropped::Failed;
}

// The lock taken as the file is put in place is held until its entry is written: a second run
// dropping the same name at the same instant then records after this one, as its file came after.
Dropped DropRun::DropFile(const std::string& asWritten, const std::string& directory, const FilePlace& source,
                          const FilePlace& destination) {
  MoveOptions ordered;
  ordered.lock = &command_.Lock();
  if (MoveFileTo(source, destination, ordered) != 0) return Dropped::Failed;
  return Record(asWritten, directory, source, destination);
}

Dropped DropRun::DropTree(const std::string& asWritten, const std::string& directory, const FilePlace& source,
                          const FilePlace& destination, bool replacing) {
  EntryFirst entry{asWritten, destination.name, directory, {}};
  TreeMove move(source, destination);
  const AtDestination atDestination = replacing ? AtDestination::Replace : AtDestination::Refuse;
  if (move.Place(atDestination, {&command_.Lock(), EntryFirst::Record, EntryFirst::Restore, &entry}) != 0) {
    return Dropped::Failed;
  }
  move.Finish();
  return Dropped::Done;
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
    ShowExclamationWithPath(folder ? kMsgFolderOntoItself : kMsgOntoItself, asWritten);
    return Dropped::Failed;
  }
  // The index cannot tell names apart by case, so another spelling of this key that is
  // recoverable is the item this drop replaces.
  const RecoverableItem existing = RecoverableItemFor(recover, parts.name, there);
  if (!MayReplaceRecoverable(asWritten, existing)) return Dropped::Skipped;
  if (!profileWritable_) {
    ShowExclamationFormatted(kFmtNotRecorded, asWritten);
    return Dropped::Failed;
  }
  const bool sameName = existing.name == parts.name;
  const Dropped dropped = folder || (sameName && existing.folder)
                              ? DropTree(asWritten, parts.directory, source, destination, sameName)
                              : DropFile(asWritten, parts.directory, source, destination);
  if (dropped != Dropped::Done) return dropped;
  keptAs_ = destination.path;
  if (!existing.name.empty() && !sameName) {
    const FilePlace variant{recover.Handle(), existing.name, Settings.VOKDirectory + existing.name};
    // A case-blind file system gave the new item the old one's name: nothing else lies there.
    if (!LeadToSameData(destination, variant)) RemoveTreeAt(recover.Handle(), existing.name);
  }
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
  if (itself.kind == EntryKind::None && hooks_.missingIsNoError && IsMissing(absolute)) return Dropped::Skipped;
  if (itself.kind == EntryKind::None || itself.readOnly || IsVoksOwnFile(itself, source_.facts)) {
    ShowExclamationFormatted(kFmtReadOnly, asWritten);
    return Dropped::Failed;
  }
  // A trash's own files (its info/, an info file) are never dropped either.
  const RecoverDirectory& recover = command_.Directory();
  if (recover.IsTrash() && RefusedByTrashes(recover, asWritten, itself, source_.facts)) return Dropped::Failed;
  if (!Exists(itself, directory, parts.name)) return Dropped::Failed;
  if (hooks_.mayDrop != nullptr && !hooks_.mayDrop(asWritten, folder, hooks_.context)) return Dropped::Skipped;
  if (Settings.SafeDelete == 0) {
    if (folder) return DeleteFolder(asWritten, name);
    return OpenFileDelete(name) ? Dropped::Done : Dropped::Failed;
  }
  return MoveIntoRecoverDirectory(asWritten, name, folder);
}

namespace {

// After a Cancel, the user learns which of the names stayed where they were.
void SayWhatStayed(const std::vector<std::string>& names, std::size_t firstLeft) {
  if (firstLeft >= names.size()) return;
  std::string text = std::string(kMsgDropCancelled) + "\n";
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
    if (dropped == Dropped::Done && hooks.dropped != nullptr) hooks.dropped(names[i], run.KeptAs(), hooks.context);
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
