// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a file from one place to another: a rename on one file system, otherwise a copy that
// replaces the destination only once it is complete, and then the source's deletion.
#include "mover/file_transfer.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "mover/file_attributes.h"
#include "mover/file_copy.h"
#include "mover/set_aside.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "profile/profile_lock.h"
#include "resources/texts.h"
#include "platform/run_state.h"

namespace {

// VOK.INI's lock around the steps that place a file, for the callers that order their
// bookkeeping with them: taken just before, and let go again only when this move took it.
struct IndexHold {
  ProfileLock* lock;
  bool took = false;
  void Take() {
    if (lock != nullptr && !lock->Held()) took = lock->Take();
  }
  void Let() {
    if (took) lock->LetGo();
    took = false;
  }
};

bool StillWanted(const MoveOptions& options) {
  return options.stillWanted == nullptr || options.stillWanted(options.context);
}

// What a move that may replace the destination checks first; false after saying why.
bool MayPlaceOver(const FilePlace& source, const FilePlace& destination, const EntryFacts& there) {
  if (LeadToSameData(source, destination, there)) {
    ShowExclamationFormatted(kFmtOntoItself, source.path);
    return false;
  }
  // A rename replaces what lies at the destination at once, so the refusals of a create
  // (a read-only file, a directory) are applied before it.
  if (RefusesCreate(there)) {
    ShowExclamationFormatted(kFmtCannotCreate, destination.path);
    return false;
  }
  return true;
}

// The steps around the instant a file is put in place, with VOK.INI's lock held: the caller's
// checks, the replaced item set aside, the caller's entry written; and, should the file not
// arrive after all (or have to go back), each of them undone.
class Placing {
 public:
  Placing(const MoveOptions& options, const FilePlace& destination)
      : hold{options.lock}, options_(options), destination_(destination) {}

  // True when the file may be put at the destination now; false after saying why, with
  // nothing changed. A recorded move finds its place free (what it replaces set aside); any
  // other replaces what lies there in one step as it is placed.
  bool Begin(const FilePlace& source) {
    hold.Take();
    if (!StillWanted(options_)) return false;
    const EntryFacts there = EntryFactsAt(destination_.directory, destination_.name);
    if (!Recorded()) return there.kind == EntryKind::None || MayPlaceOver(source, destination_, there);
    const std::string& aside = options_.replaces;
    const bool taken = there.kind != EntryKind::None || there.unknown;
    // A recorded move replaces only what the user agreed to: anything else is refused.
    if (taken && aside != destination_.name) {
      ShowExclamationFormatted(kFmtCannotCreate, destination_.path);
      return false;
    }
    if (taken && !MayPlaceOver(source, destination_, there)) return false;
    if (!aside.empty() && EntryFactsAt(destination_.directory, aside).kind != EntryKind::None &&
        !setAside_.Begin(destination_.directory, aside)) {
      ShowExclamationFormatted(kFmtCannotCreate, destination_.path);
      return false;
    }
    if (options_.placing != nullptr && !options_.placing(options_.context)) {
      setAside_.PutBack();
      return false;
    }
    agreed_ = true;
    return true;
  }
  // The file did not arrive, or went back: the replaced item and the caller's entry as they were.
  void Undo() {
    setAside_.PutBack();
    if (agreed_ && options_.notPlaced != nullptr) options_.notPlaced(options_.context);
    agreed_ = false;
  }
  // The file is in place: what it replaced goes for good.
  void Done() {
    setAside_.Remove();
    agreed_ = false;
  }
  bool Recorded() const { return options_.placing != nullptr; }

  IndexHold hold;

