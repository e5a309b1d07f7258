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
// is still among them is the very item that was copied.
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
#include <vector>

#include "mover/file_copy.h"
#include "mover/partial_files.h"
#include "platform/posix_io.h"
#include "platform/progress.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A long copy touches its hidden folder this often, so that no other run takes it for the
// leftover of a killed one.
constexpr std::time_t kKeepAliveSeconds = 60;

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
  std::uint32_t owner = 0, group = 0;
  struct timespec accessed {}, modified {}, changed {};
  bool isDirectory() const { return present && S_ISDIR(mode); }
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

// Root copies a tree that may be anyone's: each copy keeps its owner and group, given before
// its mode (a change of owner takes set-id bits away). Anyone else owns what they copy.
bool KeepsOwners() { return ::geteuid() == 0; }

void GiveOwner(int fd, const Item& item) {
  [[maybe_unused]] const bool given = !KeepsOwners() || ::fchown(fd, item.owner, item.group) == 0;
}

void GiveOwnerAt(int directory, const char* name, const Item& item) {
  [[maybe_unused]] const bool given = !KeepsOwners() || ::fchownat(directory, name, item.owner, item.group, AT_SYMLINK_NOFOLLOW) == 0;
}

// The same time, to the precision the copy's file system keeps (whole seconds where it keeps
// no nanoseconds).
bool SameTime(const struct timespec& copy, const struct timespec& source) {
  return copy.tv_sec == source.tv_sec && (copy.tv_nsec == 0 || copy.tv_nsec == source.tv_nsec);
}

// The number a copied item is known by (see the top of this file).
std::uint64_t IdentityOf(const Item& item) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ull;
  for (std::uint64_t part : {item.device, item.inode, static_cast<std::uint64_t>(item.changed.tv_sec),
                             static_cast<std::uint64_t>(item.changed.tv_nsec)}) {
    hash ^= part + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    hash = (hash ^ (hash >> 31)) * 0xbf58476d1ce4e5b9ull;
  }
  return hash;
}

