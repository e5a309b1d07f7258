// SPDX-License-Identifier: GPL-3.0-or-later
// How much the recover directory holds: its recoverable items and the disk space they take.
#pragma once

#include <cstdint>

struct RecoverableSpace {
  int items = 0;            // files and folders count one each, as the fill state counts them
  std::uint64_t bytes = 0;  // disk space, as du -B1 counts it, a folder's with all it holds
};

class RecoverDirectory;

// The recoverable items as one look at the recover directory finds them.
RecoverableSpace MeasureRecoverable(const RecoverDirectory& recover);
