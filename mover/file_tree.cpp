// SPDX-License-Identifier: GPL-3.0-or-later
// Whole folders over POSIX handles: the copy into a hidden folder, its placing, removal bottom
// up, and the careful removal of a copy's source.
//
// Each walk keeps one open folder per level of the tree (source and copy), read a few entries
// at a time, so its memory grows with the depth of the tree and not at all with its width.
//
// The copy keeps, for each file, link and special file it copied, one number made of the
// source's device, inode and change time, sorted once the copy is made (8 bytes an item, no
// names). Any change to a source since it was copied (a write, a new mode, another file
// renamed to its name) gives it a new change time, or another inode, so a source whose number
// is still among them is the very item that was copied. Where times may miss a write (FAT, FUSE,
// times of whole seconds), the number holds a digest of the file's content too, taken as it was
// copied and again, from a second read, before the file goes. Removing one name of a file of
// several changes its change time: the removal knows the time it gave it.
#include "mover/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mover/file_copy.h"
#include "mover/partial_files.h"
#include "platform/posix_io.h"
#include "platform/progress.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A copy's file system that refuses to make a link or special file at all, rather than failing
// for want of room or rights: FAT says so in many ways (EPERM, ENOSYS, EIO through FUSE).
bool CannotHold(int error) {
  for (const int failure : {ENOSPC, EDQUOT, EACCES, EROFS, EEXIST, ENAMETOOLONG, EMLINK, ENOMEM}) {
    if (error == failure) return false;
  }
  return true;
}

// The entries of one open folder, a few at a time.
class FolderReader {
 public:
  explicit FolderReader(int fd) : fd_(fd) {}
  // The next name ("." and ".." left out) and its type as the folder gives it (DT_UNKNOWN when
  // it does not); nullptr at the end, or when the folder cannot be read (failed() tells).
  const char* Next(unsigned char* type) {
    for (;;) {
      if (at_ >= size_) {
        size_ = ::getdents64(fd_, buffer_.get(), kBufferSize);
        at_ = 0;
        if (size_ <= 0) {
          failed_ = size_ < 0;
          return nullptr;
        }
      }
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_.get() + at_);
      at_ += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      *type = entry->d_type;
      return name;
    }
  }
  bool failed() const { return failed_; }
  // Nothing in it but "." and "..".
  bool Empty() {
    unsigned char type = DT_UNKNOWN;
    return Next(&type) == nullptr && !failed_;
  }

 private:
  static constexpr std::size_t kBufferSize = 4096;
  int fd_;
  std::unique_ptr<char[]> buffer_{new char[kBufferSize]};
  ssize_t size_ = 0;
  ssize_t at_ = 0;
  bool failed_ = false;
};

// What one look at an entry (its link, never what it leads to) gives, with the mount it lies on.
struct Item {
  bool present = false;
  unsigned mode = 0;  // type and permission bits
  std::uint64_t size = 0, device = 0, inode = 0, rdev = 0, mount = 0;
  bool haveMount = false;
  std::uint32_t owner = 0, group = 0, links = 1;
  struct timespec accessed {}, modified {}, changed {};
  bool isDirectory() const { return present && S_ISDIR(mode); }
  SourceOwnership ownership() const { return {mode, owner, group}; }
};

// "" looks at the open folder itself.
Item LookAt(int directory, const char* name) {
  struct statx info {};
  Item item;
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  if (::statx(directory, name, flags, STATX_BASIC_STATS | STATX_MNT_ID, &info) != 0) return item;
  item.present = true;
  item.mode = info.stx_mode;
  item.size = info.stx_size;
  item.device = ::makedev(info.stx_dev_major, info.stx_dev_minor);
  item.inode = info.stx_ino;
  item.owner = info.stx_uid;
  item.group = info.stx_gid;
  item.links = info.stx_nlink;
  item.rdev = ::makedev(info.stx_rdev_major, info.stx_rdev_minor);
  item.haveMount = (info.stx_mask & STATX_MNT_ID) != 0;
  item.mount = info.stx_mnt_id;
  item.accessed = {static_cast<time_t>(info.stx_atime.tv_sec), static_cast<long>(info.stx_atime.tv_nsec)};
  item.modified = {static_cast<time_t>(info.stx_mtime.tv_sec), static_cast<long>(info.stx_mtime.tv_nsec)};
  item.changed = {static_cast<time_t>(info.stx_ctime.tv_sec), static_cast<long>(info.stx_ctime.tv_nsec)};
  return item;
}

