// SPDX-License-Identifier: GPL-3.0-or-later
// The replace questions, with their texts.
#include "store/replace_question.h"

#include <ctime>

#include "platform/message_box.h"
#include "platform/run_state.h"
#include "platform/text.h"
#include "resources/texts.h"

bool MayReplace(const std::string& question, Replaced replaced) {
  const char* caption = replaced == Replaced::Folder ? kCaptionFolderExists : kCaptionFileExists;
  return CtlMessageBox(Run.mainWindow, question, caption, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

std::string RecoverQuestion(const std::string& name, const FileFacts& original, const FileFacts& copy) {
  std::tm at[2] = {};
  const FileFacts* files[2] = {&original, &copy};
  for (int i = 0; i < 2; ++i) {
    std::time_t stamp = static_cast<std::time_t>(files[i]->stamp);
    if (const std::tm* local = std::localtime(&stamp)) at[i] = *local;
  }
  // The name is the whole file name: this platform's names have no separate extension.
  const char* extension = "";
  return FormatText(kFmtReplaceOnRecover, name.c_str(), extension, unsigned(at[0].tm_mday), unsigned(at[0].tm_mon + 1),
                    unsigned(at[0].tm_year + 1900), unsigned(at[0].tm_hour), unsigned(at[0].tm_min),
                    unsigned(at[0].tm_sec), original.length, original.length == 1 ? "" : "s", name.c_str(),
                    extension, unsigned(at[1].tm_mday), unsigned(at[1].tm_mon + 1), unsigned(at[1].tm_year + 1900),
                    unsigned(at[1].tm_hour), unsigned(at[1].tm_min), unsigned(at[1].tm_sec), copy.length,
                    copy.length == 1 ? "" : "s");
}

std::string DropQuestion(const std::string& shown, const std::string& asWritten) {
  return FormatText(kFmtReplaceRecoverable, QuoteForTerminal(shown).c_str(), QuoteForTerminal(asWritten).c_str());
}
