// The handles and steps of a copy across file systems: open, stamp, create beside the
// destination under a hidden partial name, read, write, flush, and put in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

bool IsSymbolicLink(const std::string& path);
bool ReadLinkTarget(const std::string& path, std::string* target);

// A regular file opened for reading, or kNoFileHandle. Never blocks: a FIFO, socket or device
// is refused without waiting for a writer.
FileHandle OpenFileForReading(const std::string& path);
bool TakeFileStamp(FileHandle file, FileStamp* stamp);

// The create step of a copy (OF_CREATE): refused when an existing destination is a read-only
// file (even for root) or a directory. Otherwise a new, empty, private (0600) file is opened
// for writing beside the destination under a hidden name that says what it is; the
// destination itself is not touched until CommitPartialFile. *partialPath gets that name.
bool DestinationRefused(const std::string& destination);
FileHandle CreatePartialFile(const std::string& destination, std::string* partialPath);
// A symbolic link with the given target at a partial name beside destination.
bool CreatePartialLink(const std::string& destination, const std::string& target, std::string* partialPath);

// The bytes moved, or -1 on error. A write moves what it can; the caller treats a short write
// as a failure.
long ReadFileChunk(FileHandle file, char* buffer, std::size_t size);
long WriteFileChunk(FileHandle file, const char* buffer, std::size_t size);

// Gives the permission bits (without set-id bits) and then the times, after the last write.
bool GiveFileStamp(FileHandle file, const FileStamp& stamp);
bool FlushFile(FileHandle file);
bool CloseFile(FileHandle file);

// Renames the partial file over the destination and flushes the directory, so the new entry
// is on disk before anything else is deleted.
bool CommitPartialFile(const std::string& partialPath, const std::string& destination);
void DiscardPartialFile(const std::string& partialPath);

// True for a name CreatePartialFile or CreatePartialLink makes.
bool IsPartialFileName(const std::string& name);
// A partial file no copy will finish: the process named in it is gone, or the file has not
// been written to for several minutes (a process id may have been reused).
bool IsStalePartialFile(const std::string& name, std::int64_t modifiedSeconds, std::int64_t now);