// Another file system, or another mount of the same one (a bind mount), starts here.
bool OnOtherMount(const Item& folder, const Item& top) {
  return folder.device != top.device || (folder.haveMount && top.haveMount && folder.mount != top.mount);
}

// A walk holds one folder open per level on each side; deep trees need more descriptors than
// the usual soft limit, and the hard limit is the user's to take.
void RaiseOpenFileLimit() {
  static bool done = false;
  if (done) return;
  done = true;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// An item's times, given last: every change to it before moves them.
bool GiveTimes(int fd, const Item& item) {
  const struct timespec times[2] = {item.accessed, item.modified};
  return ::futimens(fd, times) == 0;
}

// The same time, to the precision the copy's file system keeps (whole seconds where it keeps
// no nanoseconds).
bool SameTime(const struct timespec& copy, const struct timespec& source) {
  return copy.tv_sec == source.tv_sec && (copy.tv_nsec == 0 || copy.tv_nsec == source.tv_nsec);
}

// The number a copied item is known by (see the top of this file); where its times may miss a
// write, the digest of its content is part of it.
std::uint64_t IdentityOf(const Item& item, std::uint64_t content = 0) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ull;
  for (std::uint64_t part : {item.device, item.inode, static_cast<std::uint64_t>(item.changed.tv_sec),
                             static_cast<std::uint64_t>(item.changed.tv_nsec), content}) {
    hash ^= part + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    hash = (hash ^ (hash >> 31)) * 0xbf58476d1ce4e5b9ull;
  }
  return hash;
}

// A regular file whose times may miss a write: on such a file system, or with a change time of
// whole seconds.
bool ReadAgainToCompare(const Item& item, bool coarseTimes) {
  return S_ISREG(item.mode) && (coarseTimes || item.changed.tv_nsec == 0);
}

// The source is still there as it was copied, and its copy is there as it was made: the same
// kind, length and modification time.
bool SameAsCopy(const Item& source, const Item& copy) {
  return source.present && copy.present && (source.mode & S_IFMT) == (copy.mode & S_IFMT) &&
         source.size == copy.size && SameTime(copy.modified, source.modified);
}

// ---- the copy --------------------------------------------------------------------------------

// Where an item stands in the copy: its top, which gets the copy's hidden name, or inside it.
enum class Depth { Top, Inside };

struct CopyLevel {
  int source = -1;
  int copy = -1;
  std::unique_ptr<FolderReader> reader;
  Item facts;                  // the source folder's
  std::size_t pathLength = 0;  // of its path relative to the top
};

class TreeCopier {
 public:
  TreeCopier(PartialTree* partial, const std::string& destinationName)
      : partial_(partial), destinationName_(destinationName) {}
  ~TreeCopier() {
    // The top's copy stays open in the partial tree, whose discarding reaches the copy through it.
    if (!levels_.empty() && levels_.front().copy == partial_->topFd) levels_.front().copy = -1;
    for (CopyLevel& level : levels_) CloseLevel(&level);
  }
  TreeCopier(const TreeCopier&) = delete;
  TreeCopier& operator=(const TreeCopier&) = delete;

