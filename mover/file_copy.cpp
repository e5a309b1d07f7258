// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a copy across file systems, over POSIX descriptors relative to directory handles.
#include "mover/file_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/magic.h>
#include <sys/statfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mover/file_attributes.h"
#include "mover/partial_files.h"
#include "platform/posix_io.h"

namespace {

// Gives the unnamed file open at fd the name in directory: through /proc, which any user may
// do, else by descriptor, which needs a privilege. False when the name is taken or neither way works.
bool LinkUnnamedFile(int fd, DirHandle directory, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0;
}

constexpr long kCoarseTimeSystems[] = {MSDOS_SUPER_MAGIC, kExfatMagic, kFuseMagic, NFS_SUPER_MAGIC,
                                       SMB_SUPER_MAGIC,   0xFE534D42 /* SMB2 */, 0xFF534D42 /* CIFS */,
                                       V9FS_MAGIC};

// The copy still lies at its hidden name. Whoever may write the directory sees that name and may
// rename anything to it meanwhile (a file of the user's, say), which is then never put in place
// nor removed.
bool CopyAtHiddenName(const PartialFile& partial) {
  struct stat copy {}, there {};
  return ::fstat(partial.file, &copy) == 0 &&
         ::fstatat(partial.directory, partial.hiddenName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
         copy.st_dev == there.st_dev && copy.st_ino == there.st_ino;
}

// Takes a hidden name in directory for make(hidden), once the journal lists it. Unless its
// identity is known already, the journal learns what was made there: from the descriptor make
// opened (*made), else from a look at the name, which must show a link of the user's. False when
// either cannot be done; what was made and cannot be proved VOK's is left.
template <typename Make>
bool TakeHiddenName(DirHandle directory, const std::string& destinationName, std::string* hidden,
                    JournalEntry* journal, const ItemIdentity* known, const FileHandle* made, Make make) {
  *hidden = PartialNameFor(destinationName);
  if (hidden->empty() || !journal->Begin(directory, *hidden, known)) return false;
  if (make(*hidden)) {
    if (known != nullptr) return true;
    if (made != nullptr ? journal->Identify(*made) : journal->IdentifyAt(directory, *hidden, S_IFLNK)) return true;
  }
  journal->End();
  hidden->clear();
  return false;
}

// Data and holes, a segment at a time: each(offset, bytes, size) for every chunk of data, with
// the file positioned past it; the holes between are skipped. Where the file system cannot say
// where its holes are, all of it is data.
template <typename Each>
CopyResult WalkData(FileHandle from, Each each) {
  static std::array<char, kCopyChunkSize> buffer;  // VOK has one thread; the buffer is not on the stack
  off_t position = 0;
  bool knowsHoles = true;
  for (;;) {
    off_t data = position, hole = std::numeric_limits<off_t>::max();
    if (knowsHoles) {
      data = ::lseek(from, position, SEEK_DATA);
      if (data < 0 && errno == ENXIO) return CopyResult::kComplete;  // only a hole is left, or nothing
      if (data >= 0) hole = ::lseek(from, data, SEEK_HOLE);
      if (data < 0 || hole < 0) {
        knowsHoles = false;
        data = position;
        hole = std::numeric_limits<off_t>::max();
      }
    }
    if (::lseek(from, data, SEEK_SET) != data) return CopyResult::kReadFailed;
    for (off_t at = data; at < hole;) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(hole - at, buffer.size()));
      const ssize_t got = RetryOnInterrupt([&] { return ::read(from, buffer.data(), want); });
      if (got < 0) return CopyResult::kReadFailed;
      if (got == 0) return CopyResult::kComplete;
      const CopyResult result = each(at, buffer.data(), static_cast<std::size_t>(got));
      if (result != CopyResult::kComplete) return result;
      at += got;
    }
    position = hole;
  }
}

}  // namespace

void IgnoreFileSizeSignal() {
  static bool done = false;
  if (!done) {
    ::signal(SIGXFSZ, SIG_IGN);
    done = true;
  }
}

bool ReadLinkAt(DirHandle directory, const std::string& name, std::string* target) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
  target->assign(buffer, static_cast<std::size_t>(length));
  return true;
}

