// SPDX-License-Identifier: GPL-3.0-or-later
// Hidden items of VOK's as its runs leave them: listed in the journal before they are made, by
// a run that is still going on (this process) or by one killed since (a child that is gone).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "mover/copy_journal.h"

namespace journal_items {

// make(path) makes the item at directory + name; the entry is held by *live when given,
// otherwise by a child process that dies once the item is made, as a killed run would.
inline bool PutHidden(const std::string& directory, const std::string& name,
                      const std::function<void(const std::string&)>& make, JournalEntry* live = nullptr) {
  auto put = [&](JournalEntry* entry) {
    const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool begun = dir >= 0 && entry->Begin(dir, name);
    if (begun) {
      make(directory + name);
      struct stat made {};
      if (lstat((directory + name).c_str(), &made) == 0) entry->IdentifyAt(dir, name, made.st_mode & S_IFMT);
    }
    if (dir >= 0) close(dir);
    return begun;
  };
  if (live != nullptr) return put(live);
  const pid_t child = fork();
  if (child == 0) {
    JournalEntry entry;
    _exit(put(&entry) ? 0 : 1);  // the entry stays behind, unlocked, as a kill leaves it
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace journal_items
