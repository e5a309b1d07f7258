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
#include "store/listing.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "store/store_command.h"

namespace {

// The very item that arrived, unchanged since: the same inode with the same change time.
bool StillAsArrived(const RecoverDirectory& recover, const LastDropItem& item) {
  const EntryFacts now = recover.IsTrash() ? PathFacts(item.name) : EntryFactsAt(recover.Handle(), item.name);
  return SameUnchangedInode(now, item.facts);
}

// The text each item shows under now: in the index, what its entry says; in a trash, what the
// listing just made shows for the item kept at that path ("" for one it no longer shows).
std::vector<std::string> TextsNow(StoreCommand& command, const std::vector<LastDropItem>& items) {
  const RecoverDirectory& recover = command.Directory();
  if (!recover.IsTrash()) {
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const LastDropItem& item : items) names.push_back(item.name);
    return DisplayTextsOf(recover, names);
  }
  ListRecoverable(command);
  std::vector<std::string> texts;
  texts.reserve(items.size());
  const std::vector<Listing::TrashItemShown>& shown = command.OwnListing().TrashItems();
  for (const LastDropItem& item : items) {
    std::string text;
    for (const Listing::TrashItemShown& candidate : shown) {
      if (candidate.trash + "files/" + candidate.name == item.name) text = candidate.text;
    }
    texts.push_back(text);
  }
  return texts;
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
  // Each item still under the entry it arrived with: one that Set Dir gave another place, or a
  // later drop replaced, is no longer the last drop's to put back. (In a trash nothing is ever
  // replaced, and Set Dir's new place shows in the text the listing gives.)
  const std::vector<std::string> shownNow = TextsNow(command, list.items);
  const bool trash = recover.IsTrash();
  Listing& listing = command.OwnListing();
  if (!trash) listing.Begin(lock.Now(), list.items.size());
  std::vector<std::string> texts;
  std::vector<LastDropItem> waiting;
  std::vector<std::string> skipped;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const LastDropItem& item = list.items[i];
    const bool shownAsArrived = trash ? !shownNow[i].empty() : shownNow[i] == item.displayText;
    if (!StillAsArrived(recover, item) || !shownAsArrived) {
      skipped.push_back(trash ? item.name : item.displayText);
      continue;
    }
    texts.push_back(shownNow[i]);
    waiting.push_back(item);
    if (!trash) listing.Add(recover, item.name, item.displayText, false);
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
