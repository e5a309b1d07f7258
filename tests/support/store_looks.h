// SPDX-License-Identifier: GPL-3.0-or-later
// The recover store as a test looks at it before or after the work under test: each look a
// command of its own, with the recover directory opened for it alone.
#pragma once

#include <string>
#include <vector>

#include "store/recover_directory.h"
#include "store/recover_index.h"
#include "store/store_command.h"

namespace store_looks {

// The original directory LookupOriginal gives for name now.
inline std::string OriginalOf(const std::string& name) { return LookupOriginal(RecoverDirectory{}, name); }
// What ListRecoverable lists now, in the directory's order.
inline std::vector<std::string> ListedNow() {
  StoreCommand command;
  return ListRecoverable(command);
}
inline int CountedNow() { return CountRecoverable(RecoverDirectory{}); }

}  // namespace store_looks
