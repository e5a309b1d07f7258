// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of VOK's hidden items: its entries written, held and removed, and the sweep that
// removes what killed processes left.
#include "mover/copy_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "mover/file_tree.h"
#include "platform/posix_io.h"
#include "profile/profile.h"

namespace {

constexpr const char* kJournalFolder = "partial-copies";
constexpr const char* kFormat = "vok-journal-1";
constexpr std::size_t kEntryNameLength = 32;

// File systems that make up inode numbers as they go (FAT and exFAT number an inode when it is
// read, a FUSE file system as its daemon likes): there an item is known by its directory's path
// and its hidden name alone, which cannot be guessed. They keep no owners apart either: whoever
// may write such a mount may change anything on it.
bool InodesAreMadeUp(long type) {
  return type == MSDOS_SUPER_MAGIC || type == kExfatMagic || type == kFuseMagic;
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
  unsigned char random[32];
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::getrandom(random + got, bytes - got, 0);
    if (n < 0 && errno != EINTR) std::abort();  // no name may ever be guessable
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    text.push_back(kDigits[random[i] >> 4]);
    text.push_back(kDigits[random[i] & 15]);
  }
  return text;
}

namespace {

bool IsEntryName(const char* name) {
  std::size_t length = 0;
  for (; name[length] != '\0'; ++length) {
    const char c = name[length];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return length == kEntryNameLength;
}

enum class Missing { Make, Leave };

// The journal folder, private to the user, open for one use; fd is -1 when it is missing (and
// not to be made), or is not the user's alone.
struct JournalFolder {
  int fd = -1;
  explicit JournalFolder(Missing missing) {
    const std::string config = GetWindowsDirectory();
    const std::string path = config + kJournalFolder;
    if (missing == Missing::Make) {
      MakePrivateDirectories(config);
      ::mkdir(path.c_str(), 0700);
    }
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)) {
      ::close(fd);
      fd = -1;
    }
  }
  ~JournalFolder() {
    if (fd >= 0) ::close(fd);
  }
  JournalFolder(const JournalFolder&) = delete;
  JournalFolder& operator=(const JournalFolder&) = delete;
};

// Where a hidden item lies: the directory's real path, its identity and its file system's type.
struct DirectoryIdentity {
  std::string path;
  std::uint64_t device = 0, inode = 0;
  long type = 0;
};

bool IdentityOfDirectory(int fd, DirectoryIdentity* identity) {
  char target[4096];
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(self.c_str(), target, sizeof target);
  struct stat info {};
  struct statfs system {};
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || ::fstat(fd, &info) != 0 ||
      ::fstatfs(fd, &system) != 0) {
    return false;
  }
  identity->path.assign(target, static_cast<std::size_t>(length));
  identity->device = info.st_dev;
  identity->inode = info.st_ino;
  identity->type = static_cast<long>(system.f_type);
  return true;
}

bool SameDirectory(const DirectoryIdentity& recorded, const DirectoryIdentity& now) {
  if (recorded.type != now.type) return false;
  if (InodesAreMadeUp(now.type)) return recorded.path == now.path;
  return recorded.device == now.device && recorded.inode == now.inode;
}

// The source a whole copy waits on before it takes its place (JournalEntry::Finishing).
struct Finishing {
  std::string destinationName;
  bool overWhatIsThere = false;
  DirectoryIdentity sourceDirectory;
  std::string sourceName;
  std::uint64_t inode = 0;
  std::int64_t changedSeconds = 0;
  long changedNanoseconds = 0;
  std::int64_t size = 0, modifiedSeconds = 0;
};

// An entry as read back: fields separated by NUL bytes, so that any path fits.
struct Entry {
  DirectoryIdentity directory;
  std::string hiddenName;
  bool identified = false;
  ItemIdentity item;
  bool finishing = false;
  Finishing finish;
};

