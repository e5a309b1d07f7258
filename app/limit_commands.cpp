// SPDX-License-Identifier: GPL-3.0-or-later
// --undo, --empty with --older-than and --larger-than, and the limits in --status.
#include "app/limit_commands.h"

#include "app/terminal_commands.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/store_command.h"
#include "store/undo.h"

namespace {

void Say(const std::string& text) { CtlMessageBox(nullptr, text, Translate(kCaptionVok), MB_ICONINFORMATION | MB_OK); }

}  // namespace

// Both checks leave with 1 before any undo is tried. After them UndoLastDrop does the work through
// the opened command, and its outcome is only turned into a message and an exit code here.
int UndoCommand() {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  const UndoOutcome outcome = UndoLastDrop(command);
  switch (outcome.kind) {
    case UndoOutcome::Kind::NothingToUndo:
      Say(Translate(kMsgNothingToUndo));
      return 1;
    case UndoOutcome::Kind::WasDeletion:
      Say(Translate(kMsgNeverUndoesDeletion));
      return 1;
    case UndoOutcome::Kind::OtherDirectory:
      Say(FormatText(Translate(kFmtUndoOtherDirectory), QuoteForTerminal(outcome.directory).c_str()));
      return 1;
    case UndoOutcome::Kind::Undone:
      break;
  }
  // An undo done only in part counts as a failure: with one item skipped and none failed the sum
  // is 1, and so is the exit code.
  return outcome.skipped + outcome.failed > 0 ? 1 : 0;
}

int EmptySomeCommand(const Options& options) {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  // Held from the look to the end; the question lets go of it meanwhile, and Empty then deletes
  // only what is still what was looked at.
  command.Lock().Take();
  const std::vector<AgedItem> items = LookAtRecoverable(command);
  // The two flags go along because the values default to 0, which alone would not tell an option
  // left out from one given.
  const Choice choice{options.haveOlderThan, options.olderThanDays, options.haveLargerThan, options.largerThanBytes};
  // The chosen numbers refer to items as it stands, so the list must reach EmptyChosen unchanged.
  const std::vector<std::size_t> chosen = ChooseOlderLarger(items, choice, NowSeconds());
  const int stayed =
      EmptyChosen(command, items, chosen, kFmtEmptySomeQuestion.singular, kFmtEmptySomeQuestion.plural);
  return stayed > 0 ? 1 : 0;
}

std::string LimitsStatusLines(const Limits& limits, const LimitsLook& look) {
  // Without limits the look is not read: StatusCommand then passes one it never filled.
  if (!limits.Any()) return Translate(kMsgStatusNoLimits);
  std::string lines;
  if (limits.keepDays > 0) lines += FormatText(Translate(kFmtStatusKeepDays), limits.keepDays);
  if (limits.keepMegabytes > 0) {
    // Widened before the multiplication, so the product is not worked out in a narrower type.
    const auto bytes = static_cast<unsigned long long>(limits.keepMegabytes) * kBytesPerMegabyte;
    lines += FormatText(Translate(kFmtStatusKeepSpace), HumanBytes(bytes).c_str(), bytes);
  }
  if (look.expired == 0) return lines + Translate(kMsgStatusWouldDeleteNothing);
  // The count picks the plural form and is then printed by it, with the size both in readable form
  // and in exact bytes.
  const char* format = TranslatePlural(kFmtStatusWouldDelete.singular, kFmtStatusWouldDelete.plural,
                                       static_cast<unsigned long>(look.expired));
  return lines + FormatText(format, look.expired, HumanBytes(look.expiredBytes).c_str(),
                            static_cast<unsigned long long>(look.expiredBytes));
}