// The source is still what was copied, and its copy is there as it was made: the same kind,
// length and modification time.
bool StillAsCopied(const Item& source, const Item& copy, const std::vector<std::uint64_t>& copied) {
  return source.present && copy.present && (source.mode & S_IFMT) == (copy.mode & S_IFMT) &&
         source.size == copy.size && SameTime(copy.modified, source.modified) &&
         std::binary_search(copied.begin(), copied.end(), IdentityOf(source));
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
    if (!ClaimHiddenName(to)) return Failed(TreeFault::CannotCreate);
    RecordTop();
    if (top_.isDirectory() ? StartTopFolder(from, name, to) : CopyItem(from, name.c_str(), to, top_, Depth::Top)) {
      while (!levels_.empty() && !failure_.failed()) Step();
    }
    // Every file and folder of the copy on disk before anything names it.
    if (!failure_.failed() && ::syncfs(partial_->topFd >= 0 ? partial_->topFd : to) != 0) Fail(TreeFault::WriteFailed);
    std::sort(partial_->copied.begin(), partial_->copied.end());
    return failure_;
  }

  // After each chunk of a file: the copy's mark kept fresh, and the progress shown.
  static bool EachChunk(void* context, std::uint64_t written) {
    auto* copier = static_cast<TreeCopier*>(context);
    copier->KeepAlive();
    return ReportProgress(copier->path_, written);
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

  void KeepAlive() {
    const std::time_t now = std::time(nullptr);
    if (now - lastTouch_ < kKeepAliveSeconds || partial_->topFd < 0) return;
    ::futimens(partial_->topFd, nullptr);
    lastTouch_ = now;
  }

  // The hidden name is made for this process; a leftover under it, of a dead process that had
  // the same id, goes first. Anything else there refuses the copy.
  bool ClaimHiddenName(int to) {
    const std::string hidden = PartialNameFor(destinationName_);
    if (hidden.empty()) return false;
    if (!FreeOfStalePartial(to, hidden)) return false;
    partial_->directory = to;
    partial_->hiddenName = hidden;
    return true;
  }

  // What the top of the copy gets once it is placed.
  void RecordTop() {
    partial_->mode = top_.mode & (top_.isDirectory() ? 03777 : 0777);
    partial_->owner = top_.owner;
    partial_->group = top_.group;
    partial_->accessedSeconds = top_.accessed.tv_sec;
    partial_->accessedNanoseconds = top_.accessed.tv_nsec;
    partial_->modifiedSeconds = top_.modified.tv_sec;
    partial_->modifiedNanoseconds = top_.modified.tv_nsec;
  }

  bool StartTopFolder(int from, const std::string& name, int to) {
    const int source = ::openat(from, name.c_str(), kFolderFlags);
    if (source < 0) return Fail(TreeFault::CannotOpen);
    const char* hidden = partial_->hiddenName.c_str();
    const int copy = ::mkdirat(to, hidden, 0700) == 0 ? ::openat(to, hidden, kFolderFlags) : -1;
    if (copy < 0) {
      ::close(source);
      return Fail(TreeFault::CannotCreate);
    }
    MarkAsPartial(copy);
    partial_->topFd = copy;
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
    KeepAlive();
    const Item item = LookAt(level.source, name);
    if (!item.present) {
      Fail(TreeFault::CannotOpen);
    } else if (item.isDirectory()) {
      EnterFolder(level, name, item);
    } else {
      CopyItem(level.source, name, level.copy, item, Depth::Inside);
    }
  }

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

  // Its mode and times once all it holds is there, since each new entry changes a folder's
  // times. The top keeps its own until it is placed.
  void FinishFolder(CopyLevel* level) {
    if (levels_.size() > 1) {
      const struct timespec times[2] = {level->facts.accessed, level->facts.modified};
      GiveOwner(level->copy, level->facts);
      if (::fchmod(level->copy, level->facts.mode & 03777) != 0 || ::futimens(level->copy, times) != 0) {
        Fail(TreeFault::WriteFailed);
      }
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
    const char* newName = isTop ? partial_->hiddenName.c_str() : name;
    if (S_ISREG(item.mode)) return CopyRegularFile(from, name, to, newName, item, isTop);
    const bool link = S_ISLNK(item.mode);
    if (link) {
      std::string target;
      if (!ReadLinkAt(from, name, &target)) return Fail(TreeFault::CannotOpen);
      if (::symlinkat(target.c_str(), to, newName) != 0) return Fail(TreeFault::CannotCreate);
    } else if (::mknodat(to, newName, (item.mode & S_IFMT) | 0600, static_cast<dev_t>(item.rdev)) != 0) {
      return Fail(TreeFault::CannotCreate);
    }
    GiveOwnerAt(to, newName, item);
    partial_->copied.push_back(IdentityOf(item));
    const struct timespec times[2] = {item.accessed, item.modified};
    if ((!link && ::fchmodat(to, newName, item.mode & 0777, 0) != 0) ||
        ::utimensat(to, newName, times, AT_SYMLINK_NOFOLLOW) != 0) {
      return Fail(TreeFault::WriteFailed);
    }
    return true;
  }

  bool CopyRegularFile(int from, const char* name, int to, const char* newName, const Item& item, bool isTop) {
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
    const int output = ::openat(to, newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (output < 0) {
      ::close(input);
      return Fail(TreeFault::CannotCreate);
    }
    if (isTop) {
      MarkAsPartial(output);
      partial_->topFd = output;
    }
    BeginProgress(ProgressWork::Moving, ProgressUnit::Bytes, static_cast<std::uint64_t>(opened.size), nullptr);
    const CopyResult result = CopyFileData(input, output, &TreeCopier::EachChunk, this);
    EndProgress();
    ::close(input);
    if (result == CopyResult::kReadFailed) return Fail(TreeFault::ReadFailed);
    if (result == CopyResult::kStopped) {
      if (!isTop) CloseFile(output);
      return Fail(TreeFault::Cancelled);
    }
    partial_->copied.push_back(IdentityOf(opened));
    const struct timespec times[2] = {item.accessed, item.modified};
    bool written = result == CopyResult::kComplete && ::futimens(output, times) == 0;
    // The top's mode comes once it is placed: a read-only mode would keep its mark on.
    if (!isTop) {
      GiveOwner(output, item);
      written = written && ::fchmod(output, item.mode & 0777) == 0;
      written = CloseFile(output) && written;
    }
    return written || Fail(TreeFault::WriteFailed);
  }

  PartialTree* partial_;
  const std::string destinationName_;
  std::vector<CopyLevel> levels_;
  Item top_;
  std::string path_;
  TreeFailure failure_;
  std::time_t lastTouch_ = std::time(nullptr);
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
  TreeRemover(int directory, int copyDirectory, const std::vector<std::uint64_t>* copied)
      : directory_(directory), copyDirectory_(copyDirectory), copied_(copied) {}
  ~TreeRemover() {
    for (RemoveLevel& level : levels_) CloseLevel(&level);
  }
  TreeRemover(const TreeRemover&) = delete;
  TreeRemover& operator=(const TreeRemover&) = delete;

  bool Remove(const std::string& name, const std::string& copyName) {
    RaiseOpenFileLimit();
    top_ = LookAt(directory_, name.c_str());
    if (!top_.present) return true;
    const Item copyTop = comparing() ? LookAt(copyDirectory_, copyName.c_str()) : Item{};
    if (!top_.isDirectory()) {
      if (comparing() && !StillAsCopied(top_, copyTop, *copied_)) return false;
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
    } else if (!StillAsCopied(item, copy, *copied_) || !Unlink(level.fd, &level, name, 0)) {
      complete_ = false;
    }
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
  std::vector<RemoveLevel> levels_;
  Item top_;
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
  const int top = partial->topFd;
  // The top's owner, mode and times before it is named, so that no moment shows it otherwise;
  // only its owner's write stays on until the mark is off, which needs it.
  const auto mode = static_cast<mode_t>(partial->mode);
  if (top >= 0) {
    [[maybe_unused]] const bool ownerGiven = !KeepsOwners() || ::fchown(top, partial->owner, partial->group) == 0;
    const struct timespec times[2] = {{static_cast<time_t>(partial->accessedSeconds), partial->accessedNanoseconds},
                                      {static_cast<time_t>(partial->modifiedSeconds), partial->modifiedNanoseconds}};
    if (::fchmod(top, mode | S_IWUSR) != 0 || ::futimens(top, times) != 0 || ::fsync(top) != 0) {
      return RenameResult::Failed;
    }
  }
  const RenameResult renamed =
      RenameNoReplaceAt(partial->directory, partial->hiddenName, partial->directory, destinationName);
  if (renamed != RenameResult::Renamed) return renamed;
  partial->hiddenName.clear();
  if (top >= 0) {
    UnmarkPartial(top);
    if ((mode & S_IWUSR) == 0) ::fchmod(top, mode);
    ::close(top);
    partial->topFd = -1;
  }
  FlushDirectory(partial->directory);
  return RenameResult::Renamed;
}

void DiscardPartialTree(PartialTree* partial) {
  if (partial->topFd >= 0) ::close(partial->topFd);
  if (!partial->hiddenName.empty()) RemoveTreeAt(partial->directory, partial->hiddenName);
  *partial = PartialTree{};
}

bool RemoveTreeAt(DirHandle directory, const std::string& name) {
  if (directory == kNoDirectory || name.empty()) return false;
  TreeRemover remover(directory, kNoDirectory, nullptr);
  return remover.Remove(name, name);
}

bool RemoveCopiedTree(DirHandle from, const std::string& name, const PartialTree& copy, const std::string& copyName) {
  if (from == kNoDirectory || copy.directory == kNoDirectory || name.empty() || copyName.empty()) return false;
  TreeRemover remover(from, copy.directory, &copy.copied);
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