std::uint64_t Number(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

bool ParseEntry(const std::string& text, Entry* entry) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
    fields.push_back(text.substr(at, end - at));
  }
  if (fields.size() < 6 || fields[0] != kFormat || fields[5].empty()) return false;
  entry->directory.path = fields[1];
  entry->directory.device = Number(fields[2]);
  entry->directory.inode = Number(fields[3]);
  entry->directory.type = static_cast<long>(std::strtoll(fields[4].c_str(), nullptr, 10));
  entry->hiddenName = fields[5];
  if (fields.size() >= 12 && fields[6] == "item") {
    entry->identified = true;
    entry->item.inode = Number(fields[7]);
    entry->item.type = static_cast<unsigned>(Number(fields[8]));
    entry->item.haveBirth = fields[9] == "1";
    entry->item.birthSeconds = static_cast<std::int64_t>(std::strtoll(fields[10].c_str(), nullptr, 10));
    entry->item.birthNanoseconds = std::strtol(fields[11].c_str(), nullptr, 10);
  }
  constexpr std::size_t kFinishFields = 13;
  if (entry->identified && fields.size() >= 12 + kFinishFields && fields[12] == "finish") {
    Finishing& finish = entry->finish;
    finish.destinationName = fields[13];
    finish.sourceDirectory.path = fields[14];
    finish.sourceDirectory.device = Number(fields[15]);
    finish.sourceDirectory.inode = Number(fields[16]);
    finish.sourceDirectory.type = static_cast<long>(std::strtoll(fields[17].c_str(), nullptr, 10));
    finish.sourceName = fields[18];
    finish.inode = Number(fields[19]);
    finish.changedSeconds = static_cast<std::int64_t>(std::strtoll(fields[20].c_str(), nullptr, 10));
    finish.changedNanoseconds = std::strtol(fields[21].c_str(), nullptr, 10);
    finish.overWhatIsThere = fields[22] == "over";
    finish.size = static_cast<std::int64_t>(std::strtoll(fields[23].c_str(), nullptr, 10));
    finish.modifiedSeconds = static_cast<std::int64_t>(std::strtoll(fields[24].c_str(), nullptr, 10));
    entry->finishing = !finish.destinationName.empty() && !finish.sourceName.empty();
  }
  return true;
}

std::string Field(const std::string& text) { return text + std::string(1, '\0'); }

std::string ItemFields(const ItemIdentity& item) {
  return Field("item") + Field(std::to_string(item.inode)) + Field(std::to_string(item.type)) +
         Field(item.haveBirth ? "1" : "0") +
         Field(std::to_string(item.birthSeconds)) + Field(std::to_string(item.birthNanoseconds));
}

