// SPDX-License-Identifier: GPL-3.0-or-later
// The limits: the rules that choose what goes, the account that spares a drop run a look at
// every item, and the deletion itself, which is Empty's.
#include "store/limits.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <unordered_set>

#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/runtime_files.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/listing.h"
#include "store/recover_directory.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "store/recover_space.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "trash/trash_directories.h"
#include "trash/trash_info.h"

namespace {

constexpr std::int64_t kNothingDropped = std::numeric_limits<std::int64_t>::max();

bool OlderThan(std::int64_t droppedAt, long long days, std::int64_t now) {
  return now - droppedAt > static_cast<std::int64_t>(days) * kSecondsPerDay;
}

std::uint64_t LimitBytes(const Limits& limits) {
  return static_cast<std::uint64_t>(limits.keepMegabytes) * kBytesPerMegabyte;
}

// ---- The account ------------------------------------------------------------------------------
// What the last whole look found: the space the items took and when the oldest was dropped, and
// the recover directory as it was then (its inode, and its change time and size, which every
// entry made, removed or renamed in it changes). A run that finds the directory as the account
// has it adds what it dropped itself; anything else looks again.
//
// The account can fall behind the items: a file written in place or one changed inside a
// recoverable folder changes no entry of the recover directory, nor does another program's
// change in the same tick of the clock as the look. Each only makes the account smaller or
// younger than the items, so a deletion comes later than it might, never sooner: what goes is
// always chosen from a look at the items themselves. A look at least once a day catches up.
constexpr const char* kAccountNote = "limits-account";
constexpr std::string_view kAccountMagic = "VOK limits account 1";
constexpr std::int64_t kAccountTrustedFor = kSecondsPerDay;

struct Account {
  EntryFacts directory;
  std::uint64_t bytes = 0;
  std::int64_t oldest = kNothingDropped;
  std::int64_t lookedAt = 0;
};

bool SameDirectoryState(const EntryFacts& a, const EntryFacts& b) {
  return SameUnchangedInode(a, b) && a.size == b.size;
}

std::string AccountText(const Account& account) {
  const EntryFacts& d = account.directory;
  std::string text(kAccountMagic);
  for (long long number : {static_cast<long long>(d.device), static_cast<long long>(d.inode),
                           static_cast<long long>(d.changedSeconds), static_cast<long long>(d.changedNanoseconds),
                           static_cast<long long>(d.size), static_cast<long long>(account.bytes),
                           static_cast<long long>(account.oldest), static_cast<long long>(account.lookedAt)}) {
    text += " " + std::to_string(number);
  }
  return text + "\n";
}

bool ReadAccount(Account* account) {
  std::string text;
  if (!ReadRuntimeNote(kAccountNote, &text, 4096) || !text.starts_with(kAccountMagic) || !text.ends_with('\n')) {
    return false;
  }
  const char* at = text.data() + kAccountMagic.size();
  const char* end = text.data() + text.size() - 1;
  auto number = [&](auto* value) {
    if (at >= end || *at != ' ') return false;
    const auto [next, error] = std::from_chars(at + 1, end, *value);
    at = next;
    return error == std::errc();
  };
  EntryFacts& d = account->directory;
  d.kind = EntryKind::Directory;
  return number(&d.device) && number(&d.inode) && number(&d.changedSeconds) && number(&d.changedNanoseconds) &&
         number(&d.size) && number(&account->bytes) && number(&account->oldest) && number(&account->lookedAt) &&
         at == end;
}

// Trusted for the recover directory as it was described, looked at no more than a day ago.
bool AccountHolds(const Account& account, const EntryFacts& directory, std::int64_t now) {
  return SameDirectoryState(account.directory, directory) && now >= account.lookedAt &&
         now - account.lookedAt < kAccountTrustedFor;
}

bool Reached(const Limits& limits, std::uint64_t bytes, std::int64_t oldest, std::int64_t now) {
  return (limits.keepDays > 0 && oldest != kNothingDropped && OlderThan(oldest, limits.keepDays, now)) ||
         (limits.keepMegabytes > 0 && bytes > LimitBytes(limits));
}

void WriteAccountOfLook(const RecoverDirectory& recover, const std::vector<AgedItem>& items, std::int64_t now) {
  Account account;
  account.directory = DirectoryFacts(recover.Handle());
  account.lookedAt = now;
  for (const AgedItem& item : items) {
    account.bytes += item.bytes;
    account.oldest = std::min(account.oldest, item.droppedAt);
  }
  WriteRuntimeNote(kAccountNote, AccountText(account));
}

// ---- Sizes and days as the shell gives them ---------------------------------------------------

struct Unit {
  std::string_view suffix;
  std::uint64_t factor;
};

constexpr std::uint64_t kKi = 1024;
constexpr std::uint64_t kKilo = 1000;
constexpr Unit kUnits[] = {
    {"", 1},
    {"K", kKi}, {"M", kKi * kKi}, {"G", kKi * kKi * kKi}, {"T", kKi * kKi * kKi * kKi},
    {"KiB", kKi}, {"MiB", kKi * kKi}, {"GiB", kKi * kKi * kKi}, {"TiB", kKi * kKi * kKi * kKi},
    {"KB", kKilo}, {"MB", kKilo * kKilo}, {"GB", kKilo * kKilo * kKilo}, {"TB", kKilo * kKilo * kKilo * kKilo},
    {"k", kKi}, {"kB", kKilo},
};

// The items of the listing, made under the command's lock, with what the limits need of each.
AgedItem LookAt(const RecoverDirectory& recover, const std::string& text) {
  const std::string name(DisplayTextName(text));
  const EntryFacts facts = EntryFactsAt(recover.Handle(), name);
  return {text, DroppedAt(recover, name, facts), SpaceTakenAt(recover.Handle(), name), false,
          facts.changedSeconds, facts.changedNanoseconds};
}

// Changed (or arrived) after the directory's last change before the run began: another run's
// item dropped meanwhile, or one changed meanwhile, is as good as this run's own. (The item that
// made that last change has its time: it came before the run, and counts as any other.)
bool ArrivedSince(const AgedItem& item, const EntryFacts& startedAs) {
  if (item.changedSeconds != startedAs.changedSeconds) return item.changedSeconds > startedAs.changedSeconds;
  return item.changedNanoseconds > startedAs.changedNanoseconds;
}

// The command's own listing made anew of the chosen items alone, in the turn of the lock that
// looked at them: Empty then deletes them only while they are still what was looked at.
std::vector<std::string> ListChosen(StoreCommand& command, const std::vector<AgedItem>& items,
                                    const std::vector<std::size_t>& chosen) {
  std::vector<std::string> texts;
  texts.reserve(chosen.size());
  // In a trash the listing that showed the items is the one Empty finds them by.
  if (command.Directory().IsTrash()) {
    for (std::size_t at : chosen) texts.push_back(items[at].displayText);
    return texts;
  }
  Listing& listing = command.OwnListing();
  listing.Begin(command.Lock().Now(), chosen.size());
  for (std::size_t at : chosen) {
    texts.push_back(items[at].displayText);
    listing.Add(command.Directory(), std::string(DisplayTextName(items[at].displayText)), items[at].displayText, false);
  }
  return texts;
}

}  // namespace

