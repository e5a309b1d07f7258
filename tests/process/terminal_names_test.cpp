// SPDX-License-Identifier: GPL-3.0-or-later
// Names that would drive a terminal (escape sequences, a C1 control, a line feed, bytes that
// are not UTF-8) in the messages and questions of drop runs, on standard error and on a real
// pseudo-terminal: every one arrives quoted the way ls quotes it, and no raw control byte does.
#include <poll.h>

#include <gtest/gtest.h>

#include "helper_support.h"
#include "platform/text.h"
#include "rel_support.h"
#include "resources/texts.h"

namespace {

using rel::Box;
using rel::StoreFixture;
using rel::WithPath;

struct NameCase {
  const char* what;
  std::string name;
  std::string quotedTail;  // how the name ends a quoted path that begins "'/plain/dir/
};

const NameCase kNames[] = {
    {"a window title", "t\x1b]0;pwned\a.txt", "t'$'\\033'']0;pwned'$'\\a''.txt'"},
    {"clear the screen", "\x1b[2J.txt", "'$'\\033''[2J.txt'"},
    {"a C1 control sequence introducer", "c1\x9b" "31m.txt", "c1'$'\\233''31m.txt'"},
    {"a line feed", "new\nline.txt", "new'$'\\n''line.txt'"},
    {"bytes that are not UTF-8", "bad\xff\xfe.txt", "bad'$'\\377'$'\\376''.txt'"},
};

// The path dir + name as it must be printed; dir holds nothing that needs quoting.
std::string Quoted(const std::string& dir, const NameCase& c) { return "'" + dir + c.quotedTail; }

// Where in text lies the first byte a terminal would act on or could not show as a character:
// a C0 control not in allowed, DEL, a C1 control, or a byte outside well-formed UTF-8.
// npos when there is none.
std::size_t FirstUnsafeByte(const std::string& text, const std::string& allowed) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
      if ((lead < 0x20 && allowed.find(static_cast<char>(lead)) == std::string::npos) || lead == 0x7F) return at;
      ++at;
      continue;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0) return at;
    unsigned long point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(at + i) & 0xC0) != 0x80) return at;
      point = (point << 6) | (byte(at + i) & 0x3F);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return at;
    if (point >= 0x80 && point <= 0x9F) return at;
    at += length;
  }
  return std::string::npos;
}

// What the child writes on its terminal until it ends; answer is typed once prompt shows.
std::string TalkOnTerminal(rel::Child& child, const std::string& prompt, const std::string& answer) {
  std::string seen;
  bool answered = false;
  for (;;) {
    pollfd p{child.output, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char chunk[4096];
    const ssize_t n = read(child.output, chunk, sizeof chunk);
    if (n <= 0) break;  // EIO once the child's side has closed
    seen.append(chunk, static_cast<std::size_t>(n));
    if (!answered && seen.find(prompt) != std::string::npos) {
      answered = write(child.output, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    }
  }
  return seen;
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

void ExpectNothingRaw(const std::string& output, const std::string& allowed) {
  const std::size_t at = FirstUnsafeByte(output, allowed);
  EXPECT_EQ(at, std::string::npos) << "a raw byte at " << at << " of " << ::testing::PrintToString(output);
}

// A missing file's read-only message, the replace question and "Cannot move a file onto
// itself", on standard error; then the replace question on a terminal, answered there.
TEST(TerminalNames, MessagesAndQuestionsQuoteEveryControlCharacter) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.what);
    StoreFixture f;
    const std::string a = f.src + "A/", b = f.src + "B/";
    rel::fs::create_directories(a);
    rel::fs::create_directories(b);
    f.WriteIni({});

    rel::Ended missing = rel::Run(f.home, rel::WithArgs({f.src + c.name}));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, Box(FormatText(kFmtCannotFind, Quoted(f.src, c).c_str())));
    ExpectNothingRaw(missing.err, "\n");

    rel::WriteFile(a + c.name, "first");
    rel::Ended first = rel::Run(f.home, rel::WithArgs({a + c.name}));
    ASSERT_EQ(first.code, 0) << first.err;
    std::string ini = rel::ReadFile(f.home.Ini());
    ini.replace(ini.find("WarnDelete=0"), 12, "WarnDelete=1");
    rel::WriteFile(f.home.Ini(), ini);

    rel::WriteFile(b + c.name, "second");
    rel::Launch replace = rel::WithArgs({b + c.name});
    replace.input = "n\n";
    rel::Ended question = rel::Run(f.home, replace);
    const std::string asked = FormatText(kFmtReplaceRecoverable, Quoted(a, c).c_str(), Quoted(b, c).c_str());
    EXPECT_EQ(question.code, 0);
    EXPECT_EQ(question.err, Box(asked, kCaptionFileExists));
    ExpectNothingRaw(question.err, "\n");

    rel::Ended ontoItself = rel::Run(f.home, rel::WithArgs({f.bin + c.name}));
    EXPECT_EQ(ontoItself.code, 1);
    EXPECT_EQ(ontoItself.err, Box(FormatText(kFmtOntoItself, Quoted(f.bin, c).c_str())));
    ExpectNothingRaw(ontoItself.err, "\n");

    rel::Launch onTerminal = rel::WithArgs({b + c.name});
    onTerminal.terminal = true;
    rel::Child child = rel::Start(f.home, onTerminal);
    if (child.pid < 0) GTEST_SKIP() << "no pseudo-terminal can be opened here";
    const std::string shown = TalkOnTerminal(child, "[y/N] ", "n\n");
    rel::Ended ended = rel::Wait(child);
    EXPECT_EQ(ended.code, 0) << shown;
    ExpectNothingRaw(shown, "\r\n");
    EXPECT_EQ(WithoutCarriageReturns(shown), std::string(kCaptionFileExists) + ": " + asked + " [y/N] n\n");

    // Every answer was No: the first file is still the recoverable one, the second where it was.
    EXPECT_EQ(rel::ReadFile(f.bin + c.name), "first");
    EXPECT_EQ(rel::ReadFile(b + c.name), "second");
  }
}

}  // namespace
