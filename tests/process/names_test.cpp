// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile names end to end: dropped by a vok process, listed by the window, given a new
// directory with Set Dir, recovered back, dropped again and emptied. Nothing is lost, renamed
// or put anywhere but where it belongs.
#include <gtest/gtest.h>

#include <set>

#include "rel_support.h"
#include "store/recover_index.h"
#include "tests/support/store_looks.h"
#include "window_support.h"

namespace {

using rel::Home;

struct HostileName {
  const char* what;
  std::string name;
};

const HostileName kNames[] = {
    {"line feed", "two\nlines"},
    {"carriage return", "cr\rhere"},
    {"tab", "tab\there"},
    {"equals sign", "a=b=c"},
    {"equals sign first", "=first"},
    {"percent", "100%"},
    {"an escape look-alike", "%41%0A%3D"},
    {"printf directives", "%s%n%d"},
    {"section header", "[RECOVER]"},
    {"bracket inside", "x[y]z"},
    {"comment", ";not a comment"},
    {"leading blanks", "  lead"},
    {"leading tab", "\tlead"},
    {"trailing blanks", "trail  "},
    {"backslash", "back\\slash\\"},
    {"quotes", "\"quoted\" 'too'"},
    {"255 bytes", std::string(255, 'L')},
    {"255 bytes ending in a blank", std::string(254, 'M') + " "},
    {"not UTF-8", "caf\xE9\xFF\xFE"},
    {"leading dash", "-rf"},
    {"double dash", "--help"},
};

std::string ContentOf(const std::string& name) { return rel::ContentFor(name, 64); }

const std::string& FileName(const HostileName& c) { return c.name; }

TEST(HostileNames, DropListSetDirRecoverAndEmptyKeepEveryNameWhole) {
  Home home;
  const std::string src = home.dir.path + "src/";
  const std::string target = src + "set dir=%;[x]";  // where Set Dir sends them
  rel::fs::create_directories(target);
  // A path of about 4,000 bytes: folders of 200 bytes under src.
  const std::string deepName = "deep file";
  std::string deep = src;
  while (deep.size() + 201 + deepName.size() < 4000) deep += std::string(200, 'd') + "/";
  deep += std::string(3999 - deep.size() - deepName.size(), 'e') + "/";
  rel::fs::create_directories(deep);

  const std::string other = rel::OtherFileSystem();
  std::unique_ptr<rel::TempDir> far;
  if (!other.empty()) far = std::make_unique<rel::TempDir>(other);
  // The recover directory on another file system where there is one, so every name goes through
  // the copy and its hidden partial name as well.
  const std::string bin = (far ? far->path : home.dir.path) + "bin/";
  rel::MakeRecoverDirectory(bin);
  home.WriteIni(Home::VokSection(bin));

  std::vector<std::string> args;
  std::set<std::string> names;
  for (const HostileName& c : kNames) {
    rel::WriteFile(src + FileName(c), ContentOf(FileName(c)));
    args.push_back(src + FileName(c));
    names.insert(FileName(c));
  }
  rel::WriteFile(deep + deepName, ContentOf(deepName));
  args.push_back(deep + deepName);
  names.insert(deepName);
  ASSERT_EQ((deep + deepName).size(), 4000u);

  // Drop.
  rel::Ended drop = rel::Run(home, rel::WithArgs(args));
  EXPECT_EQ(drop.code, 0);
  EXPECT_EQ(drop.err, "");
  std::vector<std::string> inBin = rel::Names(bin);
  EXPECT_EQ(std::set<std::string>(inBin.begin(), inBin.end()), names);
  EXPECT_EQ(inBin.size(), names.size());
  for (const std::string& name : names) {
    EXPECT_TRUE(rel::ReadFile(bin + name) == ContentOf(name)) << name;
  }

  // The window lists each under its own path.
  rel::InProcessWindow window(home);
  ASSERT_NE(window.window, nullptr) << "the main window could not be made offscreen";
  std::set<std::string> expected;
  for (const HostileName& c : kNames) expected.insert(src + FileName(c));
  expected.insert(deep + deepName);
  std::vector<std::string> items = window.Items();
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()), expected);
  EXPECT_EQ(items.size(), expected.size());

  // Set Dir sends all but the deep one to a folder with a hostile name of its own, reached by
  // a double click in the dialog's folder list.
  window.SelectWhere([&](const std::string& item) { return item.rfind(deep, 0) != 0; });
  bool browsed = false;
  window.scripts["VOKSETDIR"] = [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_LIST);
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      if (ListBoxText(list, i) == "[set dir=%;[x]]") {
        SendMessage(list, LB_SETCURSEL, i, 0);
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDC_LIST), MAKELPARAM(0, LBN_DBLCLK));
        browsed = true;
        break;
      }
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDC_OK), 0);
  };
  window.Press(IDC_SET_DIR);
  EXPECT_TRUE(browsed) << "the folder list did not offer the target folder";
  expected.clear();
  for (const HostileName& c : kNames) {
    EXPECT_EQ(store_looks::OriginalOf(FileName(c)), target + "/") << c.what;
    expected.insert(target + "/" + FileName(c));
  }
  expected.insert(deep + deepName);
  items = window.Items();
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()), expected);

  // Recover puts every file back under its name, in its new folder.
  window.SelectAll();
  window.Press(IDC_RECOVER);
  for (const HostileName& c : kNames) {
    EXPECT_TRUE(rel::ReadFile(target + "/" + FileName(c)) == ContentOf(FileName(c))) << c.what;
  }
  EXPECT_TRUE(rel::ReadFile(deep + deepName) == ContentOf(deepName));
  EXPECT_TRUE(rel::Names(bin).empty());
  EXPECT_TRUE(rel::RecoverLines(rel::ParseIniText(rel::ReadFile(home.Ini()))).empty()) << rel::ReadFile(home.Ini());
  EXPECT_TRUE(window.Items().empty());
  for (const std::string& name : rel::Names(target)) EXPECT_FALSE(rel::IsPartialName(name)) << name;

  // Dropped once more, then emptied.
  args.clear();
  for (const HostileName& c : kNames) args.push_back(target + "/" + FileName(c));
  args.push_back(deep + deepName);
  drop = rel::Run(home, rel::WithArgs(args));
  EXPECT_EQ(drop.err, "");
  EXPECT_EQ(rel::Names(bin).size(), names.size());
  window.Refresh();
  EXPECT_EQ(window.Items().size(), names.size());
  window.Press(IDC_EMPTY);
  EXPECT_TRUE(rel::Names(bin).empty());
  EXPECT_TRUE(rel::RecoverLines(rel::ParseIniText(rel::ReadFile(home.Ini()))).empty()) << rel::ReadFile(home.Ini());
  EXPECT_TRUE(window.Items().empty());
  EXPECT_TRUE(window.boxes.empty()) << window.boxes.front().text;
}

}  // namespace