  TreeFailure Copy(int from, const std::string& name, int to) {
    RaiseOpenFileLimit();
    IgnoreFileSizeSignal();
    top_ = LookAt(from, name.c_str());
    if (!top_.present) return Failed(TreeFault::CannotOpen);
    if (top_.isDirectory() && OnOtherMount(top_, LookAt(from, ""))) return Failed(TreeFault::MountPoint);
    partial_->coarseTimes = TimesMayMissAWrite(from);
    RecordTop();
    const bool started = top_.isDirectory() ? StartTopFolder(from, name, to)
                                            : CopyItem(from, name.c_str(), to, top_, Depth::Top);
    if (started) {
      while (!levels_.empty() && !failure_.failed()) Step();
    }
    // Every file and folder of the copy on disk before anything names it.
    if (!failure_.failed() && ::syncfs(partial_->topFd >= 0 ? partial_->topFd : to) != 0) Fail(TreeFault::WriteFailed);
    std::sort(partial_->copied.begin(), partial_->copied.end());
    return failure_;
  }

  // After each chunk of a file: the progress shown.
  static bool EachChunk(void* context, std::uint64_t written) {
    return ReportProgress(static_cast<TreeCopier*>(context)->path_, written);
  }

 private:
  bool Fail(TreeFault fault) {
    if (!failure_.failed()) failure_ = {fault, path_};
    return false;
  }
  TreeFailure Failed(TreeFault fault) {
    Fail(fault);
    return failure_;
  }
  bool FailToMake() { return Fail(CannotHold(errno) ? TreeFault::CannotHold : TreeFault::CannotCreate); }

  // The copy's hidden name, in the journal before make(hidden) takes it. The caller then has
  // the journal learn what was made (Identified).
  template <typename Make>
  bool TakeHiddenName(int to, Make make) {
    const std::string hidden = PartialNameFor(destinationName_);
    if (hidden.empty() || !partial_->journal.Begin(to, hidden)) {
      errno = EACCES;
      return false;
    }
    if (!make(hidden.c_str())) {
      const int error = errno;
      partial_->journal.End();
      errno = error;
      return false;
    }
    partial_->directory = to;
    partial_->hiddenName = hidden;
    return true;
  }

  // Whether the journal learnt what lies at the hidden name as VOK's. When it did not (someone
  // put something else there), that is not VOK's to remove: the name is let go.
  bool Identified(bool known) {
    if (known) return true;
    partial_->hiddenName.clear();
    partial_->journal.End();
    return Fail(TreeFault::CannotCreate);
  }

  // What the top of the copy gets once it is placed.
  void RecordTop() {
    partial_->top = top_.ownership();
    partial_->accessedSeconds = top_.accessed.tv_sec;
    partial_->accessedNanoseconds = top_.accessed.tv_nsec;
    partial_->modifiedSeconds = top_.modified.tv_sec;
    partial_->modifiedNanoseconds = top_.modified.tv_nsec;
  }

  // The top stays private (0700) until it is placed: no one else can reach into it meanwhile.
  bool StartTopFolder(int from, const std::string& name, int to) {
    const int source = ::openat(from, name.c_str(), kFolderFlags);
    if (source < 0) return Fail(TreeFault::CannotOpen);
    const bool made = TakeHiddenName(to, [&](const char* hidden) { return ::mkdirat(to, hidden, 0700) == 0; });
    const int copy = made ? ::openat(to, partial_->hiddenName.c_str(), kFolderFlags) : -1;
    // A folder that holds anything already is not the one just made.
    if (copy < 0 || !Identified(FolderReader(copy).Empty() && partial_->journal.Identify(copy))) {
      if (copy >= 0) ::close(copy);
      ::close(source);
      return Fail(TreeFault::CannotCreate);
    }
    partial_->topFd = copy;
    partial_->sourceTopFd = ::dup(source);
    levels_.push_back({source, copy, std::make_unique<FolderReader>(source), top_, 0});
    return true;
  }

  void Step() {
    CopyLevel& level = levels_.back();
    unsigned char type = DT_UNKNOWN;
    path_.resize(level.pathLength);
    const char* name = level.reader->Next(&type);
    if (name == nullptr) {
      if (level.reader->failed()) Fail(TreeFault::CannotOpen);
      else FinishFolder(&level);
      return;
    }
    if (!path_.empty()) path_ += '/';
    path_ += name;
    const Item item = LookAt(level.source, name);
    if (!item.present) {
      Fail(TreeFault::CannotOpen);
    } else if (item.isDirectory()) {
      EnterFolder(level, name, item);
    } else {
      CopyItem(level.source, name, level.copy, item, Depth::Inside);
    }
  }

