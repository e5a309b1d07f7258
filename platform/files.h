// SPDX-License-Identifier: GPL-3.0-or-later
// DOS-like file services over POSIX: attributes, existence, delete, rename, and the handles
// through which a command reaches every file of one directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The write-access test: false when the name leads to nothing (lstat fails, or the name is too
// long to name a file); otherwise *readOnly tells whether the write bit that applies to the
// running user is clear (the same answer for root as for anyone).
bool ReadFileAttributes(const std::string& path, bool* readOnly);

// The read-only rule on mode bits as stat gives them: the write bit of the class (owner, group
// or other) that applies to the running user is clear.
bool ModeIsReadOnlyForUser(unsigned mode, unsigned owner, unsigned group);

// OF_DELETE: unlink, refused for a read-only file. The result says whether it is gone.
bool OpenFileDelete(const std::string& path);

// A directory made private to the user (mode 0700); false when it exists already or cannot be made.
bool MakePrivateDirectory(const std::string& path);
// Makes the directory and any missing parents, each one made private (0700); true when the
// directory is there at the end (a link to one counts).
bool MakePrivateDirectories(const std::string& directory);

// ---- Directory handles ----------------------------------------------------------------------
// A directory opened once, so that a run of operations on its entries all reach that one
// directory, whatever happens to its path meanwhile.
using DirHandle = int;
inline constexpr DirHandle kNoDirectory = -1;

// The directory at path, links on the way followed; kNoDirectory when it cannot be opened.
DirHandle OpenDirectory(const std::string& path);
// The same, but its last step must be the directory itself, not a link to one.
DirHandle OpenDirectoryNoFollow(const std::string& path);
void CloseDirectory(DirHandle directory);
// Takes group's and others' permission bits off the open directory; false when it cannot.
bool CloseToOthers(DirHandle directory);
// A second handle on the same open directory, for a reader that outlives the first's owner.
DirHandle DuplicateDirectory(DirHandle directory);

enum class EntryKind { None, File, Directory, Link, Other };

// What lstat (or stat, following links) says of one entry.
struct EntryFacts {
  EntryKind kind = EntryKind::None;  // None: nothing there, or it could not be looked at
  bool unknown = false;              // the look failed for another reason than "nothing there"
  bool readOnly = false;             // the running user's write bit is clear (never for a link)
  bool ownedByUser = false;
  bool ownedByRoot = false;
  bool othersMayWrite = false;       // group or other write bit set
  unsigned mode = 0;                 // permission bits
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  // The inode's last change, to the nanosecond: an inode number freed and given to a new file
  // comes with a new change time.
  std::int64_t changedSeconds = 0;
  long changedNanoseconds = 0;
};
EntryFacts EntryFactsAt(DirHandle directory, const std::string& name);
EntryFacts FollowedFactsAt(DirHandle directory, const std::string& name);
// The directory itself (fstat of the handle).
EntryFacts DirectoryFacts(DirHandle directory);
// A file open at fd (fstat).
EntryFacts OpenFileFacts(int fd);
// What lstat says of a path ("" for the name gives the same as EntryFactsAt of its parent).
EntryFacts PathFacts(const std::string& path);
EntryFacts FollowedPathFacts(const std::string& path);

// The first directory above path that someone other than root and the user may change: one of
// another user's, or one that others may write in without its sticky bit (they could rename or
// replace what it holds). Looked for as the path really lies (links resolved) and as it is
// written; "" when there is none. A directory not there yet is passed over (VOK makes its own
// directories private); one that cannot be looked at is not.
std::string DirectoryOthersMayChangeAbove(const std::string& path);

// Whether the running user may read the entry (a link: what it leads to), asked of the
// kernel without opening it; the answer of OF_EXIST for a file already known to be regular.
bool ReadableAt(DirHandle directory, const std::string& name);

// One inode: same device and inode number, both present.
bool SameInode(const EntryFacts& a, const EntryFacts& b);
// The same inode, unchanged since the first look: also the same change time.
bool SameUnchangedInode(const EntryFacts& a, const EntryFacts& b);

// renameat; false when it failed (across file systems among other causes).
bool RenameAt(DirHandle fromDirectory, const std::string& fromName, DirHandle toDirectory, const std::string& toName);
// renameat that never replaces anything at the destination: Taken when something lies at the
// new name (or the kernel refuses the pair as it stands), CrossDevice when the two directories
// are on different file systems, Failed for any other refusal. Nothing has changed unless Renamed.
enum class RenameResult { Renamed, CrossDevice, Taken, Failed };
RenameResult RenameNoReplaceAt(DirHandle fromDirectory, const std::string& fromName, DirHandle toDirectory,
                               const std::string& toName);
// OF_DELETE through a handle: refused for a read-only file and for a directory.
bool DeleteFileAt(DirHandle directory, const std::string& name);
// unlinkat without the read-only rule: only the directory's write permission counts, and the
// file's own mode is never changed (a hard link elsewhere keeps its protection).
bool RemoveFileAt(DirHandle directory, const std::string& name);

// The entries of the directory, "." and ".." left out, in readdir order; a directory that
// cannot be read gives nothing. Never enters a subdirectory or opens what an entry names.
struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};
std::vector<DirectoryEntry> ListEntriesAt(DirHandle directory);

// The disk space the item `name` of directory takes, as du -B1 counts it (the blocks of a file,
// a link, or a folder and all it holds); links are not followed, no other file system is
// entered, and what cannot be looked at counts nothing.
std::uint64_t SpaceTakenAt(DirHandle directory, const std::string& name);
