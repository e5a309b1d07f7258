// SPDX-License-Identifier: GPL-3.0-or-later
// --list, --recover and --empty: what the window shows and does, from a shell.
#include "app/terminal_commands.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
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
void AppendNewlinesEscaped(std::string_view text, std::string* out) {
  for (char c : text) {
    if (c == '\n') {
      out->append("\\n");
    } else if (c == '\\') {
      out->append("\\\\");
    } else {
      out->push_back(c);
    }
  }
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

// How an argument names a recoverable file: a path as --list printed it, the path itself, the
// path relative to the working directory (a folder's with or without its "/"), or the name in
// the recover directory. A path's last part is the name in the recover directory of the item it
// can name, so each argument is looked up by those names alone, not in a listing of everything.
class Operands {
 public:
  explicit Operands(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
      for (const std::string& candidate : Candidates(argument)) {
        for (const std::string& path : Paths(candidate)) names_.emplace_back(DisplayTextName(path));
        if (candidate.find('/') == std::string::npos) names_.push_back(candidate);
      }
    }
  }
  const std::vector<std::string>& Names() const { return names_; }

  // What was found under the names.
  void Found(const RecoverableList& found) {
    found_ = &found;
    byName_.reserve(found.Size());
    for (std::size_t i = 0; i < found.Size(); ++i) byName_.emplace(found.Name(i), i);
  }

  // The text of the item the argument names among those found, or "".
  std::string TextFor(const std::string& argument) const {
    auto textOf = [this](std::string_view name) {
      const auto at = byName_.find(name);
      return at == byName_.end() ? std::string() : found_->Text(at->second);
    };
    for (const std::string& candidate : Candidates(argument)) {
      for (const std::string& path : Paths(candidate)) {
        if (std::string text = textOf(DisplayTextName(path)); !text.empty() && text == path) return text;
      }
      if (candidate.find('/') != std::string::npos) continue;
      if (std::string text = textOf(candidate); !text.empty()) return text;
    }
    return std::string();
  }

 private:
  static std::vector<std::string> Candidates(const std::string& argument) {
    return {argument, NewlinesUnescaped(argument)};
  }
  // The texts a candidate can be: itself, or, relative, the path it names from the working
  // directory, as a file's or a folder's.
  static std::vector<std::string> Paths(const std::string& candidate) {
    if (candidate.starts_with('/')) return {candidate};
    const std::string absolute = AbsoluteName(candidate);
    if (absolute.empty() || absolute.front() != '/') return {candidate};
    return {candidate, absolute, WithTrailingSlash(absolute)};
  }

  std::vector<std::string> names_;
  const RecoverableList* found_ = nullptr;
  std::unordered_map<std::string_view, std::size_t> byName_;
};

// The display texts of the files the operands name, each said as it is found or not found.
std::vector<std::string> NamedTexts(StoreCommand& command, const std::vector<std::string>& arguments, int* failures) {
  Operands operands(arguments);
  const RecoverableList found = RecoverableItemsNamed(command.Directory(), operands.Names());
  operands.Found(found);
  // What was found is the listing the command acts on.
  KeepListingOf(command, found);
  std::vector<std::string> texts;
  for (const std::string& argument : arguments) {
    std::string text = operands.TextFor(argument);
    if (text.empty()) {
      WriteStandardError(FormatText(kFmtNotRecoverable, QuoteForTerminal(argument).c_str()) + "\n");
      ++*failures;
    } else {
      texts.push_back(std::move(text));
    }
  }
  return texts;
}

// Writes out in pieces: a list of a hundred thousand paths is never held whole.
class ChunkedOutput {
 public:
  std::string& Buffer() { return out_; }
  bool Flush(bool whole) {
    if (out_.size() < kChunk && !whole) return true;
    if (!ok_ || out_.empty()) return ok_;
    ok_ = WriteStandardOutput(out_);
    out_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  std::string out_;
  bool ok_ = true;
};

}  // namespace

int ListCommand(const Options& options) {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  // To a terminal each path is written as ls would, so no name can act on the terminal; into
  // a pipe each is whole on its line.
  const bool terminal = StandardOutputIsTerminal();
  const RecoverableList list = RecoverableInOrder(command.Directory());
  ChunkedOutput output;
  bool written = true;
  for (std::size_t i = 0; i < list.Size() && written; ++i) {
    std::string& out = output.Buffer();
    const std::size_t start = out.size();
    list.AppendText(i, &out);
    if (options.nul) {
      out.push_back('\0');
    } else {
      // Most paths are written as they are; the others are written again, escaped.
      const std::string_view text = std::string_view(out).substr(start);
      if (terminal || text.find_first_of("\n\\") != std::string_view::npos) {
        const std::string raw(text);
        out.resize(start);
        if (terminal) {
          out += QuoteForTerminal(raw);
        } else {
          AppendNewlinesEscaped(raw, &out);
        }
      }
      out.push_back('\n');
    }
    written = output.Flush(false);
  }
  if (written && output.Flush(true)) return 0;
  // A pipe whose reader has gone wanted no more; anything else (a full disk) is said.
  if (errno != EPIPE) WriteStandardError(FormatText(kFmtWriteError, std::strerror(errno)) + "\n");
  return 1;
}

int RecoverCommand(const Options& options) {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  // VOK.INI's lock, held from the look at the named files to the end of the command: while no
  // box or copy has let go of it, nothing found can have changed, and nothing need be looked at
  // again before each file is moved.
  command.Lock().Take();
  int failures = 0;
  std::vector<std::string> texts = NamedTexts(command, options.operands, &failures);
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
    texts = DisplayTextsOf(command.Directory(), names);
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