Limits LimitsOfSettings() { return {Settings.KeepDays, Settings.KeepMegabytes}; }

std::int64_t NowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::vector<std::size_t> ChooseExpired(const std::vector<AgedItem>& items, const Limits& limits, std::int64_t now) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].ofThisRun) candidates.push_back(i);
  }
  std::sort(candidates.begin(), candidates.end(), [&items](std::size_t a, std::size_t b) {
    if (items[a].droppedAt != items[b].droppedAt) return items[a].droppedAt < items[b].droppedAt;
    return items[a].displayText < items[b].displayText;
  });
  std::uint64_t total = 0;
  for (const AgedItem& item : items) total += item.bytes;
  std::vector<std::size_t> chosen;
  for (std::size_t at : candidates) {
    const bool tooOld = limits.keepDays > 0 && OlderThan(items[at].droppedAt, limits.keepDays, now);
    const bool tooMuch = limits.keepMegabytes > 0 && total > LimitBytes(limits);
    if (!tooOld && !tooMuch) break;  // the rest are younger, and what is left fits
    chosen.push_back(at);
    total -= items[at].bytes;
  }
  return chosen;
}

std::vector<std::size_t> ChooseOlderLarger(const std::vector<AgedItem>& items, const Choice& choice, std::int64_t now) {
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (choice.byAge && !OlderThan(items[i].droppedAt, choice.days, now)) continue;
    if (choice.bySize && items[i].bytes <= choice.bytes) continue;
    chosen.push_back(i);
  }
  return chosen;
}

