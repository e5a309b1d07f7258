// SPDX-License-Identifier: GPL-3.0-or-later
// The option table and its parser, to getopt_long's rules: long options and their unique
// abbreviations, bundled short ones, "--" to end them, and one line for any mistake. The
// usage text is the table's rendering.
#include "app/command_options.h"

#include <string_view>

#include "platform/locale_formats.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "resources/texts.h"
#include "store/limits.h"

namespace {

enum class Key {
  List, Null, Recover, To, Empty, OlderThan, LargerThan, Status, Undo, RecoverDir, Yes, No, Force, Interactive,
  Verbose, Folders, Help, Version, EndOfOptions,
};

struct OptionRow {
  Key key;
  const char* shortNames;  // each character one short option; "" for none
  const char* longNames;   // without "--", separated by blanks; "" for none
  const char* value;       // the value's name in the usage text; nullptr for an option without one
  const char* help;        // nullptr: named on the row of the option above, which says what both do
};

// In the order --help lists them.
constexpr OptionRow kOptions[] = {
    {Key::List, "", "list", nullptr, kHelpList},
    {Key::Null, "0", "null", nullptr, kHelpNull},
    {Key::Recover, "", "recover", nullptr, kHelpRecover},
    {Key::To, "", "to", kValueDirectory, kHelpTo},
    {Key::Empty, "", "empty", nullptr, kHelpEmpty},
    {Key::OlderThan, "", "older-than", kValueDays, kHelpOlderThan},
    {Key::LargerThan, "", "larger-than", kValueSize, kHelpLargerThan},
    {Key::Status, "", "status", nullptr, kHelpStatus},
    {Key::Undo, "", "undo", nullptr, kHelpUndo},
    {Key::RecoverDir, "", "recover-dir", kValueDirectory, kHelpRecoverDir},
    {Key::Yes, "", "yes", nullptr, kHelpYesNo},
    {Key::No, "", "no", nullptr, nullptr},
    {Key::Force, "f", "force", nullptr, kHelpForce},
    {Key::Interactive, "i", "", nullptr, kHelpInteractive},
    {Key::Verbose, "v", "verbose", nullptr, kHelpVerbose},
    {Key::Folders, "rRd", "recursive dir", nullptr, kHelpFolders},
    {Key::Help, "h", "help", nullptr, kHelpHelpVersion},
    {Key::Version, "", "version", nullptr, nullptr},
    {Key::EndOfOptions, "", "", nullptr, kHelpEndOfOptions},
};

// The column at which --help starts each option's description.
constexpr std::size_t kHelpColumn = 26;

template <typename Each>
void ForEachLongName(const OptionRow& option, Each each) {
  const std::string_view names = option.longNames;
  for (std::size_t at = 0; at < names.size();) {
    std::size_t end = names.find(' ', at);
    if (end == std::string_view::npos) end = names.size();
    each(names.substr(at, end - at));
    at = end + 1;
  }
}

// One option as it was found on the line, under its full name ("--list", "-0").
struct Found {
  const OptionRow* option = nullptr;
  std::string name;
};

std::string Shown(std::string_view text) { return QuoteForTerminal(text); }

// The parse under way: the options so far, the first mistake, and the first --help or
// --version, which wins over everything else.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  Options Run() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < args_.size();) {
      const std::string& argument = args_[next_++];
      if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
        if (!optionsEnded && argument == "-") Unknown(FormatText(Translate(kFmtUnknownOption), "-"), argument);
        options_.operands.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument[1] == '-') {
        LongOption(argument);
      } else {
        ShortOptions(argument);
      }
    }
    if (winner_ != Command::Drop) {
      Options result;
      result.command = winner_;
      return result;
    }
    if (!error_.empty()) return Refused(error_);
    return Checked();
  }

 private:
  void LongOption(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    const std::size_t length = equals == std::string::npos ? std::string::npos : equals - 2;
    const std::string_view given = std::string_view(argument).substr(2, length);
    const Found found = FindLong(given, argument);
    if (found.option == nullptr) return;
    if (equals != std::string::npos) {
      if (found.option->value == nullptr) return Mistake(FormatText(Translate(kFmtTakesNoValue), found.name.c_str()));
      return Apply(found, argument.substr(equals + 1));
    }
    ApplyWithNextValue(found);
  }

  // "-fv": each character an option; one that takes a value takes the rest of the argument, or
  // the next argument when nothing is left.
  void ShortOptions(const std::string& argument) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const char c = argument[at];
      const OptionRow* option = FindShort(c);
      const std::string name = std::string("-") + c;
      if (option == nullptr) {
        const std::string message = argument.size() == 2
                                        ? FormatText(Translate(kFmtUnknownOption), Shown(name).c_str())
                                        : FormatText(Translate(kFmtUnknownOptionIn), Shown(name).c_str(),
                                                     Shown(argument).c_str());
        return Unknown(message, argument);
      }
      const Found found{option, name};
      if (option->value != nullptr && at + 1 < argument.size()) return Apply(found, argument.substr(at + 1));
      if (option->value != nullptr) return ApplyWithNextValue(found);
      Apply(found, "");
    }
  }

  void ApplyWithNextValue(const Found& found) {
    if (found.option->value == nullptr) return Apply(found, "");
    if (next_ >= args_.size()) return Mistake(NeedsValue(found));
    Apply(found, args_[next_++]);
  }

  static std::string NeedsValue(const Found& found) {
    if (found.option->value == kValueDirectory) return FormatText(Translate(kFmtNeedsDirectory), found.name.c_str());
    return FormatText(Translate(kFmtNeedsValue), found.name.c_str(), Translate(found.option->value));
  }

  // An exact name, or the one long option that begins so; several that do are a mistake, named.
  Found FindLong(std::string_view given, const std::string& argument) {
    std::vector<Found> beginning;
    for (const Found& candidate : LongNames()) {
      const std::string_view name = std::string_view(candidate.name).substr(2);
      if (name == given) return candidate;
      if (name.starts_with(given)) beginning.push_back(candidate);
    }
    if (beginning.size() == 1) return beginning.front();
    if (beginning.empty()) {
      Unknown(FormatText(Translate(kFmtUnknownOption), Shown(argument).c_str()), argument);
      return Found{};
    }
    std::string names;
    for (const Found& candidate : beginning) names += (names.empty() ? "" : ", ") + candidate.name;
    Mistake(FormatText(Translate(kFmtAmbiguousOption), Shown("--" + std::string(given)).c_str(), names.c_str()));
    return Found{};
  }

  static const std::vector<Found>& LongNames() {
    static const std::vector<Found> names = [] {
      std::vector<Found> all;
      for (const OptionRow& option : kOptions) {
        ForEachLongName(option, [&](std::string_view name) { all.push_back(Found{&option, "--" + std::string(name)}); });
      }
      return all;
    }();
    return names;
  }

  static const OptionRow* FindShort(char c) {
    for (const OptionRow& option : kOptions) {
      if (c != '\0' && std::string_view(option.shortNames).find(c) != std::string_view::npos) return &option;
    }
    return nullptr;
  }

  void Apply(const Found& found, const std::string& value) {
    switch (found.option->key) {
      case Key::List: return SetCommand(Command::List, found.name);
      case Key::Recover: return SetCommand(Command::Recover, found.name);
      case Key::Empty: return SetCommand(Command::Empty, found.name);
      case Key::Status: return SetCommand(Command::Status, found.name);
      case Key::Undo: return SetCommand(Command::Undo, found.name);
      case Key::OlderThan:
        options_.haveOlderThan = true;
        if (!ParseDays(value, &options_.olderThanDays)) {
          Mistake(FormatText(Translate(kFmtNotDays), Shown(value).c_str()));
        }
        return;
      case Key::LargerThan:
        options_.haveLargerThan = true;
        if (!ParseSize(value, &options_.largerThanBytes)) {
          Mistake(FormatText(Translate(kFmtNotSize), Shown(value).c_str()));
        }
        return;
      case Key::RecoverDir:
        options_.recoverDirectory = value;
        return SetCommand(Command::RecoverDir, found.name);
      case Key::Help: return Win(Command::Help);
      case Key::Version: return Win(Command::Version);
      case Key::Null: options_.nul = true; return;
      case Key::To:
        options_.haveTo = true;
        options_.to = value;
        return;
      // The last of these counts, whole: -i after -f asks again and reports a missing name.
      case Key::Yes: options_.answer = Answer::Yes; return;
      case Key::No: options_.answer = Answer::No; return;
      case Key::Force:
        options_.answer = Answer::Yes;
        options_.missingIsNoError = true;
        return;
      case Key::Interactive:
        options_.answer = Answer::Ask;
        options_.askEach = true;
        options_.missingIsNoError = false;
        return;
      case Key::Verbose: options_.verbose = true; return;
      case Key::Folders: return;  // a folder always goes whole
      case Key::EndOfOptions: return;
    }
  }

  void SetCommand(Command command, const std::string& name) {
    if (options_.command != Command::Drop && options_.command != command) {
      return Mistake(FormatText(Translate(kFmtCommandsClash), name.c_str(), commandName_.c_str()));
    }
    options_.command = command;
    commandName_ = name;
  }

  void Win(Command command) {
    if (winner_ == Command::Drop) winner_ = command;
  }

  void Mistake(const std::string& error) {
    if (error_.empty()) error_ = error;
  }
  void Unknown(const std::string& error, const std::string& argument) {
    if (!error_.empty()) return;
    error_ = error;
    unknownArgument_ = argument;
  }

  Options Refused(const std::string& why) const {
    Options refused;
    refused.command = Command::UsageError;
    refused.error = why;
    refused.unknownArgument = why == error_ ? unknownArgument_ : "";
    return refused;
  }

  // The pairs that only make sense together, once all options are read.
  Options Checked() const {
    const Options& o = options_;
    if (o.nul && o.command != Command::List) return Refused(FormatText(Translate(kFmtGoesWith), "-0", "--list"));
    if (o.haveTo && o.command != Command::Recover) {
      return Refused(FormatText(Translate(kFmtGoesWith), "--to", "--recover"));
    }
    if (o.haveTo && o.to.empty()) return Refused(FormatText(Translate(kFmtNeedsDirectory), "--to"));
    if ((o.haveOlderThan || o.haveLargerThan) && o.command != Command::Empty) {
      const char* name = o.haveOlderThan ? "--older-than" : "--larger-than";
      return Refused(FormatText(Translate(kFmtGoesWith), name, "--empty"));
    }
    if (o.command == Command::RecoverDir && o.recoverDirectory.empty()) {
      return Refused(FormatText(Translate(kFmtNeedsDirectory), "--recover-dir"));
    }
    if (o.command != Command::Drop && (o.askEach || o.verbose)) {
      return Refused(FormatText(Translate(kFmtGoesWith), o.askEach ? "-i" : "-v", Translate(kWordDropping)));
    }
    if (o.command == Command::Recover && o.operands.empty()) return Refused(Translate(kMsgRecoverNeedsPath));
    if (o.command != Command::Drop && o.command != Command::Recover && !o.operands.empty()) {
      return Refused(
          FormatText(Translate(kFmtTakesNoNames), Shown(o.operands.front()).c_str(), commandName_.c_str()));
    }
    return o;
  }

  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
  Options options_;
  std::string commandName_;  // the command's option as named in a message
  Command winner_ = Command::Drop;
  std::string error_;
  std::string unknownArgument_;
};

