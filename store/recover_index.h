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

// Empty's two steps, EmptyRecoverDirectory and then PurgeIndex, with VOK.INI's lock held from
// the first delete to the last purge: a drop run that moves a file in meanwhile waits to
// record it until the purge is over, so the entry of a file that arrived after the search
// survives.
void EmptyRecoverStore();

// Forgets the entries of the files Recover moved back, in one rewrite of VOK.INI once the
// command has moved them all (one flushed rewrite per file costs many times the moves). A name
// under which a file lies in the recover directory again, put there by a drop run meanwhile,
// keeps the entry that run wrote.
void ForgetRecovered(const std::vector<std::string>& names);

// The name under which a recoverable file matching key without regard to ASCII case lies in
// the recover directory ("" when there is none), found without a scan of the directory.
std::string RecoverableNameFor(const std::string& key);
// After a dropped file arrived under key: removes the recoverable file that lay under another
// spelling of the same name (existing), unless it is the same file.
void DropReplacedVariant(const std::string& key, const std::string& existing);
