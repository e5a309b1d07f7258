// SPDX-License-Identifier: GPL-3.0-or-later
// --status and --recover-dir: what Options shows and sets, from a shell.
#include "app/setup_commands.h"

#include <string>

#include "app/limit_commands.h"
#include "app/notify_host.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/progress.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/own_places.h"
#include "store/recover_directory.h"
#include "store/recover_space.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "trash/trash_info.h"

namespace {

constexpr int kNoDirectoryFillState = 6;

std::string FillStateLine(int state) {
  return FormatText(kFmtStatusFillState, state, kFillStateMeanings[state - 1]);
}

// The recover directory, and in trash mode every trash of the user that VOK covers with it and
// every one it leaves alone (and why).
std::string DirectoryLines(const RecoverDirectory& recover) {
  const std::string shown = QuoteForTerminal(Settings.VOKDirectory);
  if (!recover.IsTrash()) return FormatText(kFmtStatusDirectory, shown.c_str());
  const TrashDirectory& own = recover.OwnTrash();
  std::string text = FormatText(own.IsHome() ? kFmtStatusHomeTrash : kFmtStatusOtherTrash, shown.c_str());
  for (const TrashDirectory& trash : recover.Trashes().All()) {
    text += FormatText(Translate(kFmtStatusTrash), QuoteForTerminal(trash.Path()).c_str());
  }
  for (const RefusedTrash& refused : recover.Trashes().Refused()) {
    text += FormatText(Translate(kFmtStatusTrashNotUsed), QuoteForTerminal(refused.path).c_str(),
                       Translate(TrashCheckReason(refused.check)));
  }
  return text;
}

}  // namespace

int StatusCommand() {
  if (Run.DirMissing) {
    WriteStandardOutput(std::string(kMsgStatusNoDirectory) + FillStateLine(kNoDirectoryFillState));
    return 1;
  }
  StoreCommand command;
  const RecoverDirectory& recover = command.Directory();
  if (recover.Handle() == kNoDirectory) {
    // Why, where it can be said: a trash directory of someone else's, a link.
    std::string why = WhyNotRecoverDirectory(Settings.VOKDirectory);
    if (!why.empty()) why += "\n";
    WriteStandardOutput(FormatText(kFmtStatusNotOpened, QuoteForTerminal(Settings.VOKDirectory).c_str()) + why);
    return 1;
  }
  // With limits set, one look at every item tells their space and what the limits would take.
  const Limits limits = LimitsOfSettings();
  LimitsLook look;
  RecoverableSpace space;
  if (limits.Any()) {
    look = LookAtLimits(command, NowSeconds());
    space = {look.items, look.bytes};
  } else {
    space = MeasureRecoverable(recover);
  }
  const std::string text = DirectoryLines(recover) + FormatText(kFmtStatusItems, space.items) +
                           FormatText(kFmtStatusSpace, HumanBytes(space.bytes).c_str(),
                                      static_cast<unsigned long long>(space.bytes)) +
                           LimitsStatusLines(limits, look) + FillStateLine(FillState());
  return WriteStandardOutput(text) ? 0 : 1;
}

int RecoverDirCommand(const Options& options) {
  const std::string directory = WithTrailingSlash(AbsoluteName(options.recoverDirectory));
  const std::string shown = QuoteForTerminal(directory);
  // The home Trash is offered by Options wherever it is yet to be made; here too.
  if (directory == HomeTrashFiles() && PathFacts(WithoutTrailingSlashes(directory)).kind == EntryKind::None) {
    MakeHomeTrash();
  }
  if (const std::string why = WhyNotRecoverDirectory(directory); !why.empty()) {
    WriteStandardError("vok: " + why + "\n");
    return 1;
  }
  if (PathFacts(WithoutTrailingSlashes(directory)).kind != EntryKind::Directory) {
    WriteStandardError(FormatText(kFmtNoSuchDirectory, QuoteForTerminal(options.recoverDirectory).c_str()) + "\n");
    return 1;
  }
  Settings.VOKDirectory = directory;
  SaveOptions();
  // The writes are not examined one by one: VOK.INI read back tells whether they all arrived.
  LoadSettings();
  if (Settings.VOKDirectory != directory) {
    WriteStandardError(FormatText(kFmtDirectoryNotSaved, shown.c_str()) + "\n");
    return 1;
  }
  Run.DirMissing = 0;
  return 0;
}
