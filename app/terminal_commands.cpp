// SPDX-License-Identifier: GPL-3.0-or-later
// --list, --recover and --empty: what the window shows and does, from a shell.
#include "app/terminal_commands.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "profile/name_table.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "platform/run_state.h"
#include "store/settings.h"
#include "store/store_command.h"

namespace {

// A newline in a path would split its line: without -0 it is written as the two characters \n,
// and a backslash as two, so that a name holding "\n" itself is told apart.
std::string NewlinesEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string NewlinesUnescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '\\' && (next == 'n' || next == '\\')) {
      out.push_back(next == 'n' ? '\n' : '\\');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// False, after saying why, when no recover directory has been chosen.
bool RecoverDirectoryChosen() {
  if (!Run.DirMissing) return true;
  WriteStandardError(std::string(Translate(kMsgNoRecoverDirectory)) + "\n");
  return false;
}

// False, after saying why, when the command has no recover directory to work on.
bool RecoverDirectoryOpen(const StoreCommand& command) {
  if (command.Directory().Handle() != kNoDirectory) return true;
  CtlMessageBox(nullptr, kMsgDirectoryVanished, kCaptionVok, MB_ICONINFORMATION | MB_OK);
  return false;
}

// The recoverable files as the window lists them, and how an argument names one of them.
// The tables hold places in the list, not copies of its texts.
struct Recoverable {
  const std::vector<std::string> listed;
  ExactNameTable texts;
  ExactNameTable names;

  auto TextAt() const {
    return [this](std::size_t i) -> std::string_view { return listed[i]; };
  }
  auto NameAt() const {
    return [this](std::size_t i) { return DisplayTextName(listed[i]); };
  }

  explicit Recoverable(StoreCommand& command) : listed(ListRecoverable(command)) {
    texts.Reserve(listed.size());
    names.Reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      texts.Insert(i, TextAt());
      names.Insert(i, NameAt());
    }
  }
  // A path as --list printed it, the path itself, the path relative to the working directory
  // (a folder's with or without its "/"), or the name in the recover directory; "" for none.
  std::string TextFor(const std::string& argument) const {
    for (const std::string& candidate : {argument, NewlinesUnescaped(argument)}) {
      if (const std::size_t at = FindText(candidate); at != ExactNameTable::kNone) return listed[at];
      if (candidate.find('/') != std::string::npos) continue;
      if (const std::size_t at = names.Find(candidate, NameAt()); at != ExactNameTable::kNone) return listed[at];
    }
    return std::string();
  }

 private:
  std::size_t FindText(const std::string& path) const {
    const std::size_t asGiven = texts.Find(path, TextAt());
    if (asGiven != ExactNameTable::kNone || path.starts_with('/')) return asGiven;
    const std::string absolute = AbsoluteName(path);
    if (absolute.empty() || absolute.front() != '/') return ExactNameTable::kNone;
    if (const std::size_t at = texts.Find(absolute, TextAt()); at != ExactNameTable::kNone) return at;
    return texts.Find(WithTrailingSlash(absolute), TextAt());
  }
};

}  // namespace

int ListCommand(const Options& options) {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  // To a terminal each path is written as ls would, so no name can act on the terminal; into
  // a pipe each is whole on its line.
  const bool terminal = StandardOutputIsTerminal();
  std::string out;
  for (const std::string& text : ListRecoverableInOrder(command)) {
    if (options.nul) {
      out += text;
      out.push_back('\0');
    } else {
      out += terminal ? QuoteForTerminal(text) : NewlinesEscaped(text);
      out.push_back('\n');
    }
  }
  if (WriteStandardOutput(out)) return 0;
  // A pipe whose reader has gone wanted no more; anything else (a full disk) is said.
  if (errno != EPIPE) WriteStandardError(FormatText(kFmtWriteError, std::strerror(errno)) + "\n");
  return 1;
}


namespace {

// A line on standard error while the command holds VOK.INI's lock: a slow reader of it (a full
// pipe, a stopped terminal) must not keep other runs waiting.
void SayWithoutTheLock(const std::string& text) {
  const HeldLocksLetGo letGo;
  WriteStandardError(text);
}

}  // namespace

int RecoverCommand(const Options& options) {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  // VOK.INI's lock, held from the listing to the end of the command: while no box or copy has
  // let go of it, nothing the listing found can have changed, and nothing need be looked at
  // again before each file is moved.
  command.Lock().Take();
  const Recoverable recoverable(command);
  int failures = 0;
  std::vector<std::string> texts;
  for (const std::string& argument : options.operands) {
    const std::string text = recoverable.TextFor(argument);
    if (text.empty()) {
      SayWithoutTheLock(FormatText(kFmtNotRecoverable, QuoteForTerminal(argument).c_str()) + "\n");
      ++failures;
    } else {
      texts.push_back(text);
    }
  }
  if (options.haveTo) {
    const std::string to = AbsoluteName(options.to);
    if (FollowedPathFacts(to).kind != EntryKind::Directory) {
      SayWithoutTheLock(FormatText(kFmtNotADirectory, QuoteForTerminal(options.to).c_str()) + "\n");
      return 1;
    }
    // As Set Dir does: the new place is recorded first (never one in the VOK directory), and
    // the files then go back there.
    const NewPlace place = GiveNewPlace(command, texts, to);
    if (place.refused) return 1;
    failures += static_cast<int>(texts.size() - place.texts.size());
    texts = place.texts;
  }
  failures += RecoverFiles(command, texts).failed;
  return failures > 0 ? 1 : 0;
}

int EmptyCommand() {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  // --no answers the question before it is asked, WarnEmpty 0 or not: nothing is deleted.
  if (StandingAnswer() == IDNO) return 0;
  // Held from the listing to the end, as for Recover; the question lets go of it meanwhile.
  command.Lock().Take();
  // With nothing to ask, everything recoverable goes and no list is made.
  if (Settings.WarnEmpty == 0 || StandingAnswer() == IDYES) return EmptyAllRecoverable(command) > 0 ? 1 : 0;
  // What is listed now is what the answer agrees to lose; a file dropped meanwhile stays.
  const std::vector<std::string> shown = ListRecoverable(command);
  if (!shown.empty() && CtlMessageBox(nullptr, kMsgEmptyQuestion, kCaptionEmpty, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return 0;
  }
  return EmptyListedFiles(command, shown) > 0 ? 1 : 0;
}
