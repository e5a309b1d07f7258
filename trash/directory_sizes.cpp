// SPDX-License-Identifier: GPL-3.0-or-later
// directorysizes read, changed line by line and swapped in whole, so that no reader ever sees
// half a file and no other program's lines are lost.
#include "trash/directory_sizes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

#include "platform/posix_io.h"
#include "platform/text.h"
#include "trash/entry_reader.h"
#include "trash/trash_info.h"

namespace {

constexpr const char kFileName[] = "directorysizes";
// Far more than any trash's folders take; a larger file is no cache VOK rewrites.
constexpr std::size_t kLongestFile = 16 * 1024 * 1024;
constexpr int kLockTries = 300;  // 10 ms apart: three seconds
constexpr int kSwapTries = 20;
constexpr const char kSwapPurpose[] = "sizes";  // the new file's name: .vok-sizes-RANDOM

// VOK's lock for rewriting the file: flock on the trash directory's own handle, so it needs
// no file of its own. Given up after a while: the cache is not worth a stuck command.
class SizesLock {
 public:
  explicit SizesLock(DirHandle trash) : fd_(trash) {
    for (int i = 0; i < kLockTries && !held_; ++i) {
      held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
      if (!held_ && errno != EWOULDBLOCK && errno != EINTR) break;
      if (!held_) ::usleep(10000);
    }
  }
  ~SizesLock() {
    if (held_) ::flock(fd_, LOCK_UN);
  }
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

bool ParseNumber(std::string_view text, std::int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  *value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

// One line: "SIZE MTIME NAME"; false for a line of another form.
bool ParseLine(std::string_view line, DirectorySize* size) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || second + 1 >= line.size()) return false;
  if (!ParseNumber(line.substr(0, first), &size->bytes)) return false;
  if (!ParseNumber(line.substr(first + 1, second - first - 1), &size->infoModified)) return false;
  size->name = PercentDecoded(line.substr(second + 1));
  return !size->name.empty();
}

template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    visit(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The file's text with the change made: every line kept as it was but those of the folders
// changed, then a line for each folder of set.
std::string Changed(const std::string& text, const std::vector<DirectorySize>& set, const std::set<std::string>& gone) {
  std::string out;
  ForEachLine(text, [&](std::string_view line) {
    DirectorySize size;
    if (line.empty()) return;
    if (ParseLine(line, &size) && gone.count(size.name) != 0) return;
    out.append(line);
    out.push_back('\n');
  });
  for (const DirectorySize& size : set) {
    out += std::to_string(size.bytes) + " " + std::to_string(size.infoModified) + " " + PercentEncodedPath(size.name) + "\n";
  }
  return out;
}

bool HasLineFor(const std::string& text, const std::set<std::string>& names) {
  bool found = false;
  ForEachLine(text, [&](std::string_view line) {
    DirectorySize size;
    if (!found && ParseLine(line, &size)) found = names.count(size.name) != 0;
  });
  return found;
}

// Text with every line of owed that it lacks added at its end. A rewrite of another program's
// that VOK swapped out must reach the file, even when yet another rewrite, made from VOK's file
// of that instant, took its place meanwhile.
std::string WithMissingLines(std::string text, const std::string& owed) {
  ForEachLine(owed, [&](std::string_view line) {
    if (line.empty()) return;
    const std::string whole = std::string(line) + "\n";
    const bool there = text.compare(0, whole.size(), whole) == 0 || text.find("\n" + whole) != std::string::npos;
    if (there) return;
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += whole;
  });
  return text;
}

// A file kept open, so that its inode number stays its own (a freed number is soon given to
// the next new file, which would then pass for the file read).
class HeldFile {
 public:
  HeldFile() = default;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { Close(); }
  int* Slot() {
    Close();
    return &fd_;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void TakeFrom(HeldFile* other) {
    Close();
    fd_ = std::exchange(other->fd_, -1);
  }

 private:
  int fd_ = -1;
};

// The file as it is now: its text, and whether it is there (facts then name its inode, which
// held keeps from being reused).
bool ReadCurrent(DirHandle trash, std::string* text, EntryFacts* facts, bool* present, HeldFile* held) {
  const SmallFileRead read = ReadSmallFileAt(trash, kFileName, kLongestFile, text, facts, held->Slot());
  *present = read == SmallFileRead::Read;
  return read == SmallFileRead::Read || read == SmallFileRead::Missing;
}

// The new text swapped in for the file whose inode is expected (or put where none is when
// !present). The new file is written and flushed first; the file is looked at again just before
// the swap, so that another program's rewrite meanwhile is read again (Changed) rather than
// swapped out. TheirsOut: one came in that last instant, and the swap took it out (its text in
// theirs): ours is in place, and the next try, made from theirs, must follow at once (repair:
// not flushed, so no other program reads ours in between for long).
enum class Swap { Done, TheirsOut, Changed, Failed };
Swap SwapIn(DirHandle trash, const std::string& text, bool present, const EntryFacts& expected, bool repair,
            std::string* theirs, EntryFacts* written, HeldFile* writtenHeld) {
  const std::string temporary = UnguessableName(kSwapPurpose);
  if (!WriteNewFileAt(trash, temporary, text, written, repair ? Flush::No : Flush::ToDisk, writtenHeld->Slot())) {
    return Swap::Failed;
  }
  // The directory is flushed only once the swap is done: a repair must follow at once.
  auto cleanUp = [&](Swap result) {
    ::unlinkat(trash, temporary.c_str(), 0);
    if (result == Swap::Done) FlushDirectory(trash);
    return result;
  };
  const EntryFacts now = EntryFactsAt(trash, kFileName);
  if (present ? !SameInode(now, expected) : now.kind != EntryKind::None) return cleanUp(Swap::Changed);
  if (!present) {
    if (::renameat2(trash, temporary.c_str(), trash, kFileName, RENAME_NOREPLACE) == 0) return cleanUp(Swap::Done);
    if (errno == EINVAL && ::renameat(trash, temporary.c_str(), trash, kFileName) == 0) return cleanUp(Swap::Done);
    return cleanUp(errno == EEXIST ? Swap::Changed : Swap::Failed);
  }
  if (::renameat2(trash, temporary.c_str(), trash, kFileName, RENAME_EXCHANGE) == 0) {
    // The file now at the temporary name is what was there: the one read, or another's.
    EntryFacts out;
    if (ReadSmallFileAt(trash, temporary, kLongestFile, theirs, &out) != SmallFileRead::Read) {
      return cleanUp(Swap::Failed);
    }
    return cleanUp(SameInode(out, expected) ? Swap::Done : Swap::TheirsOut);
  }
  // No exchange on this file system: a plain rename, right after the look above.
  if (errno == EINVAL && ::renameat(trash, temporary.c_str(), trash, kFileName) == 0) return cleanUp(Swap::Done);
  return cleanUp(errno == ENOENT ? Swap::Changed : Swap::Failed);
}

// Counts the blocks of what lies under the directory open at fd.
bool AddUsageBelow(int fd, int depth, std::set<std::pair<dev_t, ino_t>>* seen, std::int64_t* total);

bool AddUsage(int parent, const char* name, int depth, std::set<std::pair<dev_t, ino_t>>* seen, std::int64_t* total) {
  struct stat status {};
  if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (status.st_nlink > 1 && !S_ISDIR(status.st_mode) && !seen->insert({status.st_dev, status.st_ino}).second) {
    return true;
  }
  *total += static_cast<std::int64_t>(status.st_blocks) * 512;
  if (!S_ISDIR(status.st_mode)) return true;
  if (depth > 4096) return false;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = AddUsageBelow(fd, depth + 1, seen, total);
  ::close(fd);
  return ok;
}

bool AddUsageBelow(int fd, int depth, std::set<std::pair<dev_t, ino_t>>* seen, std::int64_t* total) {
  bool ok = true;
  const bool listed = ForEachEntryAt(fd, [&](const char* name, unsigned char) {
    if (ok) ok = AddUsage(fd, name, depth, seen, total);
  });
  return listed && ok;
}

// New files of VOK's that a run killed in its swap left behind. Only the user can make files in
// the trash directory (it is the user's and closed to others), and under the lock no run of
// VOK is in its swap: every one there is stale.
void RemoveStaleSwaps(DirHandle trash) {
  const std::string prefix = UnguessablePrefix(kSwapPurpose);
  std::vector<std::string> stale;
  ForEachEntryAt(trash, [&](const char* name, unsigned char) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) stale.push_back(name);
  });
  for (const std::string& name : stale) {
    const EntryFacts facts = EntryFactsAt(trash, name);
    if (facts.kind == EntryKind::File && facts.ownedByUser) RemoveFileAt(trash, name);
  }
}

}  // namespace