 private:
  const MoveOptions& options_;
  const FilePlace& destination_;
  SetAsideItem setAside_;
  bool agreed_ = false;
};

// Where times cannot show a write made during the copy, the source must still hold what was
// copied, read again once the copy is on disk.
bool StillHoldsWhatWasCopied(FileHandle input, const ContentDigest* copied) {
  std::uint64_t now = 0;
  return copied == nullptr || (DigestFileData(input, &now) && now == copied->value());
}

// A source this small is read once more under the lock, just before it goes: a write between
// the check made outside the lock and the removal is then seen too, well within a stretch.
constexpr std::int64_t kRereadUnderLockBytes = 1 << 20;

// Owner, mode and attributes, then the times after the last write, the flush, and the check
// that the source still holds what was copied: all before the copy is put in place, and none
// of it under VOK.INI's lock.
CopyResult FinishCopyData(FileHandle input, PartialFile* partial, const FileStamp* stamp, const ContentDigest* copied) {
  if (stamp != nullptr) {
    KeepAttributes({input}, {partial->file}, {stamp->mode, stamp->owner, stamp->group});
    GiveFileTimes(partial->file, *stamp);
  }
  if (!FlushFile(partial->file)) return CopyResult::kWriteFailed;
  if (!StillHoldsWhatWasCopied(input, copied)) return CopyResult::kSourceChanged;
  return CopyResult::kComplete;
}

// The source is removed only while it is still the file that was copied, unchanged; the
// errno of a removal that failed is kept for the message.
bool RemoveCopiedSource(const FilePlace& source, const EntryFacts& copied, int* error) {
  if (!SameUnchangedInode(EntryFactsAt(source.directory, source.name), copied)) {
    *error = 0;
    return false;
  }
  if (RemoveFileAt(source.directory, source.name)) return true;
  *error = errno;
  return false;
}

// Why a source whose copy is whole stays where it was; error 0: it changed meanwhile.
void ShowSourceStays(const FilePlace& source, int error) {
  if (error == 0) return ShowExclamationFormatted(kFmtChangedWhileCopied, source.path);
  ShowExclamation(FormatText(Translate(kFmtSourceNotRemoved), QuoteForTerminal(source.path).c_str(),
                             std::strerror(error)));
}

// The finished copy put in place under the lock and its source removed in the same hold; a
// source that cannot go takes the copy back with it, so the file is in one place only.
int PlaceCopy(FileHandle input, PartialFile* partial, const FilePlace& source, const FilePlace& destination,
              const EntryFacts& copied, const ContentDigest* digest, Placing& placing) {
  if (!placing.Begin(source)) return 1;
  const bool reread = digest != nullptr && copied.size <= kRereadUnderLockBytes;
  if (!SameUnchangedInode(OpenFileFacts(input), copied) || (reread && !StillHoldsWhatWasCopied(input, digest))) {
    placing.Undo();
    ShowSourceStays(source, 0);
    return 1;
  }
  // The journal says, before the source goes, that the whole copy is to take its place once
  // the source is gone: a kill between the two leaves the file in one place, which the next
  // run finishes.
  const Finish finish = placing.Recorded() ? Finish::IntoAFreePlace : Finish::OverWhatIsThere;
  if (!partial->journal.Finishing(destination.name, source.directory, source.name, copied, finish)) {
    placing.Undo();
    ShowExclamationFormatted(kFmtProblemsWriting, destination.path);
    return 1;
  }
  // Where others may write the destination's folder, they may have renamed the hidden copy
  // away meanwhile: the source then stays, as nothing could take its place.
  if (!PartialFileInPlace(*partial)) {
    placing.Undo();
    ShowExclamationFormatted(kFmtProblemsWriting, destination.path);
    return 1;
  }
  int error = 0;
  if (!RemoveCopiedSource(source, copied, &error)) {
    placing.Undo();
    ShowSourceStays(source, error);
    return 1;
  }
  if (!CommitPartialFile(partial, destination.name)) {
    // The source is gone and the copy is whole under its hidden name: it is left to the next
    // run's sweep, which puts it in place. The entry stays, as it is true then.
    LeavePartialFileToTheNextRun(partial);
    ShowExclamationFormatted(kFmtProblemsWriting, destination.path);
    return 1;
  }
  placing.Done();
  return 0;
}

// A symbolic link moves as the link: made again at the destination and the old link deleted;
// a link that cannot be deleted takes its new one back.
int CopyLinkThenDelete(const FilePlace& source, const FilePlace& destination, Placing& placing) {
  std::string target;
  if (!ReadLinkAt(source.directory, source.name, &target)) {
    ShowExclamationFormatted(kFmtCannotOpen, source.path);
    return 1;
  }
  const EntryFacts link = EntryFactsAt(source.directory, source.name);
  if (!placing.Begin(source)) return 1;
  if (!PlaceLinkAt(destination.directory, destination.name, target, source.directory, source.name)) {
    placing.Undo();
    ShowExclamationFormatted(kFmtCannotCreate, destination.path);
    return 1;
  }
  int error = 0;
  if (!RemoveCopiedSource(source, link, &error)) {
    RemoveFileAt(destination.directory, destination.name);
    placing.Undo();
    ShowSourceStays(source, error);
    return 1;
  }
  placing.Done();
  return 0;
}

// The copy of a file already open at input: the source is removed afterwards only while it is
// still the file that was copied, so a file that took its name meanwhile is never lost.
int CopyOpenFile(FileHandle input, const FilePlace& source, const FilePlace& destination, Placing& placing) {
  FileStamp stamp;
  const bool haveStamp = TakeFileStamp(input, &stamp);
  const EntryFacts copied = OpenFileFacts(input);
  PartialFile partial;
  if (!CreatePartialFile(destination.directory, destination.name, &partial)) {
    CloseFile(input);
    ShowExclamationFormatted(kFmtCannotCreate, destination.path);
    return 1;
  }
  HCURSOR keptCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // A long copy shows how far it has got; a Cancel abandons it whole, the source untouched.
  BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, static_cast<std::uint64_t>(copied.size), Run.mainWindow);
  const std::string& name = source.name;
  auto report = [](void* context, std::uint64_t written) {
    return ReportProgress(*static_cast<const std::string*>(context), written);
  };
  ContentDigest digest;
  const bool verify = TimesMayMissAWrite(input);
  const CopyWatch watch{report, const_cast<std::string*>(&name), verify ? &digest : nullptr};
  CopyResult result;
  {
    // No other run waits on VOK.INI through the long part of a copy: the data, its flush, and
    // the check that the source still holds it.
    const ProfileLock::Meanwhile letGo(placing.hold.lock);
    result = CopyFileData(input, partial.file, watch);
    if (result == CopyResult::kComplete) {
      result = FinishCopyData(input, &partial, haveStamp ? &stamp : nullptr, verify ? &digest : nullptr);
    }
    if (result == CopyResult::kComplete && !NamePartialFile(&partial, destination.name)) {
      result = CopyResult::kWriteFailed;
    }
  }
  EndProgress();
  int moved = 1;
  if (result == CopyResult::kComplete) moved = PlaceCopy(input, &partial, source, destination, copied, verify ? &digest : nullptr, placing);
  if (moved != 0) {
    DiscardPartialFile(&partial);
    placing.hold.Let();
  }
  SetCursor(keptCursor);
  CloseFile(input);
  switch (result) {
    case CopyResult::kComplete:
      return moved;
    case CopyResult::kSourceChanged:
      ShowSourceStays(source, 0);
      return 1;
    case CopyResult::kReadFailed:
      ShowExclamationFormatted(kFmtProblemsReading, source.path);
      return 1;
    case CopyResult::kWriteFailed:
      ShowExclamationFormatted(kFmtProblemsWriting, destination.path);
      return 1;
    case CopyResult::kStopped:
      return 1;
  }
  return 1;
}

