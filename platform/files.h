// DOS-like file services over POSIX: attributes, existence, delete, rename, copy and searches.
#pragma once

#include <string>

// The write-access test: false when the name leads to nothing (lstat fails, or the name is too
// long to name a file); otherwise *readOnly tells whether the write bit that applies to the
// running user is clear (the same answer for root as for anyone).
bool ReadFileAttributes(const std::string& path, bool* readOnly);

// OF_EXIST: true for a regular file, or a link to one, that can be opened for reading.
// Directories, FIFOs, sockets and devices are never opened and fail the test.
bool OpenFileExist(const std::string& path);

// OF_DELETE: unlink, refused for a read-only file. The result says whether it is gone.
bool OpenFileDelete(const std::string& path);
