// SPDX-License-Identifier: GPL-3.0-or-later
// The option table and its parser, in the manner of coreutils: long options, a few short
// ones, "--" to end them, and one line for anything unknown.
#include "app/command_options.h"

#include "platform/text.h"
#include "platform/translate.h"

namespace {

enum class Key { List, Null, Recover, To, Empty, Yes, No, Help, Version };

struct KnownOption {
  const char* longName;  // without "--"
  char shortName;        // 0 for none
  bool takesValue;
  Key key;
};

constexpr KnownOption kOptions[] = {
    {"list", 0, false, Key::List},       {"null", '0', false, Key::Null},  {"recover", 0, false, Key::Recover},
    {"to", 0, true, Key::To},            {"empty", 0, false, Key::Empty},  {"yes", 0, false, Key::Yes},
    {"no", 0, false, Key::No},           {"help", 'h', false, Key::Help},  {"version", 0, false, Key::Version},
};

const KnownOption* FindLong(const std::string& name) {
  for (const KnownOption& known : kOptions) {
    if (name == known.longName) return &known;
  }
  return nullptr;
}

const KnownOption* FindShort(char c) {
  for (const KnownOption& known : kOptions) {
    if (known.shortName != 0 && known.shortName == c) return &known;
  }
  return nullptr;
}

Options Refused(std::string why) {
  Options options;
  options.command = Command::UsageError;
  options.error = std::move(why);
  return options;
}

std::string UnknownOption(const std::string& argument) {
  const std::string shown = QuoteForTerminal(argument);
  // TRANSLATORS: both %s are the option as it was typed; the second follows "./" without a space.
  return FormatText(Translate("vok: unknown option %s. To drop a file whose name starts with \"-\", write ./%s or "
                              "put it after --. Try 'vok --help'."),
                    shown.c_str(), shown.c_str());
}

// Applies one option; false with options.error set when it cannot go with what came before.
bool Apply(Options& options, const KnownOption& known, const std::string& value) {
  auto setCommand = [&](Command command, const char* name) {
    if (options.command != Command::Drop && options.command != command) {
      options.error = std::string("vok: --") + name + " cannot go with another command. Try 'vok --help'.";
      return false;
    }
    options.command = command;
    return true;
  };
  switch (known.key) {
    case Key::List:
      return setCommand(Command::List, "list");
    case Key::Recover:
      return setCommand(Command::Recover, "recover");
    case Key::Empty:
      return setCommand(Command::Empty, "empty");
    case Key::Help:
      return setCommand(Command::Help, "help");
    case Key::Version:
      return setCommand(Command::Version, "version");
    case Key::Null:
      options.nul = true;
      return true;
    case Key::To:
      options.haveTo = true;
      options.to = value;
      return true;
    case Key::Yes:
    case Key::No: {
      const Answer answer = known.key == Key::Yes ? Answer::Yes : Answer::No;
      if (options.answer != Answer::Ask && options.answer != answer) {
        options.error = "vok: --yes and --no cannot go together. Try 'vok --help'.";
        return false;
      }
      options.answer = answer;
      return true;
    }
  }
  return false;
}

// What the options ask for, once all are read: the pairs that only make sense together.
Options Checked(Options options) {
  if (options.command == Command::Help || options.command == Command::Version) return options;
  if (options.nul && options.command != Command::List) return Refused("vok: -0 goes with --list. Try 'vok --help'.");
  if (options.haveTo && options.command != Command::Recover) {
    return Refused("vok: --to goes with --recover. Try 'vok --help'.");
  }
  if (options.haveTo && options.to.empty()) return Refused("vok: --to needs a directory. Try 'vok --help'.");
  if (options.command == Command::Recover && options.operands.empty()) {
    return Refused("vok: --recover needs the path of a recoverable file (see vok --list). Try 'vok --help'.");
  }
  if ((options.command == Command::List || options.command == Command::Empty) && !options.operands.empty()) {
    return Refused("vok: " + QuoteForTerminal(options.operands.front()) + ": --list and --empty take no names. " +
                   "Try 'vok --help'.");
  }
  return options;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& argument = args[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (!optionsEnded && argument == "-") return Refused(UnknownOption(argument));
      options.operands.push_back(argument);
      continue;
    }
    options.anyOption = true;
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const KnownOption* known = nullptr;
    std::string value;
    bool valueGiven = false;
    if (argument[1] == '-') {
      const std::size_t equals = argument.find('=');
      known = FindLong(argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        valueGiven = true;
      }
    } else if (argument.size() == 2) {
      known = FindShort(argument[1]);
    }
    if (known == nullptr) return Refused(UnknownOption(argument));
    if (valueGiven && !known->takesValue) {
      return Refused("vok: --" + std::string(known->longName) + " takes no value. Try 'vok --help'.");
    }
    if (known->takesValue && !valueGiven) {
      if (i + 1 >= args.size()) {
        return Refused("vok: --" + std::string(known->longName) + " needs a directory. Try 'vok --help'.");
      }
      value = args[++i];
    }
    if (!Apply(options, *known, value)) return Refused(options.error);
  }
  return Checked(std::move(options));
}

std::string UsageText() {
  // TRANSLATORS: the option names stay as they are; FILE, DIR and PATH may be translated, the
  // same way throughout. Keep the descriptions in their column and every line within 80 columns.
  return Translate(
         "Usage: vok [FILE]...\n"
         "       vok --list [-0]\n"
         "       vok --recover [--to DIR] PATH...\n"
         "       vok --empty\n"
         "Keep files recoverable in VOK's wastebasket; list, recover or empty them.\n"
         "Each FILE is moved into the recover directory (or deleted, when VOK is set to\n"
         "delete), and VOK.INI notes where it came from. With none, VOK opens its window.\n"
         "\n"
         "      --list      print the original path of each recoverable file, one a line,\n"
         "                  in the window's order; a newline in a path is printed as \\n\n"
         "  -0, --null      with --list: end each path with a NUL byte instead\n"
         "      --recover   put each PATH back where it came from: a path as --list\n"
         "                  prints it, or the file's name in the recover directory\n"
         "      --to DIR    with --recover: first give the files DIR as their new place\n"
         "      --empty     delete every recoverable file for good\n"
         "      --yes       answer every question Yes, without asking\n"
         "      --no        answer every question No, without asking\n"
         "  -h, --help      show this help and exit\n"
         "      --version   show VOK's version and exit\n"
         "      --          end the options: every argument after it is a FILE\n"
         "\n"
         "vok /setup only tells the launcher bar which icon to show.\n"
         "Exit status: 0 when all was done (an answer No too), 1 when a file was left as\n"
         "it was or the window or command could not run, 2 for a mistake in the options.\n");
}
