// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a copy across file systems: open, stamp, create the copy beside the destination
// (without a name while it is written), read, write, flush, and put it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

using FileHandle = int;
inline constexpr FileHandle kNoFileHandle = -1;

// The copy buffer: the platform's transfer size.
inline constexpr std::size_t kCopyChunkSize = 128 * 1024;

// What a copy carries over from its source: the times with nanoseconds and the permission bits.
struct FileStamp {
  std::int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  std::int64_t accessedSeconds = 0;
  long accessedNanoseconds = 0;
  unsigned permissions = 0600;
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
// writing, unnamed where the file system allows it, else under a hidden name of VOK's that
// carries VOK's mark. The destination itself is not touched until CommitPartialFile.
struct PartialFile {
  DirHandle directory = kNoDirectory;
  FileHandle file = kNoFileHandle;
  std::string hiddenName;  // "" while the copy has no name
};
bool CreatePartialFile(DirHandle directory, const std::string& destinationName, PartialFile* partial);
// Gives the finished copy the destination's name (replacing what lies there in one step) and
// then its permission bits (without set-id bits), flushes the directory, and closes the copy.
// False, with nothing placed, when it cannot.
bool CommitPartialFile(PartialFile* partial, const std::string& destinationName, unsigned permissions);
// Closes the copy and removes whatever name it had.
void DiscardPartialFile(PartialFile* partial);

// A symbolic link with the given target put at destinationName: made there at once when the
// name is free, else made beside it and renamed over it.
bool PlaceLinkAt(DirHandle directory, const std::string& destinationName, const std::string& target);

// The rest of `from` written to `to` through one buffer of kCopyChunkSize; a short write is a
// write failure. eachChunk, when given, is called after every chunk written with the bytes
// written so far; false from it stops the copy (kStopped), which is then not finished.
enum class CopyResult { kComplete, kReadFailed, kWriteFailed, kStopped };
CopyResult CopyFileData(FileHandle from, FileHandle to,
                        bool (*eachChunk)(void* context, std::uint64_t written) = nullptr, void* context = nullptr);

// A copy cut short by a file-size limit must fail its write and clean up, not be killed with
// its copy half made.
void IgnoreFileSizeSignal();

// Gives the times, after the last write.
bool GiveFileTimes(FileHandle file, const FileStamp& stamp);
bool FlushFile(FileHandle file);
bool CloseFile(FileHandle file);