bool ReadAll(int fd, std::string* text) {
  char buffer[8192];
  text->clear();
  for (off_t at = 0;;) {
    const ssize_t got = RetryOnInterrupt([&] { return ::pread(fd, buffer, sizeof buffer, at); });
    if (got < 0) return false;
    if (got == 0) return true;
    text->append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

bool IdentityFromStatx(const struct statx& info, ItemIdentity* identity) {
  identity->type = info.stx_mode & S_IFMT;
  identity->inode = info.stx_ino;
  identity->haveBirth = (info.stx_mask & STATX_BTIME) != 0;
  identity->birthSeconds = identity->haveBirth ? info.stx_btime.tv_sec : 0;
  identity->birthNanoseconds = identity->haveBirth ? static_cast<long>(info.stx_btime.tv_nsec) : 0;
  return true;
}

bool SameItem(const ItemIdentity& recorded, const ItemIdentity& now, long type) {
  if (recorded.type != now.type) return false;
  if (InodesAreMadeUp(type)) return true;
  if (recorded.inode != now.inode) return false;
  return !recorded.haveBirth || !now.haveBirth ||
         (recorded.birthSeconds == now.birthSeconds && recorded.birthNanoseconds == now.birthNanoseconds);
}

// Nothing of the user's can be lost with it: an empty file or folder (which is removed here, as
// only an empty one can be), or a link. Only such an item may be removed when its process died
// before it could record what it had made.
bool HoldsNothing(int directory, const char* name, const struct statx& info) {
  if (S_ISLNK(info.stx_mode)) return true;
  if (S_ISREG(info.stx_mode)) return info.stx_size == 0;
  if (!S_ISDIR(info.stx_mode)) return false;
  return ::unlinkat(directory, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

enum class Swept { Removed, Kept, NotOurs };

// The stale entry's item, removed when it still is VOK's.
Swept RemoveStaleItem(int directory, const Entry& entry) {
  struct statx info {};
  const char* name = entry.hiddenName.c_str();
  if (::statx(directory, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    return errno == ENOENT ? Swept::Removed : Swept::Kept;
  }
  if (info.stx_uid != ::geteuid()) return Swept::NotOurs;
  if (!entry.identified && !HoldsNothing(directory, name, info)) return Swept::NotOurs;
  ItemIdentity now;
  IdentityFromStatx(info, &now);
  if (entry.identified && !SameItem(entry.item, now, entry.directory.type)) return Swept::NotOurs;
  if (S_ISDIR(info.stx_mode)) return RemoveTreeAt(directory, entry.hiddenName) ? Swept::Removed : Swept::Kept;
  return ::unlinkat(directory, name, 0) == 0 || errno == ENOENT ? Swept::Removed : Swept::Kept;
}

// A whole copy whose process died while it finished: the source still there, unchanged, means
// the move had not happened (the copy goes, as any stale item); a source gone means it had, and
// the copy takes its place, where that is free.
bool SourceStillThere(const Finishing& finish) {
  const int directory = ::open(finish.sourceDirectory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DirectoryIdentity found;
  const bool same = directory >= 0 && IdentityOfDirectory(directory, &found) && SameDirectory(finish.sourceDirectory, found);
  struct stat info {};
  const int looked = same ? ::fstatat(directory, finish.sourceName.c_str(), &info, AT_SYMLINK_NOFOLLOW) : -1;
  const int error = errno;
  if (directory >= 0) ::close(directory);
  // What cannot be looked at is never taken for gone.
  if (!same || (looked != 0 && error != ENOENT)) return true;
  if (looked != 0) return false;
  // Where inode numbers are made up they change once the inode has left the cache, and so may
  // the times' fractions: the file is known by its length and its last write then. One that
  // differs stays beside the copy rather than cost the copy.
  if (InodesAreMadeUp(finish.sourceDirectory.type)) {
    return info.st_size == finish.size && info.st_mtim.tv_sec == finish.modifiedSeconds;
  }
  return info.st_ino == finish.inode && info.st_ctim.tv_sec == finish.changedSeconds &&
         info.st_ctim.tv_nsec == finish.changedNanoseconds;
}

Swept FinishStaleItem(int directory, const Entry& entry) {
  if (SourceStillThere(entry.finish)) return RemoveStaleItem(directory, entry);
  struct statx info {};
  if (::statx(directory, entry.hiddenName.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    return errno == ENOENT ? Swept::Removed : Swept::Kept;
  }
  ItemIdentity now;
  IdentityFromStatx(info, &now);
  if (info.stx_uid != ::geteuid() || !SameItem(entry.item, now, entry.directory.type)) return Swept::NotOurs;
  const bool placed = entry.finish.overWhatIsThere
                          ? RenameAt(directory, entry.hiddenName, directory, entry.finish.destinationName)
                          : RenameNoReplaceAt(directory, entry.hiddenName, directory, entry.finish.destinationName) ==
                                RenameResult::Renamed;
  if (!placed) return Swept::Kept;  // its place is taken: it stays VOK's, hidden, until it is free
  FlushDirectory(directory);
  return Swept::Removed;
}

// One entry of the journal: left alone while its process holds it; otherwise its item removed
// where it is VOK's and the entry with it. True when its hidden name (*hidden) lies in `listing`
// and is VOK's.
bool SweepEntry(int journal, const char* file, const DirectoryIdentity* listing, std::string* hidden) {
  const int fd = ::openat(journal, file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool live = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  std::string text;
  Entry entry;
  const bool parsed = ReadAll(fd, &text) && ParseEntry(text, &entry);
  bool listed = parsed && listing != nullptr && SameDirectory(entry.directory, *listing);
  *hidden = entry.hiddenName;
  if (!live) {
    // Written only in part: its process died before it took any name.
    Swept swept = Swept::Removed;
    if (parsed) {
      swept = Swept::Kept;
      const int directory = ::open(entry.directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      DirectoryIdentity found;
      if (directory >= 0 && IdentityOfDirectory(directory, &found) && SameDirectory(entry.directory, found)) {
        swept = entry.finishing ? FinishStaleItem(directory, entry) : RemoveStaleItem(directory, entry);
      }
      if (directory >= 0) ::close(directory);
    }
    if (swept == Swept::NotOurs) listed = false;
    if (swept != Swept::Kept) ::unlinkat(journal, file, 0);
  }
  ::close(fd);
  return listed;
}

}  // namespace

bool IdentityOfOpen(int fd, ItemIdentity* identity) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0) return false;
  return IdentityFromStatx(info, identity);
}

JournalEntry::~JournalEntry() {
  // An entry still open belongs to an item that is still there: the lock goes with the
  // descriptor, and the next sweep removes the item.
  if (fd_ >= 0) ::close(fd_);
}

JournalEntry::JournalEntry(JournalEntry&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)) {}

JournalEntry& JournalEntry::operator=(JournalEntry&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    file_ = std::move(other.file_);
  }
  return *this;
}

bool JournalEntry::Begin(DirHandle directory, const std::string& hiddenName, const ItemIdentity* item) {
  End();
  const JournalFolder folder(Missing::Make);
  const int journal = folder.fd;
  DirectoryIdentity where;
  if (journal < 0 || directory == kNoDirectory || hiddenName.empty() || !IdentityOfDirectory(directory, &where)) {
    return false;
  }
  std::string text = Field(kFormat) + Field(where.path) + Field(std::to_string(where.device)) +
                     Field(std::to_string(where.inode)) + Field(std::to_string(where.type)) + Field(hiddenName);
  if (item != nullptr) text += ItemFields(*item);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::string file = RandomHex(kEntryNameLength / 2);
    const int fd = ::openat(journal, file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A sweep that opened the new, empty entry before it was locked takes it for the leftover
    // of a process that died before writing it, and removes it: then it is made again.
    struct stat opened {}, named {};
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                      ::fstatat(journal, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      opened.st_ino == named.st_ino;
    if (!held) {
      ::close(fd);
      continue;
    }
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
      ::unlinkat(journal, file.c_str(), 0);
      ::close(fd);
      return false;
    }
    FlushDirectory(journal);
    fd_ = fd;
    file_ = file;
    return true;
  }
  return false;
}

bool JournalEntry::Append(const ItemIdentity& item) { return AppendText(ItemFields(item)); }

bool JournalEntry::AppendText(const std::string& text) {
  if (fd_ < 0) return false;
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  return end >= 0 && WriteAll(fd_, text) && ::fdatasync(fd_) == 0;
}

bool JournalEntry::Finishing(const std::string& destinationName, DirHandle sourceDirectory, const std::string& sourceName,
                             const EntryFacts& source, Finish finish) {
  DirectoryIdentity where;
  if (destinationName.empty() || !IdentityOfDirectory(sourceDirectory, &where)) return false;
  return AppendText(Field("finish") + Field(destinationName) + Field(where.path) + Field(std::to_string(where.device)) +
                    Field(std::to_string(where.inode)) + Field(std::to_string(where.type)) + Field(sourceName) +
                    Field(std::to_string(source.inode)) + Field(std::to_string(source.changedSeconds)) +
                    Field(std::to_string(source.changedNanoseconds)) +
                    Field(finish == Finish::OverWhatIsThere ? "over" : "free") + Field(std::to_string(source.size)) +
                    Field(std::to_string(source.modifiedSeconds)));
}

bool JournalEntry::Identify(int fd) {
  ItemIdentity item;
  return IdentityOfOpen(fd, &item) && Append(item);
}

bool JournalEntry::IdentifyAt(DirHandle directory, const std::string& hiddenName, unsigned type) {
  struct statx info {};
  ItemIdentity item;
  return ::statx(directory, hiddenName.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) == 0 &&
         (info.stx_mode & S_IFMT) == type && info.stx_uid == ::geteuid() && IdentityFromStatx(info, &item) &&
         Append(item);
}

void JournalEntry::End() {
  if (fd_ < 0) return;
  const JournalFolder folder(Missing::Leave);
  if (folder.fd >= 0) ::unlinkat(folder.fd, file_.c_str(), 0);
  ::close(fd_);
  fd_ = -1;
  file_.clear();
}

std::vector<std::string> SweepJournal(DirHandle directory) {
  std::vector<std::string> ours;
  const JournalFolder folder(Missing::Leave);
  const int journal = folder.fd;
  if (journal < 0) return ours;
  DirectoryIdentity listing;
  const bool haveListing = directory != kNoDirectory && IdentityOfDirectory(directory, &listing);
  // A handle of its own, read from the start; entries are removed only once read past.
  const int fd = ::openat(journal, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    return ours;
  }
  while (const struct dirent* file = ::readdir(dir)) {
    if (!IsEntryName(file->d_name)) continue;
    std::string hidden;
    if (SweepEntry(journal, file->d_name, haveListing ? &listing : nullptr, &hidden)) ours.push_back(hidden);
  }
  ::closedir(dir);
  return ours;
}
