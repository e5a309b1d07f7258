// Moving a file from one full path to another: a rename, else a copy and a delete.
#pragma once

#include <string>

// 0 when the file now lies at destination and no longer at source; 1 after a failure that
// it has shown to the user itself (owned by the main window, 0 in a drop run).
int MoveFileTo(const std::string& source, const std::string& destination);
int RenameFile(const std::string& source, const std::string& destination);
int CopyThenDelete(const std::string& source, const std::string& destination);
