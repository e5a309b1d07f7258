// SPDX-License-Identifier: GPL-3.0-or-later
// The replace questions, with their texts.
#include "store/replace_question.h"

#include "platform/locale_formats.h"
#include "platform/message_box.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"

bool MayReplace(const std::string& question, Replaced replaced) {
  const char* caption = replaced == Replaced::Folder ? kCaptionFolderExists : kCaptionFileExists;
  // The test is against IDNO, not for IDYES, so any other result, 0 included, lets the replacement
  // go ahead.
  return CtlMessageBox(Run.mainWindow, question, Translate(caption), MB_YESNO | MB_ICONQUESTION) != IDNO;
}

std::string RecoverQuestion(const std::string& name, const FileFacts& original, const FileFacts& copy) {
  // Six strings in fixed order: name, time and length of the original, then the same of the copy.
  // The temporaries behind c_str() live until FormatText has returned.
  return FormatText(Translate(kFmtReplaceOnRecover), name.c_str(), LocalDateAndTime(original.stamp).c_str(),
                    TranslateCount(kFmtByteCount, original.length).c_str(), name.c_str(),
                    LocalDateAndTime(copy.stamp).c_str(), TranslateCount(kFmtByteCount, copy.length).c_str());
}

std::string DropQuestion(const std::string& shown, const std::string& asWritten) {
  // Both spellings are given, since the item replaced may be listed otherwise than the dropped
  // name.
  return FormatText(Translate(kFmtReplaceRecoverable), QuoteForTerminal(shown).c_str(),
                    QuoteForTerminal(asWritten).c_str());
}
