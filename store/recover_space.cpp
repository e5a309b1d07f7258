// SPDX-License-Identifier: GPL-3.0-or-later
// The recoverable items counted and their disk space added up, through the recover directory's
// handle.
#include "store/recover_space.h"

#include "platform/files.h"
#include "store/recover_directory.h"
#include "store/recover_index.h"
#include "store/trash_store.h"

RecoverableSpace MeasureRecoverable(const RecoverDirectory& recover) {
  if (recover.IsTrash()) return MeasureTrashItems(recover);
  RecoverableSpace space;
  for (const RecoverableItem& item : RecoverableItems(recover)) {
    ++space.items;
    space.bytes += SpaceTakenAt(recover.Handle(), item.name);
  }
  return space;
}
