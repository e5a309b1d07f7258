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
#include "store/own_places.h"
#include "store/store_command.h"
#include "store/trash_store.h"

namespace {

// A line on standard error while the command holds VOK.INI's lock: a slow reader of it (a full
// pipe, a stopped terminal) must not keep other runs waiting.
void SayWithoutTheLock(const std::string& text) {
  const HeldLocksLetGo letGo;
  WriteStandardError(text);
}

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

// In the desktop's Trash: the recoverable files as the window lists them, and how an argument
// names one of them. The tables hold places in the list, not copies of its texts.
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

  const StoreCommand& command;

  explicit Recoverable(StoreCommand& from) : listed(ListRecoverable(from)), command(from) {
    texts.Reserve(listed.size());
    names.Reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      texts.Insert(i, TextAt());
      names.Insert(i, NameAt());
    }
  }
  // A path as --list printed it, the path itself, the path relative to the working directory
  // (a folder's with or without its "/"), or the name in the recover directory; "" for none.
  // In the desktop's Trash a path that several items share names the one deleted last, and the
  // user is told that the older ones stay.
  std::string TextFor(const std::string& argument) const {
    for (const std::string& candidate : {argument, NewlinesUnescaped(argument)}) {
      if (const std::size_t at = FindText(candidate); at != ExactNameTable::kNone) return listed[at];
      if (command.Directory().IsTrash()) {
        if (std::string text = MostRecentInTrash(candidate); !text.empty()) return text;
      }
      if (candidate.find('/') != std::string::npos) continue;
      if (const std::size_t at = names.Find(candidate, NameAt()); at != ExactNameTable::kNone) return listed[at];
    }
    return std::string();
  }

 private:
  std::string MostRecentInTrash(const std::string& path) const {
    if (path.find('/') == std::string::npos || path.find('/') + 1 == path.size()) {
      if (std::string orphan = OrphanTextNamed(command.Seen(), path); !orphan.empty()) return orphan;
    }
    const std::string absolute = path.starts_with('/') ? path : AbsoluteName(path);
    if (absolute.empty() || absolute.front() != '/') return std::string();
    const TrashPathMatch match = MostRecentTrashItemAt(command.Seen(), absolute);
    if (match.older > 0) {
      const char* format = TranslatePlural(kFmtOlderItemsStay, kFmtOlderItemsStayPlural, static_cast<unsigned long>(match.older));
      WriteStandardError(FormatText(format, QuoteForTerminal(absolute).c_str(), match.deletionDate.c_str(), match.older) + "\n");
    }
    return match.text;
  }
  std::size_t FindText(const std::string& path) const {
    const std::size_t asGiven = texts.Find(path, TextAt());
    if (asGiven != ExactNameTable::kNone || path.starts_with('/')) return asGiven;
    const std::string absolute = AbsoluteName(path);
    if (absolute.empty() || absolute.front() != '/') return ExactNameTable::kNone;
    if (const std::size_t at = texts.Find(absolute, TextAt()); at != ExactNameTable::kNone) return at;
    return texts.Find(WithTrailingSlash(absolute), TextAt());
  }
};

