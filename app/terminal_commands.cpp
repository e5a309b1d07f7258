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
#include "platform/translate.h"
#include "profile/profile.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/recover_directory.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "platform/run_state.h"
#include "store/settings.h"

namespace {

// A newline in a path would split its line: without -0 it is written as the two characters \n.
std::string NewlinesEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string NewlinesUnescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// False, after saying why, when there is no recover directory to work on.
bool RecoverDirectoryReady() {
  if (Run.DirMissing) {
    WriteStandardError(std::string(Translate(kMsgNoRecoverDirectory)) + "\n");
    return false;
  }
  RecoverDirectoryScope scope;
  if (scope.handle == kNoDirectory) {
    CtlMessageBox(nullptr, kMsgDirectoryVanished, kCaptionVok, MB_ICONINFORMATION | MB_OK);
    return false;
  }
  return true;
}

// The recoverable files as the window lists them, and how an argument names one of them.
// The tables hold places in the list, not copies of its texts.
struct Recoverable {
  const std::vector<std::string> listed = ListRecoverable();
  ExactNameTable texts;
  ExactNameTable names;

  auto TextAt() const {
    return [this](std::size_t i) -> std::string_view { return listed[i]; };
  }
  auto NameAt() const {
    return [this](std::size_t i) { return DisplayTextName(listed[i]); };
  }

  Recoverable() {
    texts.Reserve(listed.size());
    names.Reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      texts.Insert(i, TextAt());
      names.Insert(i, NameAt());
    }
  }
  // A path as --list printed it, the path itself, or the name in the recover directory; "" for
  // none of them.
  std::string TextFor(const std::string& argument) const {
    for (const std::string& candidate : {argument, NewlinesUnescaped(argument)}) {
      if (const std::size_t at = texts.Find(candidate, TextAt()); at != ExactNameTable::kNone) return listed[at];
      if (candidate.find('/') != std::string::npos) continue;
      if (const std::size_t at = names.Find(candidate, NameAt()); at != ExactNameTable::kNone) return listed[at];
    }
    return std::string();
  }
};

// VOK.INI's lock, held from the listing to the end of a command that acts on it: while no box
// has let go of it, nothing the listing found can have changed, and nothing need be looked at
// again before each file is moved or deleted.
struct ListingHold {
  const bool held = HoldProfileLock(kProfileFile);
  ~ListingHold() {
    if (held) ReleaseProfileLock();
  }
};

}  // namespace

int ListCommand(const Options& options) {
  if (!RecoverDirectoryReady()) return 1;
  // To a terminal each path is written as ls would, so no name can act on the terminal; into
  // a pipe each is whole on its line.
  const bool terminal = StandardOutputIsTerminal();
  std::string out;
  for (const std::string& text : ListRecoverableInOrder()) {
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


int RecoverCommand(const Options& options) {
  if (!RecoverDirectoryReady()) return 1;
  const ListingHold hold;
  const Recoverable recoverable;
  int failures = 0;
  std::vector<std::string> texts;
  for (const std::string& argument : options.operands) {
    const std::string text = recoverable.TextFor(argument);
    if (text.empty()) {
      WriteStandardError(FormatText(kFmtNotRecoverable, QuoteForTerminal(argument).c_str()) + "\n");
      ++failures;
    } else {
      texts.push_back(text);
    }
  }
  if (options.haveTo) {
    const std::string to = AbsoluteName(options.to);
    if (FollowedPathFacts(to).kind != EntryKind::Directory) {
      WriteStandardError(FormatText(kFmtNotADirectory, QuoteForTerminal(options.to).c_str()) + "\n");
      return 1;
    }
    // As Set Dir does: the new place is recorded first, and the files then go back there.
    std::vector<std::string> names;
    for (const std::string& text : texts) names.push_back(SplitDisplayText(text).name);
    RecordOriginals(names, WithTrailingSlash(to));
    texts = DisplayTextsOf(names);
  }
  failures += RecoverFiles(texts).failed;
  return failures > 0 ? 1 : 0;
}

int EmptyCommand(const Options&) {
  if (!RecoverDirectoryReady()) return 1;
  // --no answers the question before it is asked, WarnEmpty 0 or not: nothing is deleted.
  if (StandingAnswer() == IDNO) return 0;
  const ListingHold hold;
  // With nothing to ask, everything recoverable goes and no list is made.
  if (Settings.WarnEmpty == 0 || StandingAnswer() == IDYES) return EmptyAllRecoverable() > 0 ? 1 : 0;
  // What is listed now is what the answer agrees to lose; a file dropped meanwhile stays.
  const std::vector<std::string> shown = ListRecoverable();
  if (!shown.empty() && CtlMessageBox(nullptr, kMsgEmptyQuestion, kCaptionEmpty, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return 0;
  }
  return EmptyListedFiles(shown) > 0 ? 1 : 0;
}
