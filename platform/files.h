// DOS-like file services over POSIX: attributes, existence, delete, rename, copy and searches.
#pragma once

#include <string>
#include <vector>

// The write-access test: false when the name leads to nothing (lstat fails, or the name is too
// long to name a file); otherwise *readOnly tells whether the write bit that applies to the
// running user is clear (the same answer for root as for anyone).
bool ReadFileAttributes(const std::string& path, bool* readOnly);

// OF_EXIST: true for a regular file, or a link to one, that can be opened for reading.
// Directories, FIFOs, sockets and devices are never opened and fail the test.
bool OpenFileExist(const std::string& path);

// OF_DELETE: unlink, refused for a read-only file. The result says whether it is gone.
bool OpenFileDelete(const std::string& path);

// "Make writable before deleting": adds the owner-write bit. A symbolic link is left alone,
// since its own bits mean nothing and its target is not the file being deleted.
void MakeFileWritable(const std::string& path);

// The DOS rename: one rename(2). It replaces a file at newPath in one step, and fails across
// file systems (EXDEV) as it does for a missing source or directory.
bool RenamePath(const std::string& oldPath, const std::string& newPath);

// True when both paths are one string, or lead (without following a final link) to one inode.
bool IsSameFile(const std::string& first, const std::string& second);

// True when something that is not a directory lies at path (a link counts, not followed).
bool IsNonDirectoryEntry(const std::string& path);

// The directory search "*.*" with hidden and system files: the names of the entries of
// directory that are not directories (links included, not followed), in readdir order.
// Never enters a subdirectory and never blocks on what the path names. A missing or unreadable
// directory, or one that is a file, gives nothing. VOK's own partial copies are left out, and
// the stale ones among them (their process gone, or untouched for minutes) are removed.
std::vector<std::string> ListDirectoryFiles(const std::string& directory);