  // A subfolder is private (0700) while it fills; its own mode comes once it is full.
  void EnterFolder(CopyLevel& level, const char* name, const Item& item) {
    if (OnOtherMount(item, top_)) return void(Fail(TreeFault::MountPoint));
    const int source = ::openat(level.source, name, kFolderFlags);
    if (source < 0) return void(Fail(TreeFault::CannotOpen));
    const int copy = ::mkdirat(level.copy, name, 0700) == 0 ? ::openat(level.copy, name, kFolderFlags) : -1;
    if (copy < 0) {
      ::close(source);
      return void(Fail(TreeFault::CannotCreate));
    }
    levels_.push_back({source, copy, std::make_unique<FolderReader>(source), item, path_.size()});
  }

  // Its attributes and times once all it holds is there, since each new entry changes a
  // folder's times (and a default ACL would pass on to what is made in it). The top keeps its
  // own until it is placed.
  void FinishFolder(CopyLevel* level) {
    if (levels_.size() > 1) {
      KeepAttributes({level->source}, {level->copy}, level->facts.ownership());
      GiveTimes(level->copy, level->facts);
    } else {
      level->copy = -1;  // the top's copy stays open in the partial tree
    }
    CloseLevel(level);
    levels_.pop_back();
  }

  static void CloseLevel(CopyLevel* level) {
    if (level->source >= 0) ::close(level->source);
    if (level->copy >= 0) ::close(level->copy);
    level->source = level->copy = -1;
  }

  // One file, link or special file, under its own name or, as the top, under the hidden one.
  bool CopyItem(int from, const char* name, int to, const Item& item, Depth depth) {
    const bool isTop = depth == Depth::Top;
    if (S_ISREG(item.mode)) return CopyRegularFile(from, name, to, item, isTop);
    const bool link = S_ISLNK(item.mode);
    std::string target;
    if (link && !ReadLinkAt(from, name, &target)) return Fail(TreeFault::CannotOpen);
    auto make = [&](const char* newName) {
      return link ? ::symlinkat(target.c_str(), to, newName) == 0
                  : ::mknodat(to, newName, (item.mode & S_IFMT) | 0600, static_cast<dev_t>(item.rdev)) == 0;
    };
    if (isTop ? !TakeHiddenName(to, make) : !make(name)) return FailToMake();
    if (isTop && !Identified(partial_->journal.IdentifyAt(to, partial_->hiddenName, item.mode & S_IFMT))) return false;
    const char* newName = isTop ? partial_->hiddenName.c_str() : name;
    KeepAttributes({-1, from, name}, {-1, to, newName}, item.ownership());
    partial_->copied.push_back(IdentityOf(item));
    const struct timespec times[2] = {item.accessed, item.modified};
    ::utimensat(to, newName, times, AT_SYMLINK_NOFOLLOW);
    return true;
  }

  // A second name of a file copied already becomes a second name of its copy.
  bool LinkToCopied(int to, const char* name, const Item& item) {
    const auto copied = linked_.find(item.inode);
    if (copied == linked_.end() || partial_->topFd < 0) return false;
    return ::linkat(partial_->topFd, copied->second.c_str(), to, name, 0) == 0;
  }

