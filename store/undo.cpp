// SPDX-License-Identifier: GPL-3.0-or-later
// Undo of the last drop: its list checked against the recover directory, and what is still as
// it arrived recovered as the window's Recover would.
#include "store/undo.h"

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/runtime_files.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "store/store_command.h"

namespace {

// The very item that arrived, unchanged since: the same inode with the same change time.
bool StillAsArrived(const RecoverDirectory& recover, const LastDropItem& item) {
  return SameUnchangedInode(EntryFactsAt(recover.Handle(), item.name), item.facts);
}

// One message for all the items that cannot be put back, naming each.
void SayWhatWasNotUndone(const std::vector<std::string>& skipped) {
  if (skipped.empty()) return;
  if (skipped.size() == 1) {
    ShowExclamationFormatted(kFmtNotUndone, skipped.front());
    return;
  }
  const unsigned long count = skipped.size();
  std::string text = FormatText(TranslatePlural(kFmtNotUndoneMany.singular, kFmtNotUndoneMany.plural, count), count);
  for (const std::string& shown : skipped) text += "\n" + QuoteForTerminal(shown);
  ShowExclamation(text);
}

}  // namespace

UndoOutcome UndoLastDrop(StoreCommand& command) {
  UndoOutcome outcome;
  ProfileLock& lock = command.Lock();
  const RecoverDirectory& recover = command.Directory();
  // Held from the look at the list to the first question or copy, so that nothing can take an
  // item's place between its check and its move.
  lock.Take();
  LastDrop list = ReadLastDrop();
  if (list.kind == LastDropKind::Deleted) {
    outcome.kind = UndoOutcome::Kind::WasDeletion;
    return outcome;
  }
  if (list.kind == LastDropKind::None || list.items.empty()) {
    outcome.kind = UndoOutcome::Kind::NothingToUndo;
    return outcome;
  }
  if (list.recoverDirectory != Settings.VOKDirectory) {
    outcome.kind = UndoOutcome::Kind::OtherDirectory;
    outcome.directory = list.recoverDirectory;
    return outcome;
  }
  std::vector<std::string> names;
  names.reserve(list.items.size());
  for (const LastDropItem& item : list.items) names.push_back(item.name);
  // Each item still under the entry it arrived with: one that Set Dir gave another place, or a
  // later drop replaced, is no longer the last drop's to put back.
  const std::vector<std::string> shownNow = DisplayTextsOf(recover, names);
  Listing& listing = command.OwnListing();
  listing.Begin(lock.Now(), list.items.size());
  std::vector<std::string> texts;
  std::vector<LastDropItem> waiting;
  std::vector<std::string> skipped;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const LastDropItem& item = list.items[i];
    if (!StillAsArrived(recover, item) || shownNow[i] != item.displayText) {
      skipped.push_back(item.displayText);
      continue;
    }
    texts.push_back(item.displayText);
    waiting.push_back(item);
    listing.Add(recover, item.name, item.displayText, false);
  }
  outcome.skipped = static_cast<int>(skipped.size());
  outcome.failed = RecoverFiles(command, texts).failed;
  SayWhatWasNotUndone(skipped);
  // The list keeps what is still waiting to go back (a No, a failure); a drop run that began a
  // list of its own meanwhile is the last drop now, and its list stays as it is.
  lock.Take();
  const std::size_t looked = list.items.size();
  list.items.clear();
  for (const LastDropItem& item : waiting) {
    if (StillAsArrived(recover, item)) {
      list.items.push_back(item);
    } else {
      ++outcome.putBack;
    }
  }
  // A run still going on may have added items meanwhile, after those looked at: they stay.
  const LastDrop now = ReadLastDrop();
  if (now.run == list.run) {
    for (std::size_t i = looked; i < now.items.size(); ++i) list.items.push_back(now.items[i]);
  }
  KeepInLastDrop(list);
  lock.LetGo();
  return outcome;
}
