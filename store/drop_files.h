// SPDX-License-Identifier: GPL-3.0-or-later
// The work of a drop run: each dropped name deleted, or moved into the recover directory and recorded.
#pragma once

#include <string>
#include <vector>

// What a shell's drop asks beyond the settings (rm's -f, -i and -v); the defaults ask nothing.
struct DropHooks {
  // A name that names nothing is passed over without a message, and is no failure.
  bool missingIsNoError = false;
  // Asked before each item that can be dropped is deleted or moved; false passes over it, as an
  // answer No does.
  bool (*mayDrop)(const std::string& asWritten, bool folder, void* context) = nullptr;
  // Told of each item dropped: the path it now has in the recover directory, "" when deleted.
  void (*dropped)(const std::string& asWritten, const std::string& keptAs, void* context) = nullptr;
  void* context = nullptr;
};

// Returns how many names were left as they were because of a failure (a missing or read-only
// file, one that could not be moved or recorded); an answer No is not a failure.
int DropFiles(const std::vector<std::string>& names, const DropHooks& hooks = {});