  bool CopyRegularFile(int from, const char* name, int to, const Item& item, bool isTop) {
    const bool hardLinked = !isTop && item.links > 1;
    if (hardLinked && LinkToCopied(to, name, item)) return true;
    constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int input = ::openat(from, name, kReadFlags | O_NOATIME);
    if (input < 0 && errno == EPERM) input = ::openat(from, name, kReadFlags);  // not ours: its time may move
    // Opened, it must still be the regular file looked at, unchanged.
    const Item opened = input >= 0 ? LookAt(input, "") : Item{};
    if (!S_ISREG(opened.mode) || opened.inode != item.inode || opened.changed.tv_sec != item.changed.tv_sec ||
        opened.changed.tv_nsec != item.changed.tv_nsec) {
      if (input >= 0) ::close(input);
      return Fail(TreeFault::CannotOpen);
    }
    auto create = [&](const char* newName) {
      output_ = ::openat(to, newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      return output_ >= 0;
    };
    if (isTop ? !TakeHiddenName(to, create) : !create(name)) {
      ::close(input);
      return Fail(TreeFault::CannotCreate);
    }
    const int output = output_;
    if (isTop && !Identified(partial_->journal.Identify(output))) {
      ::close(output);
      ::close(input);
      return false;
    }
    if (isTop) {
      partial_->topFd = output;
      partial_->sourceTopFd = ::dup(input);
    }
    ContentDigest digest;
    const bool compare = ReadAgainToCompare(opened, partial_->coarseTimes);
    BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, static_cast<std::uint64_t>(opened.size), nullptr);
    const CopyResult result = CopyFileData(input, output, {&TreeCopier::EachChunk, this, compare ? &digest : nullptr});
    EndProgress();
    // The top's attributes come once it is placed.
    if (result == CopyResult::kComplete && !isTop) KeepAttributes({input}, {output}, item.ownership());
    ::close(input);
    if (result == CopyResult::kReadFailed) return Fail(TreeFault::ReadFailed);
    if (result == CopyResult::kStopped) {
      if (!isTop) CloseFile(output);
      return Fail(TreeFault::Cancelled);
    }
    partial_->copied.push_back(IdentityOf(opened, compare ? digest.value() : 0));
    if (hardLinked) linked_.emplace(item.inode, path_);
    bool written = result == CopyResult::kComplete;
    GiveTimes(output, item);
    if (!isTop) written = CloseFile(output) && written;
    return written || Fail(TreeFault::WriteFailed);
  }

  PartialTree* partial_;
  const std::string destinationName_;
  std::vector<CopyLevel> levels_;
  Item top_;
  std::string path_;
  TreeFailure failure_;
  int output_ = -1;
  // The files of more than one name copied so far: inode, and the copy's path from its top.
  std::unordered_map<std::uint64_t, std::string> linked_;
};

// ---- removal ---------------------------------------------------------------------------------

struct RemoveLevel {
  int fd = -1;
  int copy = -1;  // its copy, while a copied source is removed
  std::unique_ptr<FolderReader> reader;
  std::string name;  // in the folder above
  bool madeWritable = false;
};

// Removes a tree bottom up; with a copy given, only what is still as it was copied.
class TreeRemover {
 public:
  TreeRemover(int directory, int copyDirectory, const std::vector<std::uint64_t>* copied, bool coarseTimes)
      : directory_(directory), copyDirectory_(copyDirectory), copied_(copied), coarseTimes_(coarseTimes) {}
  ~TreeRemover() {
    for (RemoveLevel& level : levels_) CloseLevel(&level);
  }
  TreeRemover(const TreeRemover&) = delete;
  TreeRemover& operator=(const TreeRemover&) = delete;

  // Everything the folder open as the directory holds, bottom up, reached through that handle
  // alone; the folder stays.
  bool RemoveInside() {
    RaiseOpenFileLimit();
    top_ = LookAt(directory_, "");
    const int opened = ::openat(directory_, ".", kFolderFlags);
    if (opened < 0) return false;
    levels_.push_back({opened, -1, std::make_unique<FolderReader>(opened), std::string()});
    keepTop_ = true;
    while (!levels_.empty()) Step();
    return complete_;
  }

