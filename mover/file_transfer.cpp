// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a file from one place to another: a rename on one file system, otherwise a copy that
// replaces the destination only once it is complete, and then the source's deletion.
#include "mover/file_transfer.h"

#include <string>

#include "mover/file_attributes.h"
#include "mover/file_copy.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/text.h"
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

// Where times cannot show a write made during the copy, the source must still hold what was
// copied, read again once the copy is on disk.
bool StillHoldsWhatWasCopied(FileHandle input, const ContentDigest* copied) {
  std::uint64_t now = 0;
  return copied == nullptr || (DigestFileData(input, &now) && now == copied->value());
}

// Owner, mode and attributes, then the times after the last write; the flush comes before the
// rename that puts the copy in the destination's place, so that what replaces it is on disk.
CopyResult FinishCopy(FileHandle input, PartialFile* partial, const FilePlace& destination, const FileStamp* stamp,
                      const ContentDigest* copied, IndexHold& hold) {
  if (stamp != nullptr) {
    KeepAttributes({input}, {partial->file}, {stamp->mode, stamp->owner, stamp->group});
    GiveFileTimes(partial->file, *stamp);
  }
  if (!FlushFile(partial->file)) return CopyResult::kWriteFailed;
  if (!StillHoldsWhatWasCopied(input, copied)) return CopyResult::kSourceChanged;
  hold.Take();
  return CommitPartialFile(partial, destination.name) ? CopyResult::kComplete : CopyResult::kWriteFailed;
}

// A symbolic link moves as the link: made again at the destination and the old link deleted.
int CopyLinkThenDelete(const FilePlace& source, const FilePlace& destination, IndexHold& hold) {
  std::string target;
  if (!ReadLinkAt(source.directory, source.name, &target)) {
    ShowExclamationFormatted(kFmtCannotOpen, source.path);
    return 1;
  }
  hold.Take();
  if (!PlaceLinkAt(destination.directory, destination.name, target, source.directory, source.name)) {
    hold.Let();
    ShowExclamationFormatted(kFmtCannotCreate, destination.path);
    return 1;
  }
  DeleteFileAt(source.directory, source.name);
  return 0;
}

// The copy of a file already open at input: the source is deleted afterwards only while it is
// still the file that was copied, so a file that took its name meanwhile is never lost.
int CopyOpenFile(FileHandle input, const FilePlace& source, const FilePlace& destination, IndexHold& hold) {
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
    // No other run waits on VOK.INI through the long part of a copy.
    const ProfileLock::Meanwhile letGo(hold.lock);
    result = CopyFileData(input, partial.file, watch);
  }
  EndProgress();
  if (result == CopyResult::kComplete) {
    result = FinishCopy(input, &partial, destination, haveStamp ? &stamp : nullptr, verify ? &digest : nullptr, hold);
  }
  if (result != CopyResult::kComplete) {
    DiscardPartialFile(&partial);
    hold.Let();
  }
  SetCursor(keptCursor);
  CloseFile(input);
  switch (result) {
    case CopyResult::kComplete:
      if (SameUnchangedInode(EntryFactsAt(source.directory, source.name), copied)) {
        DeleteFileAt(source.directory, source.name);
      }
      return 0;
    case CopyResult::kSourceChanged:
      ShowExclamationFormatted(kFmtChangedWhileCopied, source.path);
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

int CopyThenDelete(const FilePlace& source, const FilePlace& destination, IndexHold& hold) {
  if (EntryFactsAt(source.directory, source.name).kind == EntryKind::Link) {
    hold.Let();
    return CopyLinkThenDelete(source, destination, hold);
  }
  // Opened before the lock is let go: the file copied is the one the caller checked.
  const FileHandle input = OpenFileForReadingAt(source.directory, source.name);
  hold.Let();
  if (input == kNoFileHandle) {
    ShowExclamationFormatted(kFmtCannotOpen, source.path);
    return 1;
  }
  return CopyOpenFile(input, source, destination, hold);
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

bool StillWanted(const MoveOptions& options) {
  return options.stillWanted == nullptr || options.stillWanted(options.context);
}

// What a move that may replace the destination checks first; false after saying why.
bool MayPlaceOver(const FilePlace& source, const FilePlace& destination) {
  const EntryFacts there = EntryFactsAt(destination.directory, destination.name);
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

}  // namespace

int MoveFileTo(const FilePlace& source, const FilePlace& destination, const MoveOptions& options) {
  if (destination.directory == kNoDirectory) {
    ShowExclamationFormatted(kFmtCannotCreate, destination.path);
    return 1;
  }
  IndexHold hold{options.lock};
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
  if (!MayPlaceOver(source, destination)) {
    hold.Let();
    return 1;
  }
  hold.Take();
  if (!checked && !StillWanted(options)) {
    hold.Let();
    return 1;
  }
  if (tried != RenameResult::CrossDevice && RenameFile(source, destination) == 0) return 0;
  return CopyThenDelete(source, destination, hold);
}

int RenameFile(const FilePlace& source, const FilePlace& destination) {
  return RenameAt(source.directory, source.name, destination.directory, destination.name) ? 0 : 1;
}

int CopyThenDelete(const FilePlace& source, const FilePlace& destination) {
  IndexHold hold{nullptr};
  return CopyThenDelete(source, destination, hold);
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