std::vector<DirectorySize> ReadDirectorySizes(const TrashDirectory& trash) {
  std::vector<DirectorySize> sizes;
  std::string text;
  if (ReadSmallFileAt(trash.Handle(), kFileName, kLongestFile, &text) != SmallFileRead::Read) return sizes;
  ForEachLine(text, [&](std::string_view line) {
    DirectorySize size;
    if (ParseLine(line, &size)) sizes.push_back(std::move(size));
  });
  return sizes;
}

bool ChangeDirectorySizes(const TrashDirectory& trash, const std::vector<DirectorySize>& set,
                          const std::vector<std::string>& drop) {
  if (!trash.IsOpen() || (set.empty() && drop.empty())) return trash.IsOpen();
  SizesLock lock(trash.Handle());
  if (!lock.Held()) return false;
  RemoveStaleSwaps(trash.Handle());
  std::set<std::string> gone(drop.begin(), drop.end());
  for (const DirectorySize& size : set) gone.insert(size.name);
  std::string text;
  EntryFacts expected;
  bool present = false;
  HeldFile held;  // the file expected, or the one of ours swapped in
  if (!ReadCurrent(trash.Handle(), &text, &expected, &present, &held)) return false;
  // Nothing to take away and nothing to add: the file stays untouched.
  if (set.empty() && !HasLineFor(text, gone)) return true;
  bool repair = false;
  std::string owed;  // what VOK swapped out of others' rewrites, to be put back
  for (int attempt = 0; attempt < kSwapTries; ++attempt) {
    std::string theirs;
    EntryFacts written;
    HeldFile writtenHeld;
    switch (SwapIn(trash.Handle(), Changed(text, set, gone), present, expected, repair, &theirs, &written, &writtenHeld)) {
      case Swap::Done: return true;
      case Swap::Failed: return false;
      case Swap::TheirsOut:
        // Ours is in place now; the next one is made from theirs and swapped for ours.
        owed += theirs;
        text = std::move(theirs);
        expected = written;
        held.TakeFrom(&writtenHeld);
        present = true;
        repair = true;
        break;
      case Swap::Changed:
        if (!ReadCurrent(trash.Handle(), &text, &expected, &present, &held)) return false;
        text = WithMissingLines(std::move(text), owed);
        repair = false;
        break;
    }
  }
  return false;
}

bool RecordFolderSize(const TrashDirectory& trash, const std::string& name) {
  const std::int64_t bytes = DiskUsageAt(trash.Files(), name);
  const EntryFacts info = EntryFactsAt(trash.Info(), name + ".trashinfo");
  if (bytes < 0 || info.kind != EntryKind::File) return false;
  return ChangeDirectorySizes(trash, {{name, bytes, info.modifiedSeconds}}, {});
}

std::int64_t DiskUsageAt(DirHandle directory, const std::string& name) {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::int64_t total = 0;
  return AddUsage(directory, name.c_str(), 0, &seen, &total) ? total : -1;
}