  bool Remove(const std::string& name, const std::string& copyName) {
    RaiseOpenFileLimit();
    top_ = LookAt(directory_, name.c_str());
    if (!top_.present) return true;
    const Item copyTop = comparing() ? LookAt(copyDirectory_, copyName.c_str()) : Item{};
    if (!top_.isDirectory()) {
      if (comparing() && !StillAsCopied(directory_, name.c_str(), top_, copyTop)) return false;
      return ::unlinkat(directory_, name.c_str(), 0) == 0;
    }
    // A folder something is mounted on: what is mounted is not the tree's.
    if (OnOtherMount(top_, LookAt(directory_, ""))) return false;
    if (comparing() && !copyTop.isDirectory()) return false;
    if (!Enter(directory_, nullptr, name.c_str(), comparing() ? copyDirectory_ : -1, copyName.c_str())) return false;
    while (!levels_.empty()) Step();
    return complete_;
  }

 private:
  bool comparing() const { return copyDirectory_ != kNoDirectory; }

  void Step() {
    RemoveLevel& level = levels_.back();
    unsigned char type = DT_UNKNOWN;
    const char* name = level.reader->Next(&type);
    if (name == nullptr) return LeaveFolder();
    if (comparing()) return RemoveIfCopied(level, name);
    if (type == DT_DIR || type == DT_UNKNOWN) {
      const Item item = LookAt(level.fd, name);
      if (item.isDirectory()) {
        if (OnOtherMount(item, top_) || !Enter(level.fd, &level, name, -1, name)) complete_ = false;
        return;
      }
    }
    if (!Unlink(level.fd, &level, name, 0)) complete_ = false;
  }

  void RemoveIfCopied(RemoveLevel& level, const char* name) {
    const Item item = LookAt(level.fd, name);
    const Item copy = LookAt(level.copy, name);
    if (item.isDirectory()) {
      if (!copy.isDirectory() || OnOtherMount(item, top_) || !Enter(level.fd, &level, name, level.copy, name)) {
        complete_ = false;
      }
    } else if (!StillAsCopied(level.fd, name, item, copy) || !UnlinkCopied(level, name, item)) {
      complete_ = false;
    }
  }

  // The number the item is known by now, from a look at it and, where its times may miss a
  // write, its content read again; false when the content cannot be read.
  bool IdentityNow(int directory, const char* name, const Item& item, std::uint64_t* identity) const {
    std::uint64_t content = 0;
    if (ReadAgainToCompare(item, coarseTimes_)) {
      const int fd = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      const bool read = fd >= 0 && LookAt(fd, "").inode == item.inode && DigestFileData(fd, &content);
      if (fd >= 0) ::close(fd);
      if (!read) return false;
    }
    *identity = IdentityOf(item, content);
    return true;
  }

  bool StillAsCopied(int directory, const char* name, const Item& source, const Item& copy) const {
    std::uint64_t identity = 0;
    return SameAsCopy(source, copy) && IdentityNow(directory, name, source, &identity) &&
           (std::binary_search(copied_->begin(), copied_->end(), identity) || relinked_.count(identity) != 0);
  }

  // Removing one name of a file of several changes its change time: its other names are still
  // the file that was copied, known by the time this removal gave it.
  bool UnlinkCopied(RemoveLevel& level, const char* name, const Item& item) {
    if (item.links <= 1) return Unlink(level.fd, &level, name, 0);
    const int held = ::openat(level.fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const bool removed = Unlink(level.fd, &level, name, 0);
    const Item after = removed && held >= 0 ? LookAt(held, "") : Item{};
    std::uint64_t identity = 0;
    if (after.present && after.inode == item.inode && IdentityNow(held, "", after, &identity)) relinked_.insert(identity);
    if (held >= 0) ::close(held);
    return removed;
  }

  // Goes into the folder name of parent (and of copyParent, when comparing).
  bool Enter(int parent, RemoveLevel* parentLevel, const char* name, int copyParent, const char* copyName) {
    int fd = OpenFolder(parent, name);
    if (fd < 0 && errno == EACCES && MakeWritable(parentLevel)) fd = OpenFolder(parent, name);
    if (fd < 0) return false;
    int copy = -1;
    if (copyParent >= 0 && (copy = ::openat(copyParent, copyName, kFolderFlags)) < 0) {
      ::close(fd);
      return false;
    }
    levels_.push_back({fd, copy, std::make_unique<FolderReader>(fd), name});
    return true;
  }

  // A folder without read or search permission for its owner gets them, when it is ours,
  // through a handle that needs neither.
  static int OpenFolder(int parent, const char* name) {
    const int fd = ::openat(parent, name, kFolderFlags);
    if (fd >= 0 || errno != EACCES) return fd;
    const int path = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0) return -1;
    struct stat info {};
    int opened = -1;
    if (::fstat(path, &info) == 0 && info.st_uid == ::geteuid()) {
      const std::string self = "/proc/self/fd/" + std::to_string(path);
      if (::chmod(self.c_str(), (info.st_mode & 07777) | S_IRWXU) == 0) opened = ::openat(path, ".", kFolderFlags);
    }
    ::close(path);
    if (opened < 0) errno = EACCES;
    return opened;
  }

