// SPDX-License-Identifier: GPL-3.0-or-later
// A drop run's record: the list of the last drop kept as its items arrive, and the limits.
#include "store/drop_record.h"

#include "platform/paths.h"
#include "store/display_text.h"
#include "store/limits.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "store/store_command.h"

DropRecord::DropRecord(StoreCommand& command, const DropHooks& callers)
    : command_(command), callers_(callers), hooks_(callers) {
  hooks_.mayDrop = MayDrop;
  hooks_.dropped = nullptr;  // the run tells the caller itself
  hooks_.context = this;
  // Nothing is kept, so nothing can be past a limit, when dropped files are deleted.
  limits_ = Settings.SafeDelete != 0 && LimitsOfSettings().Any() && command.Directory().Handle() != kNoDirectory;
  if (limits_) {
    // The directory as this run finds it, before any of its items, in the first turn of the
    // lock: what the account of the last look must still describe for the run to trust it.
    command.Lock().Keep();
    startedAs_ = DirectoryFacts(command.Directory().Handle());
  }
}

// A new list before anything of this run moves: a run killed at any moment after leaves the
// list of its own items that arrived, never the last run's.
bool DropRecord::MayDrop(const std::string& asWritten, bool folder, void* context) {
  auto* record = static_cast<DropRecord*>(context);
  const DropHooks& callers = record->callers_;
  if (callers.mayDrop != nullptr && !callers.mayDrop(asWritten, folder, callers.context)) return false;
  const bool deleting = Settings.SafeDelete == 0;
  if (deleting || record->command_.Directory().Handle() != kNoDirectory) {
    record->list_.Begin(deleting ? LastDropKind::Deleted : LastDropKind::Moved, Settings.VOKDirectory);
  }
  return true;
}

void DropRecord::Done(const std::string& keptAs) {
  if (keptAs.empty()) return;
  const RecoverDirectory& recover = command_.Directory();
  const std::string name = SplitAtLastSlash(keptAs).name;
  if (recover.IsTrash()) {
    // In a trash the item may lie in a volume's trash and shows under its info's Path: it is
    // known again by where it was kept, and the listing gives its text when it is undone.
    list_.Add({keptAs, std::string(), PathFacts(keptAs)});
    moved_.push_back(name);
    return;
  }
  const EntryFacts facts = EntryFactsAt(recover.Handle(), name);
  const bool folder = facts.kind == EntryKind::Directory;
  list_.Add({name, MakeDisplayText(LookupOriginal(recover, name), name, folder), facts});
  moved_.push_back(name);
}

void DropRecord::Finish() {
  if (limits_ && !moved_.empty()) ApplyLimitsAfterDrop(command_, moved_, startedAs_, NowSeconds());
}
