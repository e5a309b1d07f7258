// SPDX-License-Identifier: GPL-3.0-or-later
// LoadSettings, SaveOptions and SavePosition against VOK.INI files in a private config home.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/texts.h"
#include "store/settings.h"

namespace {

// Runs the settings functions against a VOK.INI in a fresh temporary directory and compares the
// global Settings, or the file's text, with what is expected. SetUp points XDG_CONFIG_HOME at that
// directory, so the settings code must be called after it to find the file at vok/VOK.INI below.
// Settings and the environment variable belong to the whole process, so both are kept in the
// fixture and put back by TearDown, which then deletes the directory.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(VOK_BUILD_DIR) + "/vok-settings-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a null byte.
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    root_ = buffer.data();
    ini_ = root_ + "/vok/VOK.INI";
    const char* old = getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    // Copied before the setenv below, which may invalidate the pointer getenv returned.
    if (hadOld_) savedHome_ = old;
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    savedSettings_ = Settings;
  }
  void TearDown() override {
    Settings = savedSettings_;
    if (hadOld_) {
      setenv("XDG_CONFIG_HOME", savedHome_.c_str(), 1);
    } else {
      // A variable that was not set is removed again, since one set to an empty string is not the
      // same as none.
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(root_);
  }

  void WriteIni(const std::string& text) {
    std::filesystem::create_directories(root_ + "/vok");
    std::filesystem::remove(ini_);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test loads the file.
    std::ofstream(ini_, std::ios::binary) << text;
  }
  // A missing file gives an empty string, so a save that wrote nothing fails the comparison of
  // texts.
  std::string IniText() const {
    std::ifstream in(ini_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string root_, ini_, savedHome_;
  bool hadOld_ = false;
  SettingsRecord savedSettings_;
};

void ExpectSettings(const SettingsRecord& expected) {
  EXPECT_EQ(Settings.SafeDelete, expected.SafeDelete);
  EXPECT_EQ(Settings.WarnDelete, expected.WarnDelete);
  EXPECT_EQ(Settings.WarnRecover, expected.WarnRecover);
  EXPECT_EQ(Settings.WarnEmpty, expected.WarnEmpty);
  EXPECT_EQ(Settings.X, expected.X);
  EXPECT_EQ(Settings.Y, expected.Y);
  EXPECT_EQ(Settings.VOKDirectory, expected.VOKDirectory);
}

// No case expects -7 or "garbage", so a field that LoadSettings leaves unset shows up as a
// mismatch.
SettingsRecord Garbage() { return {-7, -7, -7, -7, -7, -7, "garbage"}; }

TEST_F(SettingsFile, LoadSettingsReadsTheVokSection) {
  const SettingsRecord defaults;
  struct Case {
    const char* what;
    const char* file;  // nullptr: no VOK.INI
    SettingsRecord expected;
  };
  // The expected values run in the order four flags, X, Y, directory. Numbers are read up to the
  // first character that does not fit: " 0x1" gives 0, "+1e5" gives 1 and "-12px" gives -12. A
  // sign with no digit after it is no number, so "Y=+" gives the default 10.
  const Case cases[] = {
      {"no file", nullptr, defaults},
      {"no [VOK] section", "[RECOVER]\nA=/b/\n", defaults},
      {"no VOKDirectory key", "[VOK]\nSafeDelete=0\n", {0, 1, 1, 1, 10, 10, "@:\\"}},
      {"the placeholder itself", "[VOK]\nVOKDirectory=@:\\\n", defaults},
      {"one character short of the placeholder", "[VOK]\nVOKDirectory=@:\n", {1, 1, 1, 1, 10, 10, "@:"}},
      {"one character past the placeholder", "[VOK]\nVOKDirectory=@:\\\\\n", {1, 1, 1, 1, 10, 10, "@:\\\\"}},
      {"another separator", "[VOK]\nVOKDirectory=@:/\n", {1, 1, 1, 1, 10, 10, "@:/"}},
      {"keys in another case", "[vok]\nsafedelete=0\nWARNDELETE=0\nwarnRecover=0\nwarnempty=0\nx=-3\ny=700\nvokdirectory=/d/\n",
       {0, 0, 0, 0, -3, 700, "/d/"}},
      {"any non-zero flag is kept as read", "[VOK]\nSafeDelete=5\nWarnEmpty=-1\n", {5, 1, 1, -1, 10, 10, "@:\\"}},
      {"a number ends at its first other character", "[VOK]\nSafeDelete= 0x1\nWarnDelete=+1e5\nX=-12px\n",
       {0, 1, 1, 1, -12, 10, "@:\\"}},
      {"words that say yes", "[VOK]\nSafeDelete=yes\nWarnDelete=TRUE\nWarnRecover= On \nX=yes\nY=true\n",
       {1, 1, 1, 1, 1, 1, "@:\\"}},
      {"words that say no", "[VOK]\nSafeDelete=no\nWarnDelete=False\nWarnRecover=OFF\nWarnEmpty=off\nY=no\n",
       {0, 0, 0, 0, 10, 0, "@:\\"}},
      {"anything else is the default, never 0", "[VOK]\nSafeDelete=ja\nWarnDelete=y\nWarnEmpty=-\nX=left\nY=+\n",
       {1, 1, 1, 1, 10, 10, "@:\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The directory goes too, not just the file, so that the case without a file can tell whether
    // loading created it.
    std::filesystem::remove_all(root_ + "/vok");
    if (c.file) WriteIni(c.file);
    Settings = Garbage();
    LoadSettings();
    ExpectSettings(c.expected);
    if (!c.file) {
      EXPECT_FALSE(std::filesystem::exists(root_ + "/vok")) << "loading writes nothing";
    }
  }
}

TEST_F(SettingsFile, LongDirectoryIsCutOnlyPastThePathLimit) {
  struct Case {
    std::size_t length;
    std::size_t kept;
  };
  const Case cases[] = {{100, 100}, {4095, 4095}, {4096, 4095}, {5000, 4095}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The leading "/" counts towards the length. At 4096 just the last "d" is lost.
    const std::string directory = "/" + std::string(c.length - 1, 'd');
    WriteIni("[VOK]\nVOKDirectory=" + directory + "\n");
    LoadSettings();
    EXPECT_EQ(Settings.VOKDirectory, directory.substr(0, c.kept));
  }
}

TEST_F(SettingsFile, SaveOptionsThenLoadGivesWhatWasSaved) {
  Settings = {0, 1, 0, 1, 300, 400, "/home/u/bin/"};
  SaveOptions();
  EXPECT_EQ(IniText(),
            "[VOK]\nSafeDelete=0\nWarnDelete=1\nWarnRecover=0\nWarnEmpty=1\nVOKDirectory=/home/u/bin/\n")
      << "the four flags and then the directory, the position left alone";
  Settings = Garbage();
  LoadSettings();
  // SaveOptions did not write 300 and 400, so the position comes back as the default 10, 10.
  ExpectSettings({0, 1, 0, 1, 10, 10, "/home/u/bin/"});
}

TEST_F(SettingsFile, SaveOptionsKeepsTheRestOfTheFile) {
  WriteIni("; VOK's file\n[VOK]\nsafedelete=1\nX=5\n\n[RECOVER]\nREPORT.TXT=/docs/\n");
  Settings = {0, 0, 1, 1, 5, 10, "/bin/"};
  SaveOptions();
  // A key already there keeps its place and its spelling, here "safedelete", and gets the new
  // value. Missing keys follow the section's last entry, ahead of the blank line before [RECOVER].
  EXPECT_EQ(IniText(),
            "; VOK's file\n[VOK]\nsafedelete=0\nX=5\nWarnDelete=0\nWarnRecover=1\nWarnEmpty=1\nVOKDirectory=/bin/\n\n"
            "[RECOVER]\nREPORT.TXT=/docs/\n");
}

TEST_F(SettingsFile, SavePositionWritesXThenY) {
  struct Case {
    int x, y;
    const char* text;
  };
  const Case cases[] = {{0, 0, "[VOK]\nX=0\nY=0\n"}, {1200, 15, "[VOK]\nX=1200\nY=15\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting without the directory shows that SavePosition creates it, and that X and Y are all
    // it writes.
    std::filesystem::remove_all(root_ + "/vok");
    Settings.X = c.x;
    Settings.Y = c.y;
    SavePosition();
    EXPECT_EQ(IniText(), c.text);
    Settings = Garbage();
    LoadSettings();
    EXPECT_EQ(Settings.X, c.x);
    EXPECT_EQ(Settings.Y, c.y);
  }
}

TEST_F(SettingsFile, DriveRootsAreTheRoot) {
  // Both start with another value, so the check passes only if WorkOutDriveRoots sets them.
  CurrentDriveRoot = WindowsDriveRoot = "C:\\";
  WorkOutDriveRoots();
  EXPECT_EQ(CurrentDriveRoot, "/");
  EXPECT_EQ(WindowsDriveRoot, "/");
}

}  // namespace
