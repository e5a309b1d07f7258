// Moving a file from one place to another: a rename, else a copy and a delete.
#pragma once

#include <string>

#include "platform/files.h"

// Where a file lies for a move: the directory it lies in (opened for the whole command), its
// name there, and its full path, which the messages show.
struct FilePlace {
  DirHandle directory = kNoDirectory;
  std::string name;
  std::string path;
};

// 0 when the file now lies at destination and no longer at source; 1 after a failure that
// it has shown to the user itself (owned by the main window, 0 in a drop run).
int MoveFileTo(const FilePlace& source, const FilePlace& destination);
int RenameFile(const FilePlace& source, const FilePlace& destination);
int CopyThenDelete(const FilePlace& source, const FilePlace& destination);

// The same by full paths: each parent directory is opened for the one move.
int MoveFileTo(const std::string& source, const std::string& destination);
int CopyThenDelete(const std::string& source, const std::string& destination);

// True when the two places lead to the same data: one path, one inode, or a link (or chain of
// links) at either place that ends at the other, or at what the other leads to. Moving one onto
// the other would destroy the file.
bool LeadToSameData(const FilePlace& first, const FilePlace& second);

// The file's place from its full path, its directory opened; the caller closes it.
FilePlace OpenPlace(const std::string& path);
void ClosePlace(FilePlace* place);
