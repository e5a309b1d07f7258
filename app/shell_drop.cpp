// SPDX-License-Identifier: GPL-3.0-or-later
// -i asks before each item, as rm -i does; -v tells where each one went, as mv -v does.
#include "app/shell_drop.h"

#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/settings.h"

namespace {

// The question names what will happen: a move into the recover directory, or a delete.
bool AskBeforeEach(const std::string& asWritten, bool folder, void*) {
  const char* format = Settings.SafeDelete == 0 ? (folder ? kFmtAskDeleteFolder : kFmtAskDelete)
                                                : (folder ? kFmtAskKeepFolder : kFmtAskKeep);
  const std::string question = FormatText(Translate(format), QuoteForTerminal(asWritten).c_str());
  return CtlMessageBox(nullptr, question, Translate(kCaptionVok), MB_YESNO | MB_ICONQUESTION) != IDNO;
}

void TellWhereEachWent(const std::string& asWritten, const std::string& keptAs, void*) {
  const std::string name = QuoteForTerminal(asWritten);
  WriteStandardOutput(keptAs.empty() ? FormatText(Translate(kFmtVerboseDeleted), name.c_str())
                                     : FormatText(Translate(kFmtVerboseKept), name.c_str(),
                                                  QuoteForTerminal(keptAs).c_str()));
}

}  // namespace

DropHooks ShellDropHooks(const Options& options) {
  DropHooks hooks;
  hooks.missingIsNoError = options.missingIsNoError;
  if (options.askEach) hooks.mayDrop = AskBeforeEach;
  if (options.verbose) hooks.dropped = TellWhereEachWent;
  return hooks;
}