bool ParseSize(const std::string& text, std::uint64_t* bytes) {
  std::uint64_t amount = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
  if (error != std::errc() || end == text.data()) return false;
  const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
  for (const Unit& unit : kUnits) {
    if (suffix != unit.suffix) continue;
    if (amount > std::numeric_limits<std::uint64_t>::max() / unit.factor) return false;
    *bytes = amount * unit.factor;
    return true;
  }
  return false;
}

bool ParseDays(const std::string& text, long long* days) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *days);
  // Beyond this many days their seconds could not be counted.
  constexpr long long kMostDays = std::numeric_limits<std::int64_t>::max() / kSecondsPerDay / 2;
  return error == std::errc() && end == text.data() + text.size() && *days <= kMostDays;
}

std::int64_t DroppedAt(const RecoverDirectory& recover, const std::string& name, const EntryFacts& facts) {
  if (recover.IsTrash() && recover.OwnTrash().Info() != kNoDirectory) {
    std::string text;
    TrashInfoFields fields;
    if (ReadTrashInfoAt(recover.OwnTrash().Info(), name, &text) && ParseTrashInfo(text, &fields)) {
      if (const std::int64_t deleted = DeletionSeconds(fields.deletionDate); deleted >= 0) return deleted;
    }
  }
  return facts.changedSeconds;
}

namespace {

// In a trash an item is known by what the listing kept of it: its trash, its name in files/ and
// its info's DeletionDate, which is when it was dropped (an orphan's: its own change time).
AgedItem LookAtTrashItem(const RecoverDirectory& recover, const Listing::TrashItemShown& shown) {
  AgedItem item;
  item.displayText = shown.text;
  item.changedSeconds = shown.facts.changedSeconds;
  item.changedNanoseconds = shown.facts.changedNanoseconds;
  const std::int64_t deleted = DeletionSeconds(shown.deletionDate);
  item.droppedAt = deleted >= 0 ? deleted : shown.facts.changedSeconds;
  for (const TrashDirectory& trash : recover.Trashes().All()) {
    if (trash.Path() == shown.trash) item.bytes = SpaceTakenAt(trash.Files(), shown.name);
  }
  return item;
}

}  // namespace

bool DroppedAndSize(const RecoverDirectory& recover, const std::string& name, std::int64_t* droppedAt,
                    std::uint64_t* bytes) {
  const EntryFacts facts = EntryFactsAt(recover.Handle(), name);
  if (facts.kind == EntryKind::None) return false;
  *droppedAt = DroppedAt(recover, name, facts);
  *bytes = SpaceTakenAt(recover.Handle(), name);
  return true;
}

std::vector<AgedItem> LookAtRecoverable(StoreCommand& command) {
  std::vector<AgedItem> items;
  const std::vector<std::string> texts = ListRecoverable(command);
  if (command.Directory().IsTrash()) {
    for (const Listing::TrashItemShown& shown : command.OwnListing().TrashItems()) {
      items.push_back(LookAtTrashItem(command.Directory(), shown));
    }
    return items;
  }
  items.reserve(texts.size());
  for (const std::string& text : texts) {
    if (!text.empty()) items.push_back(LookAt(command.Directory(), text));
  }
  return items;
}

