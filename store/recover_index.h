// The recover index ([RECOVER] of VOK.INI) and the recover directory.
#pragma once

#include <string>
#include <vector>

// The original directory recorded for name, with its trailing "/" (added where the entry lacks
// it), or the current-drive root when there is none. An entry spelled otherwise than name
// counts only while no file of the entry's own spelling is recoverable: then it is that file's.
std::string LookupOriginal(const std::string& name);
// The entry of name holds directory afterwards, spelled as name is whatever spelling an earlier
// entry had, in one write of VOK.INI. False when VOK.INI could not be written.
bool RecordOriginal(const std::string& name, const std::string& directory);
bool ForgetOriginal(const std::string& name);
// RecordOriginal for each name, in one rewrite of VOK.INI (Set Dir's OK).
bool RecordOriginals(const std::vector<std::string>& names, const std::string& directory);
// Removes the entries of names that no longer lie in the recover directory; the entry of every
// recoverable file stays, and all of them when the directory cannot be opened. One write of
// VOK.INI.
void PurgeIndex();

// The display texts of the recoverable files, in the order the directory gives them. The
// listing is remembered, so that a later command can tell a listed file from one that took its
// name meanwhile (StillTheListedFile).
std::vector<std::string> ListRecoverable();
// The same texts in the order the window's list shows them: by their bytes.
std::vector<std::string> ListRecoverableInOrder();
int CountRecoverable();
// The display texts of these recoverable files as the index describes them now, from one look
// at it (the rule of LookupOriginal for each, the other names counting as recoverable).
std::vector<std::string> DisplayTextsOf(const std::vector<std::string>& names);
// False when the file now under name in the recover directory is not the one the last listing
// found there; true when it is, or when the last listing did not include name.
bool StillTheListedFile(const std::string& name);

// Forgets the entries of the files Recover moved back, in one rewrite of VOK.INI once the
// command has moved them all (one flushed rewrite per file costs many times the moves). A name
// under which a file lies in the recover directory again, put there by a drop run meanwhile,
// keeps the entry that run wrote.
void ForgetRecovered(const std::vector<std::string>& names);

// The name under which a recoverable file matching key without regard to ASCII case lies in
// the recover directory ("" when there is none), found without a scan of the directory.
std::string RecoverableNameFor(const std::string& key);
