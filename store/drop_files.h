// SPDX-License-Identifier: GPL-3.0-or-later
// The work of a drop run: each dropped name deleted, or moved into the recover directory and recorded.
#pragma once

#include <string>
#include <vector>

// Returns how many names were left as they were because of a failure (a missing or read-only
// file, one that could not be moved or recorded); an answer No is not a failure.
int DropFiles(const std::vector<std::string>& names);