  void LeaveFolder() {
    RemoveLevel& level = levels_.back();
    if (level.reader->failed()) complete_ = false;
    const std::string name = std::move(level.name);
    CloseLevel(&level);
    levels_.pop_back();
    if (levels_.empty() && keepTop_) return;
    RemoveLevel* parent = levels_.empty() ? nullptr : &levels_.back();
    if (!Unlink(parent != nullptr ? parent->fd : directory_, parent, name.c_str(), AT_REMOVEDIR)) complete_ = false;
  }

  // Once refused for want of the folder's write or search permission, the folder (ours, one of
  // the tree's, never the one the tree lies in) gets them and the entry is tried again.
  bool Unlink(int fd, RemoveLevel* level, const char* name, int flags) {
    if (::unlinkat(fd, name, flags) == 0) return true;
    return errno == EACCES && MakeWritable(level) && ::unlinkat(fd, name, flags) == 0;
  }

  static bool MakeWritable(RemoveLevel* level) {
    if (level == nullptr || level->madeWritable) return false;
    level->madeWritable = true;
    struct stat info {};
    if (::fstat(level->fd, &info) != 0 || info.st_uid != ::geteuid()) return false;
    return ::fchmod(level->fd, (info.st_mode & 07777) | S_IWUSR | S_IXUSR) == 0;
  }

  static void CloseLevel(RemoveLevel* level) {
    if (level->fd >= 0) ::close(level->fd);
    if (level->copy >= 0) ::close(level->copy);
    level->fd = level->copy = -1;
  }

  int directory_;
  int copyDirectory_;
  const std::vector<std::uint64_t>* copied_;
  const bool coarseTimes_;
  std::unordered_set<std::uint64_t> relinked_;
  std::vector<RemoveLevel> levels_;
  Item top_;
  bool keepTop_ = false;
  bool complete_ = true;
};

// A mount point as /proc/self/mountinfo writes it: blank, tab, line feed and backslash as \ooo.
std::string UnescapeMountPoint(const std::string& field) {
  std::string path;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                       field.find_first_not_of("01234567", i + 1) >= i + 4;
    if (octal) {
      path.push_back(static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8)));
      i += 3;
    } else {
      path.push_back(field[i]);
    }
  }
  return path;
}

// The copy's top still lies at its hidden name: the very folder or file open at topFd. A top
// without a descriptor (a link or special file) counts while what lies there is neither a folder
// nor a regular file: such an item holds nothing of anyone's.
bool TopAtHiddenName(const PartialTree& partial) {
  const Item there = LookAt(partial.directory, partial.hiddenName.c_str());
  if (!there.present) return false;
  if (partial.topFd < 0) return !S_ISDIR(there.mode) && !S_ISREG(there.mode);
  const Item top = LookAt(partial.topFd, "");
  return top.present && top.device == there.device && top.inode == there.inode;
}

