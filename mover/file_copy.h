// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a copy across file systems: open, stamp, create the copy beside the destination
// (without a name while it is written), read, write, flush, and put it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/stat.h>

#include "mover/copy_journal.h"
#include "platform/files.h"

using FileHandle = int;
inline constexpr FileHandle kNoFileHandle = -1;

// The copy buffer: the platform's transfer size.
inline constexpr std::size_t kCopyChunkSize = 128 * 1024;

// What a copy carries over from its source: the times with nanoseconds, and what
// KeepAttributes gives (mover/file_attributes.h).
struct FileStamp {
  std::int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  std::int64_t accessedSeconds = 0;
  long accessedNanoseconds = 0;
  unsigned mode = S_IFREG | 0600;  // type and permission bits
  unsigned owner = 0, group = 0;
};

bool ReadLinkAt(DirHandle directory, const std::string& name, std::string* target);

// A regular file opened for reading, or kNoFileHandle. Never follows a link at the last step and
// never blocks: a FIFO, socket or device is refused without waiting for a writer.
FileHandle OpenFileForReadingAt(DirHandle directory, const std::string& name);
bool TakeFileStamp(FileHandle file, FileStamp* stamp);

// The create step's refusals (OF_CREATE): an existing destination that is a read-only file
// (even for root) or a directory. RefusesCreate judges what lstat already said of it.
bool RefusesCreate(const EntryFacts& destination);
bool DestinationRefusedAt(DirHandle directory, const std::string& name);

// A copy on its way to a destination in directory: a new, empty, private (0600) file open for
// writing, unnamed where the file system allows it, else under a hidden name that VOK's journal
// lists. The destination itself is not touched until CommitPartialFile.
struct PartialFile {
  DirHandle directory = kNoDirectory;
  FileHandle file = kNoFileHandle;
  std::string hiddenName;  // "" while the copy has no name
  JournalEntry journal;    // while it has a hidden name
};
bool CreatePartialFile(DirHandle directory, const std::string& destinationName, PartialFile* partial);
// Gives a finished copy that has no name yet its hidden name, in the journal first, so that a
// run killed while the copy is put in place leaves an item the next run knows. True when the
// copy has its hidden name.
bool NamePartialFile(PartialFile* partial, const std::string& destinationName);
// The copy still lies under its hidden name (nobody renamed it away or put another file
// there); true for a copy that has no name yet, which nobody can reach.
bool PartialFileInPlace(const PartialFile& partial);
// Gives the finished copy the destination's name (replacing what lies there in one step),
// flushes the directory, and closes the copy. False, with nothing placed, when it cannot.
bool CommitPartialFile(PartialFile* partial, const std::string& destinationName);
// Closes the copy and removes whatever name it had.
void DiscardPartialFile(PartialFile* partial);
// Closes the copy and keeps its hidden name and its journal entry for the rest of the run, so
// that the next run's sweep finishes what the entry says (a copy whose source is gone).
void LeavePartialFileToTheNextRun(PartialFile* partial);

// A symbolic link with the given target put at destinationName: made there at once when the
// name is free, else made beside it and renamed over it. It gets owner, group and attributes of
// the link `source` names in sourceDirectory, and its times.
bool PlaceLinkAt(DirHandle directory, const std::string& destinationName, const std::string& target,
                 DirHandle sourceDirectory, const std::string& source);

// A running digest of a file's data: what proves a source unchanged where its times cannot.
class ContentDigest {
 public:
  void Add(std::uint64_t offset, const char* data, std::size_t size);
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
  std::uint64_t next_ = 0;  // where the bytes added last ended
};

// The rest of `from` written to `to`, its holes kept as holes (SEEK_DATA and SEEK_HOLE), through
// one buffer of kCopyChunkSize; a short write is a write failure. eachChunk, when given, is
// called after every chunk with how far the copy has got; false from it stops the copy
// (kStopped), which is then not finished. digest, when given, takes every byte copied.
// kSourceChanged is the verdict of a check after the copy: the source no longer holds it.
enum class CopyResult { kComplete, kReadFailed, kWriteFailed, kStopped, kSourceChanged };
struct CopyWatch {
  bool (*eachChunk)(void* context, std::uint64_t done) = nullptr;
  void* context = nullptr;
  ContentDigest* digest = nullptr;
};
CopyResult CopyFileData(FileHandle from, FileHandle to, const CopyWatch& watch = {});
// The digest of the whole file as it is now, read as CopyFileData reads it; false on a read error.
bool DigestFileData(FileHandle file, std::uint64_t* digest);

// Where a file's times may miss a write made while it was copied: file systems that keep times
// to the second or two (FAT, exFAT), those whose times come from elsewhere (FUSE, network file
// systems), and any file whose change time has no fraction of a second. There the content is
// read again before the source goes.
bool TimesMayMissAWrite(FileHandle file);

// A copy cut short by a file-size limit must fail its write and clean up, not be killed with
// its copy half made.
void IgnoreFileSizeSignal();

// Gives the times, after the last write.
bool GiveFileTimes(FileHandle file, const FileStamp& stamp);
bool FlushFile(FileHandle file);
bool CloseFile(FileHandle file);
