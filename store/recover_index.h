// The recover index ([RECOVER] of VOK.INI) and the recover directory.
#pragma once

#include <string>
#include <vector>

// The original directory recorded for name, or the current-drive root when there is none.
std::string LookupOriginal(const std::string& name);
void RecordOriginal(const std::string& name, const std::string& directory);
void ForgetOriginal(const std::string& name);
void PurgeIndex();

// The display texts of the recoverable files, in the order the directory gives them.
std::vector<std::string> ListRecoverable();
int CountRecoverable();
void EmptyRecoverDirectory();