int CopyThenDelete(const FilePlace& source, const FilePlace& destination, Placing& placing) {
  if (EntryFactsAt(source.directory, source.name).kind == EntryKind::Link) {
    placing.hold.Let();
    const int moved = CopyLinkThenDelete(source, destination, placing);
    if (moved != 0) placing.hold.Let();
    return moved;
  }
  // Opened before the lock is let go: the file copied is the one the caller checked.
  const FileHandle input = OpenFileForReadingAt(source.directory, source.name);
  placing.hold.Let();
  if (input == kNoFileHandle) {
    ShowExclamationFormatted(kFmtCannotOpen, source.path);
    return 1;
  }
  return CopyOpenFile(input, source, destination, placing);
}

}  // namespace

namespace {

// What an entry is and, for a link, what it leads to (for anything else, the same inode).
struct BothFacts {
  EntryFacts itself;
  EntryFacts followed;
};

BothFacts BothFactsAt(const FilePlace& place, const EntryFacts& itself) {
  return {itself, itself.kind == EntryKind::Link ? FollowedFactsAt(place.directory, place.name) : itself};
}

}  // namespace

bool LeadToSameData(const FilePlace& first, const FilePlace& second) {
  return LeadToSameData(first, second, EntryFactsAt(second.directory, second.name));
}

