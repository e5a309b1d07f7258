// SPDX-License-Identifier: GPL-3.0-or-later
// The work of a drop run: each dropped name deleted, or moved into the recover directory and recorded.
#pragma once

#include <string>
#include <vector>

#include "mover/file_transfer.h"
#include "platform/files.h"
#include "store/recover_index.h"

class StoreCommand;
struct DropPlacing;

// What a shell's drop asks beyond the settings (rm's -f, -i and -v); the defaults ask nothing.
struct DropHooks {
  // A name that names nothing is passed over without a message, and is no failure.
  bool missingIsNoError = false;
  // Asked before each item that can be dropped is deleted or moved; false passes over it, as an
  // answer No does.
  bool (*mayDrop)(const std::string& asWritten, bool folder, void* context) = nullptr;
  // Told of each item dropped: the path it now has in the recover directory, "" when deleted.
  void (*dropped)(const std::string& asWritten, const std::string& keptAs, void* context) = nullptr;
  void* context = nullptr;
};

// What became of one dropped name.
enum class Dropped {
  Done,     // deleted, or moved into the recover directory with its entry written
  Skipped,  // left as it was because the user said No
  Failed,   // left as it was (or put back) after a failure it has shown
};

// The names of one drop run, one at a time, under one command. Each name is tested, then
// deleted (SafeDelete 0) or moved into the recover directory and recorded under its key with the
// directory it came from; a folder goes whole. Each name is one step of a stretch of the
// command's lock (ProfileLock::Keep): a file's placing and its entry fall in one turn, so that
// two runs dropping one name record in the order their files arrived. A question or a copy
// lets the lock go meanwhile.
class DropRun {
 public:
  explicit DropRun(StoreCommand& command, const DropHooks& hooks = {});
  DropRun(const DropRun&) = delete;
  DropRun& operator=(const DropRun&) = delete;

  // One name as it was given (relative to the working directory, or absolute).
  Dropped Drop(const std::string& asWritten);
  // Where the item of the last Drop that was Done lies in the recover directory; "" when deleted.
  const std::string& KeptAs() const { return keptAs_; }
 private:
  // The directories the dropped names lie in, each opened (and looked at) once while names from
  // it follow.
  struct SourceDirectory {
    std::string path;
    DirHandle handle = kNoDirectory;
    EntryFacts facts;
    ~SourceDirectory() { CloseDirectory(handle); }
    DirHandle Open(const std::string& directory);
  };

  bool MayReplaceRecoverable(const std::string& asWritten, const RecoverableItem& recoverable);
  Dropped DeleteFolder(const std::string& asWritten, const std::string& name);
  Dropped MoveIntoRecoverDirectory(const std::string& asWritten, const std::string& name, bool folder);
  Dropped DropFile(DropPlacing& placing, const FilePlace& destination);
  Dropped DropTree(DropPlacing& placing, const FilePlace& destination);

  StoreCommand& command_;
  const DropHooks hooks_;
  std::string keptAs_;
  EntryFacts recoverItself_;
  bool profileWritable_;  // a VOK.INI that refuses writes would leave every file unrecorded
  SourceDirectory source_;
};

// The whole run: every name dropped in turn, under the command's lock in stretches, with progress
// shown for many names or a long copy; after a Cancel the names not yet reached stay where they
// are. Returns how many names were left as they were because of a failure (a missing or
// read-only file, one that could not be moved or recorded); an answer No is not a failure.
int DropFiles(StoreCommand& command, const std::vector<std::string>& names, const DropHooks& hooks = {});