// "-0, --null", "--to DIR", "-i": the names of one option as --help shows them.
std::string NamesOf(const OptionRow& option) {
  std::string names;
  auto add = [&names](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
  for (const char* c = option.shortNames; *c != '\0'; ++c) add(std::string("-") + *c);
  ForEachLongName(option, [&](std::string_view name) { add("--" + std::string(name)); });
  if (option.key == Key::EndOfOptions) add("--");
  if (option.value != nullptr) names += std::string(" ") + Translate(option.value);
  return names;
}

// The names of an option's row, the long ones lined up under each other, and those of the
// options named on its row after it.
std::string NamesColumn(std::size_t row) {
  const OptionRow& option = kOptions[row];
  std::string names = (option.shortNames[0] == '\0' ? "      " : "  ") + NamesOf(option);
  for (std::size_t next = row + 1; next < std::size(kOptions) && kOptions[next].help == nullptr; ++next) {
    names += ", " + NamesOf(kOptions[next]);
  }
  return names;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) { return Parser(args).Run(); }

std::string UsageErrorLine(const Options& options, bool fileOfThatNameExists) {
  if (fileOfThatNameExists && !options.unknownArgument.empty()) {
    return FormatText(Translate(kFmtUsageErrorDashedFile), options.error.c_str(),
                      Shown(options.unknownArgument).c_str());
  }
  return FormatText(Translate(kFmtUsageError), options.error.c_str());
}

std::string UsageText() {
  std::string text = std::string(Translate(kUsageSynopsis)) + "\n";
  for (std::size_t row = 0; row < std::size(kOptions); ++row) {
    if (kOptions[row].help == nullptr) continue;
    const std::string names = NamesColumn(row);
    // A translated value's name may hold letters wider or narrower than their bytes.
    const auto columns = static_cast<std::size_t>(TextColumns(names));
    const std::size_t gap = columns < kHelpColumn ? kHelpColumn - columns : 2;
    text += names + std::string(gap, ' ') + Translate(kOptions[row].help) + "\n";
  }
  // The footer follows the rows at once: with them all, the text still fits one screen.
  return text + Translate(kUsageFooter);
}
