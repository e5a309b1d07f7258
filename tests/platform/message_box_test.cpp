// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes without a screen: text on standard error, answers from standard input, and the
// fall-back when the Qt module cannot be loaded.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui_loader.h"
#include "platform/message_box.h"
#include "tests/support/vok_process.h"

namespace {

// Standard input from a file of the given text, standard error into a file, no display: for
// the length of one test.
class RedirectedStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      const char* value = getenv(name);
      if (value != nullptr) saved_.emplace_back(name, value);
      unsetenv(name);
    }
    savedIn_ = dup(0);
    savedErr_ = dup(2);
  }
  void TearDown() override {
    dup2(savedIn_, 0);
    dup2(savedErr_, 2);
    close(savedIn_);
    close(savedErr_);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  void Input(const std::string& text) {
    std::string path = tree_.root + "/in";
    vok_test::WriteWholeFile(path, text);
    int fd = open(path.c_str(), O_RDONLY);
    dup2(fd, 0);
    close(fd);
    int err = open((tree_.root + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    close(err);
  }
  std::string Shown() { return vok_test::ReadWholeFile(tree_.root + "/err"); }

  vok_test::Tree tree_;
  int savedIn_ = -1, savedErr_ = -1;
  std::vector<std::pair<std::string, std::string>> saved_;
};

struct AnswerCase {
  const char* input;
  unsigned flags;
  int answer;
};

const AnswerCase kAnswerCases[] = {
    {"y\n", 0x24, IDYES},   {"Y\n", 0x24, IDYES},     {"yes\n", 0x24, IDYES},
    {"YeS\r\n", 0x24, IDYES}, {"y", 0x24, IDYES},     {"n\n", 0x24, IDNO},
    {"\n", 0x24, IDNO},     {"", 0x24, IDNO},         {"yess\n", 0x24, IDNO},
    {"ja\n", 0x24, IDNO},   {"y\n", 0x30, IDOK},      {"n\n", 0x40, IDOK},
};

TEST_F(RedirectedStreams, StandardErrorBoxAnswersFromOneLine) {
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(std::string("input \"") + c.input + "\" flags " + std::to_string(c.flags));
    Input(c.input);
    EXPECT_EQ(CtlMessageBox(nullptr, "Line one\nline two", "Caption", c.flags), c.answer);
    EXPECT_EQ(Shown(), "Caption: Line one\nline two\n");
  }
}

// Each question takes exactly its own line, and a box with only OK takes none.
TEST_F(RedirectedStreams, SuccessiveBoxesTakeSuccessiveLines) {
  Input("n\ny\n");
  EXPECT_EQ(CtlMessageBox(nullptr, "first", "Q", 0x24), IDNO);
  EXPECT_EQ(CtlMessageBox(nullptr, "note", "I", 0x40), IDOK);
  EXPECT_EQ(CtlMessageBox(nullptr, "second", "Q", 0x24), IDYES);
  EXPECT_EQ(CtlMessageBox(nullptr, "third", "Q", 0x24), IDNO);
  EXPECT_EQ(Shown(), "Q: first\nI: note\nQ: second\nQ: third\n");
}

// A box with an owner needs the screen; without a module it says what it would have shown
// and a question counts as No, even when the input would say Yes.
TEST_F(RedirectedStreams, MissingModuleFallsBackToStandardErrorAndNo) {
  ASSERT_FALSE(GuiModuleLoaded());
  SetGuiModulePath(tree_.root + "/no-such-module.so");
  Input("y\n");
  HWND owner = reinterpret_cast<HWND>(0x10000);
  EXPECT_EQ(CtlMessageBox(owner, "Replace it?", "File exists", 0x24), IDNO);
  EXPECT_EQ(CtlMessageBox(owner, "Cannot create: /x", "VOK for Quelmo", 0x30), IDOK);
  std::string shown = Shown();
  EXPECT_NE(shown.find("File exists: Replace it?\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("VOK for Quelmo: Cannot create: /x\n"), std::string::npos) << shown;
}

}  // namespace