// How an argument names a recoverable file: a path as --list printed it, the path itself, the
// path relative to the working directory (a folder's with or without its "/"), or the name in
// the recover directory. A path's last part is the name in the recover directory of the item it
// can name, so each argument is looked up by those names alone, not in a listing of everything.
class Operands {
 public:
  explicit Operands(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
      for (const std::string& candidate : Candidates(argument)) {
        const std::vector<std::string>& paths = PathsOf(candidate);
        for (const std::string& path : paths) names_.emplace_back(DisplayTextName(path));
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
  std::string TextFor(const std::string& argument) {
    auto textOf = [this](std::string_view name) {
      const auto at = byName_.find(name);
      return at == byName_.end() ? std::string() : found_->Text(at->second);
    };
    for (const std::string& candidate : Candidates(argument)) {
      for (const std::string& path : PathsOf(candidate)) {
        if (std::string text = textOf(DisplayTextName(path)); !text.empty() && text == path) return text;
      }
      if (candidate.find('/') != std::string::npos) continue;
      if (std::string text = textOf(candidate); !text.empty()) return text;
    }
    return std::string();
  }

 private:
  // The argument, and the name it spells with "\n" read as a newline, when that is another.
  static std::vector<std::string> Candidates(const std::string& argument) {
    std::string unescaped = NewlinesUnescaped(argument);
    if (unescaped == argument) return {argument};
    return {argument, std::move(unescaped)};
  }
  // The texts a candidate can be: itself, or, relative, the path it names from the working
  // directory, as a file's or a folder's. Made once for each candidate: each look at the
  // working directory costs two stat calls, and a thousand names are given at a time.
  const std::vector<std::string>& PathsOf(const std::string& candidate) {
    auto [at, fresh] = paths_.try_emplace(candidate);
    if (fresh) at->second = Paths(candidate);
    return at->second;
  }
  static std::vector<std::string> Paths(const std::string& candidate) {
    if (candidate.starts_with('/')) return {candidate};
    const std::string absolute = AbsoluteName(candidate);
    if (absolute.empty() || absolute.front() != '/') return {candidate};
    return {candidate, absolute, WithTrailingSlash(absolute)};
  }

  std::vector<std::string> names_;
  std::unordered_map<std::string, std::vector<std::string>> paths_;
  const RecoverableList* found_ = nullptr;
  std::unordered_map<std::string_view, std::size_t> byName_;
};

// The text textFor gives each argument, in order; an argument it gives none is said not to be
// recoverable, and counted.
template <typename TextFor>
std::vector<std::string> EachNamed(const std::vector<std::string>& arguments, int* failures, TextFor textFor) {
  std::vector<std::string> texts;
  for (const std::string& argument : arguments) {
    std::string text = textFor(argument);
    if (text.empty()) {
      SayWithoutTheLock(FormatText(Translate(kFmtNotRecoverable), QuoteForTerminal(argument).c_str()) + "\n");
      ++*failures;
    } else {
      texts.push_back(std::move(text));
    }
  }
  return texts;
}

// The display texts of the files the operands name, each said as it is found or not found.
std::vector<std::string> NamedTexts(StoreCommand& command, const std::vector<std::string>& arguments, int* failures) {
  Operands operands(arguments);
  const RecoverableList found = RecoverableItemsNamed(command.Directory(), operands.Names());
  operands.Found(found);
  // What was found is the listing the command acts on.
  KeepListingOf(command, found);
  return EachNamed(arguments, failures, [&](const std::string& argument) { return operands.TextFor(argument); });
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

// The display texts of the trash items the operands name, each said as it is found or not.
std::vector<std::string> TrashTexts(StoreCommand& command, const std::vector<std::string>& arguments, int* failures) {
  const Recoverable recoverable(command);
  return EachNamed(arguments, failures, [&](const std::string& argument) { return recoverable.TextFor(argument); });
}

// One path of --list after the others: to a terminal as ls would write it, so that no name can
// act on the terminal; into a pipe whole on its line, or ended by a NUL.
void AppendListed(std::string_view text, const Options& options, bool terminal, std::string* out) {
  if (options.nul) {
    out->append(text).push_back('\0');
    return;
  }
  if (terminal) {
    out->append(QuoteForTerminal(std::string(text)));
  } else if (text.find_first_of("\n\\") != std::string_view::npos) {
    AppendNewlinesEscaped(text, out);
  } else {
    out->append(text);
  }
  out->push_back('\n');
}

}  // namespace

bool RecoverDirectoryChosen() {
  if (!Run.DirMissing) return true;
  WriteStandardError(std::string(Translate(kMsgNoRecoverDirectory)) + "\n");
  return false;
}

bool RecoverDirectoryOpen(const StoreCommand& command) {
  if (command.Directory().Handle() != kNoDirectory) return true;
  // Why, where it can be said: a trash directory of someone else's, a link.
  if (const std::string why = WhyNotRecoverDirectory(Settings.VOKDirectory); !why.empty()) {
    WriteStandardError(FormatText(Translate(kFmtVokSays), why.c_str()) + "\n");
    return false;
  }
  CtlMessageBox(nullptr, Translate(kMsgDirectoryVanished), Translate(kCaptionVok), MB_ICONINFORMATION | MB_OK);
  return false;
}

int ListCommand(const Options& options) {
  if (!RecoverDirectoryChosen()) return 1;
  StoreCommand command;
  if (!RecoverDirectoryOpen(command)) return 1;
  const bool terminal = StandardOutputIsTerminal();
  ChunkedOutput output;
  bool written = true;
  if (command.Directory().IsTrash()) {
    for (const std::string& text : ListRecoverableInOrder(command)) {
      if (!written) break;
      AppendListed(text, options, terminal, &output.Buffer());
      written = output.Flush(false);
    }
  } else {
    // No record of the listing: nothing acts on it.
    const RecoverableList list = RecoverableInOrder(command.Directory());
    std::string text;
    for (std::size_t i = 0; i < list.Size() && written; ++i) {
      text.clear();
      list.AppendText(i, &text);
      AppendListed(text, options, terminal, &output.Buffer());
      written = output.Flush(false);
    }
  }
  if (written && output.Flush(true)) return 0;
  // A pipe whose reader has gone wanted no more; anything else (a full disk) is said.
  if (errno != EPIPE) WriteStandardError(FormatText(Translate(kFmtWriteError), std::strerror(errno)) + "\n");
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
  std::vector<std::string> texts = command.Directory().IsTrash() ? TrashTexts(command, options.operands, &failures)
                                                                 : NamedTexts(command, options.operands, &failures);
  if (options.haveTo) {
    const std::string to = AbsoluteName(options.to);
    if (FollowedPathFacts(to).kind != EntryKind::Directory) {
      SayWithoutTheLock(FormatText(Translate(kFmtNotADirectory), QuoteForTerminal(options.to).c_str()) + "\n");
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
  if (!shown.empty() && CtlMessageBox(nullptr, Translate(kMsgEmptyQuestion), Translate(kCaptionEmpty),
                                      MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return 0;
  }
  return EmptyListedFiles(command, shown) > 0 ? 1 : 0;
}