void CloseTops(PartialTree* partial) {
  for (int* fd : {&partial->topFd, &partial->sourceTopFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace

TreeFailure CopyToPartialTree(DirHandle from, const std::string& name, DirHandle to, const std::string& destinationName,
                              PartialTree* partial) {
  DiscardPartialTree(partial);
  if (from == kNoDirectory || to == kNoDirectory || name.empty()) return {TreeFault::CannotOpen, ""};
  TreeFailure failure;
  {
    TreeCopier copier(partial, destinationName);
    failure = copier.Copy(from, name, to);
  }
  if (failure.failed()) DiscardPartialTree(partial);
  return failure;
}

RenameResult PlacePartialTree(PartialTree* partial, const std::string& destinationName) {
  if (partial->hiddenName.empty() || destinationName.empty()) return RenameResult::Failed;
  // Whoever may write the directory sees the hidden name and may put anything there meanwhile:
  // only the copy itself is ever named as the destination.
  if (!TopAtHiddenName(*partial)) return RenameResult::Failed;
  const int top = partial->topFd;
  // The top's owner, mode, attributes and times before it is named, so that no moment shows it
  // otherwise.
  if (top >= 0) {
    KeepAttributes({partial->sourceTopFd}, {top}, partial->top);
    const struct timespec times[2] = {{static_cast<time_t>(partial->accessedSeconds), partial->accessedNanoseconds},
                                      {static_cast<time_t>(partial->modifiedSeconds), partial->modifiedNanoseconds}};
    ::futimens(top, times);
    if (::fsync(top) != 0) return RenameResult::Failed;
  }
  const RenameResult renamed =
      RenameNoReplaceAt(partial->directory, partial->hiddenName, partial->directory, destinationName);
  if (renamed != RenameResult::Renamed) return renamed;
  partial->hiddenName.clear();
  FlushDirectory(partial->directory);
  partial->journal.End();
  CloseTops(partial);
  return RenameResult::Renamed;
}

void DiscardPartialTree(PartialTree* partial) {
  // The copy is emptied through its own descriptor, and its name removed only while it is still
  // the copy's: what someone else has renamed to it (a folder of the user's, say) is never touched.
  // A folder's name goes only once it is empty, so one swapped in at the last instant stays whole.
  if (!partial->hiddenName.empty()) {
    const Item top = partial->topFd >= 0 ? LookAt(partial->topFd, "") : Item{};
    if (top.isDirectory()) TreeRemover(partial->topFd, kNoDirectory, nullptr, false).RemoveInside();
    if (TopAtHiddenName(*partial)) {
      ::unlinkat(partial->directory, partial->hiddenName.c_str(), top.isDirectory() ? AT_REMOVEDIR : 0);
    }
  }
  CloseTops(partial);
  partial->journal.End();
  *partial = PartialTree{};
}

bool RemoveTreeAt(DirHandle directory, const std::string& name) {
  if (directory == kNoDirectory || name.empty()) return false;
  TreeRemover remover(directory, kNoDirectory, nullptr, false);
  return remover.Remove(name, name);
}

bool RemoveCopiedTree(DirHandle from, const std::string& name, const PartialTree& copy, const std::string& copyName) {
  if (from == kNoDirectory || copy.directory == kNoDirectory || name.empty() || copyName.empty()) return false;
  TreeRemover remover(from, copy.directory, &copy.copied, copy.coarseTimes);
  return remover.Remove(name, copyName);
}

bool HoldsMountPoint(const std::string& path) {
  const std::string real = RealPath(path);
  if (real.empty()) return false;
  if (real == "/") return true;
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // id, parent id, device, root, then the mount point.
    std::size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; ++field) {
      at = line.find(' ', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) continue;
    const std::string point = UnescapeMountPoint(line.substr(at, line.find(' ', at) - at));
    if (point == real || (point.size() > real.size() && point.compare(0, real.size(), real) == 0 && point[real.size()] == '/')) {
      return true;
    }
  }
  return false;
}

std::string RealPath(const std::string& path) {
  if (path.empty()) return std::string();
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string real = resolved;
  std::free(resolved);
  return real;
}