int EmptyChosen(StoreCommand& command, const std::vector<AgedItem>& items, const std::vector<std::size_t>& chosen,
                const char* singular, const char* plural) {
  if (chosen.empty()) return 0;
  if (StandingAnswer() == IDNO) return -1;
  std::uint64_t bytes = 0;
  for (std::size_t at : chosen) bytes += items[at].bytes;
  const std::vector<std::string> texts = ListChosen(command, items, chosen);
  if (Settings.WarnEmpty != 0) {
    const unsigned long count = chosen.size();
    const std::string question =
        FormatText(TranslatePlural(singular, plural, count), count, HumanBytes(bytes).c_str());
    if (CtlMessageBox(Run.mainWindow, question, Translate(kCaptionEmpty), MB_YESNO | MB_ICONQUESTION) == IDNO) {
      return -1;
    }
  }
  return EmptyListedFiles(command, texts);
}

void ApplyLimitsAfterDrop(StoreCommand& command, const std::vector<std::string>& thisRun, const EntryFacts& startedAs,
                          std::int64_t now) {
  const Limits limits = LimitsOfSettings();
  const RecoverDirectory& recover = command.Directory();
  if (!limits.Any() || thisRun.empty() || recover.Handle() == kNoDirectory) return;
  command.Lock().Keep();
  // A name dropped twice in the run counts once.
  const std::unordered_set<std::string> ownItems(thisRun.begin(), thisRun.end());
  Account account;
  if (ReadAccount(&account) && AccountHolds(account, startedAs, now)) {
    // The directory was as the account has it when this run began: what the run put in it is
    // all that is new.
    for (const std::string& name : ownItems) {
      const EntryFacts facts = EntryFactsAt(recover.Handle(), name);
      if (facts.kind == EntryKind::None) continue;
      account.bytes += SpaceTakenAt(recover.Handle(), name);
      account.oldest = std::min(account.oldest, DroppedAt(recover, name, facts));
    }
    if (!Reached(limits, account.bytes, account.oldest, now)) {
      account.directory = DirectoryFacts(recover.Handle());
      WriteRuntimeNote(kAccountNote, AccountText(account));
      return;
    }
  }
  // Every item looked at, under one hold of the lock, so that what is chosen is what is deleted.
  std::vector<AgedItem> items = LookAtRecoverable(command);
  for (AgedItem& item : items) {
    item.ofThisRun = ownItems.count(std::string(DisplayTextName(item.displayText))) != 0 || ArrivedSince(item, startedAs);
  }
  const std::vector<std::size_t> chosen = ChooseExpired(items, limits, now);
  if (chosen.empty()) {
    WriteAccountOfLook(recover, items, now);
    return;
  }
  // Whatever the deletion leaves, the next run looks again: its account is made by a look.
  RemoveRuntimeNote(kAccountNote);
  EmptyChosen(command, items, chosen, kFmtLimitsQuestion.singular, kFmtLimitsQuestion.plural);
}

LimitsLook LookAtLimits(StoreCommand& command, std::int64_t now) {
  LimitsLook look;
  command.Lock().Take();
  const std::vector<AgedItem> items = LookAtRecoverable(command);
  for (const AgedItem& item : items) {
    ++look.items;
    look.bytes += item.bytes;
  }
  const std::vector<std::size_t> chosen = ChooseExpired(items, LimitsOfSettings(), now);
  for (std::size_t at : chosen) {
    ++look.expired;
    look.expiredBytes += items[at].bytes;
  }
  if (command.Lock().Held()) WriteAccountOfLook(command.Directory(), items, now);
  command.Lock().LetGo();
  return look;
}

std::uint64_t RecoverableBytes(const RecoverDirectory& recover, std::int64_t now) {
  Account account;
  if (ReadAccount(&account) && AccountHolds(account, DirectoryFacts(recover.Handle()), now)) return account.bytes;
  return MeasureRecoverable(recover).bytes;
}