FileHandle OpenFileForReadingAt(DirHandle directory, const std::string& name) {
  if (directory == kNoDirectory || name.empty()) return kNoFileHandle;
  const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kNoFileHandle;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kNoFileHandle;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

bool TakeFileStamp(FileHandle file, FileStamp* stamp) {
  struct stat info;
  if (::fstat(file, &info) != 0) return false;
  stamp->modifiedSeconds = info.st_mtim.tv_sec;
  stamp->modifiedNanoseconds = info.st_mtim.tv_nsec;
  stamp->accessedSeconds = info.st_atim.tv_sec;
  stamp->accessedNanoseconds = info.st_atim.tv_nsec;
  stamp->mode = info.st_mode;
  stamp->owner = info.st_uid;
  stamp->group = info.st_gid;
  return true;
}

bool RefusesCreate(const EntryFacts& destination) {
  return destination.kind == EntryKind::Directory || destination.readOnly;
}

bool DestinationRefusedAt(DirHandle directory, const std::string& name) {
  return RefusesCreate(EntryFactsAt(directory, name));
}

bool CreatePartialFile(DirHandle directory, const std::string& destinationName, PartialFile* partial) {
  *partial = PartialFile{};
  if (directory == kNoDirectory || DestinationRefusedAt(directory, destinationName)) return false;
  IgnoreFileSizeSignal();
  partial->directory = directory;
  partial->file = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (partial->file >= 0) return true;
  // No unnamed files here: the copy is written under its hidden name instead.
  auto create = [&](const std::string& hidden) {
    partial->file = ::openat(directory, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return partial->file >= 0;
  };
  if (TakeHiddenName(directory, destinationName, &partial->hiddenName, &partial->journal, nullptr, &partial->file,
                     create)) {
    return true;
  }
  if (partial->file >= 0) CloseFile(partial->file);
  partial->file = kNoFileHandle;
  return false;
}

bool NamePartialFile(PartialFile* partial, const std::string& destinationName) {
  if (partial->file == kNoFileHandle) return false;
  if (!partial->hiddenName.empty()) return true;
  ItemIdentity identity;
  if (!IdentityOfOpen(partial->file, &identity)) return false;
  auto link = [&](const std::string& hidden) { return LinkUnnamedFile(partial->file, partial->directory, hidden); };
  return TakeHiddenName(partial->directory, destinationName, &partial->hiddenName, &partial->journal, &identity, nullptr,
                        link);
}

bool PartialFileInPlace(const PartialFile& partial) {
  return partial.file != kNoFileHandle && (partial.hiddenName.empty() || CopyAtHiddenName(partial));
}

bool CommitPartialFile(PartialFile* partial, const std::string& destinationName) {
  if (partial->file == kNoFileHandle || destinationName.empty()) return false;
  if (partial->hiddenName.empty() && !LinkUnnamedFile(partial->file, partial->directory, destinationName)) {
    // A free name takes the copy at once; a taken one is replaced through a hidden name, which
    // the journal lists before it is taken.
    ItemIdentity identity;
    if (errno != EEXIST || !IdentityOfOpen(partial->file, &identity)) return false;
    auto link = [&](const std::string& hidden) { return LinkUnnamedFile(partial->file, partial->directory, hidden); };
    if (!TakeHiddenName(partial->directory, destinationName, &partial->hiddenName, &partial->journal, &identity, nullptr,
                        link)) {
      return false;
    }
  }
  if (!partial->hiddenName.empty()) {
    if (!CopyAtHiddenName(*partial) ||
        ::renameat(partial->directory, partial->hiddenName.c_str(), partial->directory, destinationName.c_str()) != 0) {
      return false;
    }
    partial->hiddenName.clear();
  }
  FlushDirectory(partial->directory);
  partial->journal.End();
  CloseFile(partial->file);
  partial->file = kNoFileHandle;
  return true;
}

void LeavePartialFileToTheNextRun(PartialFile* partial) {
  // The entry's lock goes with this process; until then nobody sweeps it.
  static std::vector<JournalEntry>& left = *new std::vector<JournalEntry>;
  if (partial->file != kNoFileHandle) CloseFile(partial->file);
  left.push_back(std::move(partial->journal));
  *partial = PartialFile{};
}

void DiscardPartialFile(PartialFile* partial) {
  if (partial->file != kNoFileHandle && !partial->hiddenName.empty() && CopyAtHiddenName(*partial)) {
    ::unlinkat(partial->directory, partial->hiddenName.c_str(), 0);
  }
  if (partial->file != kNoFileHandle) CloseFile(partial->file);
  partial->journal.End();
  *partial = PartialFile{};
}

namespace {

// The link's owner, attributes and times from the link it was made from.
void KeepLinkFacts(DirHandle directory, const std::string& name, DirHandle sourceDirectory, const std::string& source) {
  struct stat info {};
  if (sourceDirectory == kNoDirectory || ::fstatat(sourceDirectory, source.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return;
  }
  KeepAttributes({-1, sourceDirectory, source.c_str()}, {-1, directory, name.c_str()},
                 {static_cast<unsigned>(info.st_mode), info.st_uid, info.st_gid});
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ::utimensat(directory, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

bool PlaceLinkAt(DirHandle directory, const std::string& destinationName, const std::string& target,
                 DirHandle sourceDirectory, const std::string& source) {
  if (directory == kNoDirectory || DestinationRefusedAt(directory, destinationName)) return false;
  if (::symlinkat(target.c_str(), directory, destinationName.c_str()) == 0) {
    KeepLinkFacts(directory, destinationName, sourceDirectory, source);
    FlushDirectory(directory);
    return true;
  }
  if (errno != EEXIST) return false;
  std::string hidden;
  JournalEntry journal;
  auto make = [&](const std::string& name) { return ::symlinkat(target.c_str(), directory, name.c_str()) == 0; };
  if (!TakeHiddenName(directory, destinationName, &hidden, &journal, nullptr, nullptr, make)) return false;
  KeepLinkFacts(directory, hidden, sourceDirectory, source);
  if (::renameat(directory, hidden.c_str(), directory, destinationName.c_str()) != 0) {
    ::unlinkat(directory, hidden.c_str(), 0);
    journal.End();
    return false;
  }
  FlushDirectory(directory);
  journal.End();
  return true;
}

void ContentDigest::Add(std::uint64_t offset, const char* data, std::size_t size) {
  // A jump over a hole is part of what the digest sees.
  if (offset != next_) {
    hash_ = (hash_ ^ offset) * 0x100000001b3ull;
    hash_ ^= hash_ >> 29;
  }
  for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
  next_ = offset + size;
}

namespace {

constexpr std::size_t kHoleBlock = 4096;

bool AllZero(const char* data, std::size_t size) {
  return size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
}

// The chunk's data written at its place, blocks of zeros left as holes where the source is
// sparse but cannot say where (`cp -a` does the same): the copy takes no more room than the source.
bool WriteChunk(FileHandle to, off_t at, const char* data, std::size_t size, bool zerosAreHoles) {
  for (std::size_t start = 0; start < size;) {
    std::size_t stop = start;
    auto block = [&](std::size_t from) { return std::min(kHoleBlock, size - from); };
    while (stop < size && !(zerosAreHoles && AllZero(data + stop, block(stop)))) stop += block(stop);
    if (stop > start) {
      const off_t place = at + static_cast<off_t>(start);
      if (::lseek(to, place, SEEK_SET) != place || !WriteAll(to, std::string_view(data + start, stop - start))) {
        return false;
      }
    }
    while (stop < size && zerosAreHoles && AllZero(data + stop, block(stop))) stop += block(stop);
    start = stop;
  }
  return true;
}

}  // namespace

CopyResult CopyFileData(FileHandle from, FileHandle to, const CopyWatch& watch) {
  off_t end = 0;
  struct stat source {};
  const bool zerosAreHoles = ::fstat(from, &source) == 0 && source.st_blocks * 512 < source.st_size;
  CopyResult result = WalkData(from, [&](off_t at, const char* data, std::size_t size) {
    if (!WriteChunk(to, at, data, size, zerosAreHoles)) return CopyResult::kWriteFailed;
    if (watch.digest != nullptr) watch.digest->Add(static_cast<std::uint64_t>(at), data, size);
    end = at + static_cast<off_t>(size);
    if (watch.eachChunk != nullptr && !watch.eachChunk(watch.context, static_cast<std::uint64_t>(end))) {
      return CopyResult::kStopped;
    }
    return CopyResult::kComplete;
  });
  // A hole at the end is the copy's length, without a byte written; a file system that cannot
  // lengthen a file so (FAT through FUSE) gets its last byte written instead.
  struct stat info {};
  if (result == CopyResult::kComplete && ::fstat(from, &info) == 0 && info.st_size > end &&
      ::ftruncate(to, info.st_size) != 0 &&
      RetryOnInterrupt([&] { return ::pwrite(to, "", 1, info.st_size - 1); }) != 1) {
    result = CopyResult::kWriteFailed;
  }
  return result;
}

bool DigestFileData(FileHandle file, std::uint64_t* digest) {
  ContentDigest content;
  const CopyResult result = WalkData(file, [&](off_t at, const char* data, std::size_t size) {
    content.Add(static_cast<std::uint64_t>(at), data, size);
    return CopyResult::kComplete;
  });
  *digest = content.value();
  return result == CopyResult::kComplete;
}

bool TimesMayMissAWrite(FileHandle file) {
  struct statfs system {};
  struct stat info {};
  if (::fstatfs(file, &system) != 0 || ::fstat(file, &info) != 0) return true;
  for (const long type : kCoarseTimeSystems) {
    if (static_cast<long>(system.f_type) == type) return true;
  }
  return info.st_ctim.tv_nsec == 0;
}

bool GiveFileTimes(FileHandle file, const FileStamp& stamp) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(stamp.accessedSeconds);
  times[0].tv_nsec = stamp.accessedNanoseconds;
  times[1].tv_sec = static_cast<time_t>(stamp.modifiedSeconds);
  times[1].tv_nsec = stamp.modifiedNanoseconds;
  return ::futimens(file, times) == 0;
}

bool FlushFile(FileHandle file) { return ::fsync(file) == 0; }

bool CloseFile(FileHandle file) {
  // On Linux the descriptor is released even when close reports EINTR; it must not be retried.
  return ::close(file) == 0 || errno == EINTR;
}
