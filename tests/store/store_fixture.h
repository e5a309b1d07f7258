// SPDX-License-Identifier: GPL-3.0-or-later
// A private home for one store test, with the run's settings pointed at its recover directory
// and put back afterwards; and the same with folders to put in it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "store/recover_index.h"
#include "store/settings.h"
#include "tests/support/file_trees.h"
#include "tests/support/journal_items.h"
#include "tests/support/private_home.h"

class StoreTest : public PrivateHomeTest {
 protected:
  void SetUp() override {
    PrivateHomeTest::SetUp();
    savedSettings_ = Settings;
    Settings.VOKDirectory = recoverDir_;
    CurrentDriveRoot = "/";
  }

  void TearDown() override {
    Settings = savedSettings_;
    PrivateHomeTest::TearDown();
  }

  // Takes VOK.INI's lock as another run would, for as long as step runs; false (and step not
  // run) when the lock is held, by this process or another.
  template <typename Step>
  bool AsAnotherRun(Step step) {
    const int fd = open((IniPath() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) step();
    close(fd);
    return free;
  }

  SettingsRecord savedSettings_;
};

class FolderStoreTest : public StoreTest {
 protected:
  // A sample tree under name in the recover directory, recorded as from origin unless it is "".
  void PutFolder(const std::string& name, const std::string& origin) {
    file_trees::MakeSampleTree(recoverDir_ + name);
    if (!origin.empty()) RecordOriginal(name, origin);
  }
  // A hidden folder of VOK's under name, listed in its journal as a run (live: one still going on)
  // would list it.
  bool PutHiddenFolder(const std::string& name, JournalEntry* live = nullptr) {
    return journal_items::PutHidden(recoverDir_, name, [](const std::string& path) { file_trees::MakeSampleTree(path); },
                                    live);
  }
};
