// SPDX-License-Identifier: GPL-3.0-or-later
// The user's trash directories as the file manager finds them: the home trash and, on each
// mounted volume, $topdir/.Trash/$uid or $topdir/.Trash-$uid, each checked once and then
// reached only through the handles opened by that check.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/files.h"

// Why a trash directory, or one of its folders, is not used. A trash must be the user's, closed
// to group and others (a folder others may only read is closed when it is opened), and no link:
// a trash made by someone else would show them every name and let them give an item its place.
// A top directory's .Trash must be a directory with the sticky bit, no link, as the
// freedesktop.org Trash specification asks.
enum class TrashCheck {
  Usable,
  Missing,        // not there (and not to be made, or it could not be)
  Link,           // a symbolic link
  NotDirectory,
  NotUsers,       // belongs to someone else
  OpenToOthers,   // group or others may write to it (one they may only read is closed to them)
  NotSticky,      // a shared $topdir/.Trash without the sticky bit
  CannotOpen,     // it could not be opened (permission, I/O)
};

// One trash directory, opened and checked. Move-only: the handles close with it.
class TrashDirectory {
 public:
  TrashDirectory() = default;
  TrashDirectory(TrashDirectory&& other) noexcept;
  TrashDirectory& operator=(TrashDirectory&& other) noexcept;
  TrashDirectory(const TrashDirectory&) = delete;
  TrashDirectory& operator=(const TrashDirectory&) = delete;
  ~TrashDirectory();

  bool IsOpen() const { return files_ != kNoDirectory; }
  DirHandle Handle() const { return trash_; }  // the trash directory itself
  DirHandle Files() const { return files_; }
  DirHandle Info() const { return info_; }
  const std::string& Path() const { return path_; }  // the trash directory, with its "/"
  // Where a relative Path of its info files starts, with its "/": $XDG_DATA_HOME for the home
  // trash, the volume's top directory for the others.
  const std::string& Top() const { return top_; }
  bool IsHome() const { return home_; }
  // The file system of files/: an item from another one cannot be renamed in.
  std::uint64_t Device() const { return filesFacts_.device; }
  // Whether the entry is one of this trash's own: the trash directory, files/, info/, or
  // anything directly in the trash directory or in info/ (an item is known by its parent).
  bool OwnsEntry(const EntryFacts& entry, const EntryFacts& parent) const;

 private:
  friend struct TrashOpener;
  void Close();
  DirHandle trash_ = kNoDirectory;
  DirHandle files_ = kNoDirectory;
  DirHandle info_ = kNoDirectory;
  EntryFacts trashFacts_, filesFacts_, infoFacts_;
  std::string path_, top_;
  bool home_ = false;
};

// Whether a missing trash directory (or its files/ and info/) is made: a drop makes its
// trash, a listing only looks.
enum class MakeMissing { No, Yes };

// The home trash, $XDG_DATA_HOME/Trash: made 0700 where missing (with $XDG_DATA_HOME) when
// asked. *check says why it cannot be used when the result is not open.
TrashDirectory OpenHomeTrash(MakeMissing make, TrashCheck* check, std::string* where = nullptr);

// The trash of the volume mounted at top (with its "/"): $top/.Trash/$uid when .Trash passes
// its checks, else $top/.Trash-$uid. Made where missing when asked (the $uid folder under a
// shared .Trash, else .Trash-$uid).
TrashDirectory OpenVolumeTrash(const std::string& top, MakeMissing make, TrashCheck* check,
                               std::string* where = nullptr);
// Both trashes a volume may hold, each that is there and passes its checks (the file manager
// lists both); refused ones are added to refused.
struct RefusedTrash {
  std::string path;  // the directory that failed its check
  TrashCheck check;
};
std::vector<TrashDirectory> OpenVolumeTrashes(const std::string& top, std::vector<RefusedTrash>* refused);

// The trash directory at trashDirectory (with its "/"): the home trash, $top/.Trash-$uid or
// $top/.Trash/$uid, with the checks that kind gets; its files/ and info/ made where missing when
// asked. *check says why it cannot be used when the result is not open.
TrashDirectory OpenTrashDirectoryAt(const std::string& trashDirectory, const std::string& top, bool home,
                                    MakeMissing make, TrashCheck* check, std::string* where = nullptr);

// A mounted volume as /proc/self/mountinfo gives it.
struct MountedVolume {
  std::string top;  // its mount point, with "/"
  std::uint64_t device = 0;
  std::string type;
};
// Every mount of the process's namespace but the kernel's own pseudo file systems (proc, sysfs,
// cgroups and the like, and autofs, which a look would mount) and CIFS shares, in the file's
// order.
std::vector<MountedVolume> MountedVolumes();
// The mountinfo text read into volumes (exposed for tests of its escapes).
std::vector<MountedVolume> ParseMountInfo(const std::string& text);

// Where a file in a directory goes when it is trashed: its volume's trash (made where missing)
// when it has one, else the home trash; and whether it gets there by a rename.
struct TrashTarget {
  TrashDirectory* trash = nullptr;  // nullptr: no trash can take it
  bool byRename = false;
};

// Every trash of the user for one command, each opened once: the home trash first, then each
// volume's, each trash directory once however many mounts show it.
class UserTrashes {
 public:
  // The home trash (made where missing when makeHome says so) and every volume trash that is
  // there and passes its checks.
  static UserTrashes Open(MakeMissing makeHome);

  // A deque: a TrashTarget keeps pointing at its trash when TargetFor adds another.
  std::deque<TrashDirectory>& All() { return trashes_; }
  const std::deque<TrashDirectory>& All() const { return trashes_; }
  TrashDirectory* Home();
  // The trash whose files/ folder is the directory of these facts; nullptr when none is.
  TrashDirectory* WithFiles(const EntryFacts& files);
  // A trash opened by the caller (one whose top directory is no mount point) counted with the
  // others; the one already known when it is the same trash directory.
  TrashDirectory* Include(TrashDirectory trash) { return Add(std::move(trash)); }
  const std::vector<RefusedTrash>& Refused() const { return refused_; }
  const std::vector<MountedVolume>& Volumes() const { return volumes_; }

  // The trash a file in the directory open at from goes into: the home trash when it lies on
  // the home trash's file system, else its volume's trash (made where missing), else the home
  // trash (by a copy).
  TrashTarget TargetFor(DirHandle from);
  // Whether the entry (in parent) is a trash directory, a files/ or info/ folder, or something
  // directly in a trash directory or an info/ folder: never an item to drop.
  bool OwnsEntry(const EntryFacts& entry, const EntryFacts& parent) const;

 private:
  TrashDirectory* Add(TrashDirectory trash);
  std::deque<TrashDirectory> trashes_;
  std::vector<RefusedTrash> refused_;
  std::vector<MountedVolume> volumes_;
  bool haveHome_ = false;
};