// Nothing at the destination (and no link there) costs no more look at the source.
bool LeadToSameData(const FilePlace& first, const FilePlace& second, const EntryFacts& secondItself) {
  if (first.path == second.path) return true;
  if (secondItself.kind == EntryKind::None) return false;
  const BothFacts b = BothFactsAt(second, secondItself);
  const BothFacts a = BothFactsAt(first, EntryFactsAt(first.directory, first.name));
  for (const EntryFacts& x : {a.itself, a.followed}) {
    for (const EntryFacts& y : {b.itself, b.followed}) {
      if (SameInode(x, y)) return true;
    }
  }
  return false;
}

namespace {

bool SameFileSystem(const FilePlace& source, const FilePlace& destination) {
  return DirectoryFacts(source.directory).device == DirectoryFacts(destination.directory).device;
}

// A recorded move (a drop): on one file system the entry is written and the file renamed into
// a free place in one hold of the lock, after the item it replaces has been set aside; across
// two, the same at the copy's placing.
int MoveRecorded(const FilePlace& source, const FilePlace& destination, Placing& placing) {
  if (SameFileSystem(source, destination)) {
    if (!placing.Begin(source)) {
      placing.hold.Let();
      return 1;
    }
    const RenameResult tried =
        RenameNoReplaceAt(source.directory, source.name, destination.directory, destination.name);
    if (tried == RenameResult::Renamed) {
      placing.Done();
      return 0;
    }
    placing.Undo();
    if (tried == RenameResult::Taken) {
      placing.hold.Let();
      ShowExclamationFormatted(kFmtCannotCreate, destination.path);
      return 1;
    }
  }
  return CopyThenDelete(source, destination, placing);
}

}  // namespace

int MoveFileTo(const FilePlace& source, const FilePlace& destination, const MoveOptions& options) {
  if (destination.directory == kNoDirectory) {
    ShowExclamationFormatted(kFmtCannotCreate, destination.path);
    return 1;
  }
  Placing placing(options, destination);
  IndexHold& hold = placing.hold;
  if (placing.Recorded()) {
    if (source.path == destination.path) {
      ShowExclamationFormatted(kFmtOntoItself, source.path);
      return 1;
    }
    return MoveRecorded(source, destination, placing);
  }
  // Mostly nothing lies at the destination, on the same file system: a rename that replaces
  // nothing then needs no look at the destination first. Anything else it meets goes the
  // careful way below, still under the same hold.
  bool checked = false;
  RenameResult tried = RenameResult::Failed;
  if (source.path != destination.path) {
    hold.Take();
    if (!StillWanted(options)) {
      hold.Let();
      return 1;
    }
    checked = true;
    tried = RenameNoReplaceAt(source.directory, source.name, destination.directory, destination.name);
    if (tried == RenameResult::Renamed) return 0;
  }
  if (!MayPlaceOver(source, destination, EntryFactsAt(destination.directory, destination.name))) {
    hold.Let();
    return 1;
  }
  hold.Take();
  if (!checked && !StillWanted(options)) {
    hold.Let();
    return 1;
  }
  if (tried != RenameResult::CrossDevice && RenameFile(source, destination) == 0) return 0;
  return CopyThenDelete(source, destination, placing);
}

int RenameFile(const FilePlace& source, const FilePlace& destination) {
  return RenameAt(source.directory, source.name, destination.directory, destination.name) ? 0 : 1;
}

int CopyThenDelete(const FilePlace& source, const FilePlace& destination) {
  const MoveOptions none;
  Placing placing(none, destination);
  return CopyThenDelete(source, destination, placing);
}

FilePlace OpenPlace(const std::string& path) {
  const PathParts parts = SplitAtLastSlash(path);
  return {OpenDirectory(parts.directory.empty() ? "." : parts.directory), parts.name, path};
}

void ClosePlace(FilePlace* place) {
  CloseDirectory(place->directory);
  place->directory = kNoDirectory;
}

namespace {

template <typename Move>
int WithPlaces(const std::string& source, const std::string& destination, Move move) {
  FilePlace from = OpenPlace(source);
  FilePlace to = OpenPlace(destination);
  const int result = move(from, to);
  ClosePlace(&from);
  ClosePlace(&to);
  return result;
}

}  // namespace

int MoveFileTo(const std::string& source, const std::string& destination) {
  return WithPlaces(source, destination, [](const FilePlace& s, const FilePlace& d) { return MoveFileTo(s, d); });
}

int CopyThenDelete(const std::string& source, const std::string& destination) {
  return WithPlaces(source, destination, [](const FilePlace& s, const FilePlace& d) { return CopyThenDelete(s, d); });
}
