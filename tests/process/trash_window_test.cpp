// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window with the desktop's Trash as its recover directory: its label says so,
// its list shows each item under its info's Path (with the date where two share one) and
// orphans as such, and Set Dir gives an orphan a place that Recover then puts it in.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "resources/ids.h"
#include "rel_support.h"
#include "window_support.h"

namespace {

namespace fs = std::filesystem;

// XDG_DATA_HOME for this process while the test lasts: the window runs in it.
struct DataHome {
  explicit DataHome(const std::string& path) {
    const char* old = std::getenv("XDG_DATA_HOME");
    had = old != nullptr;
    if (had) saved = old;
    setenv("XDG_DATA_HOME", path.c_str(), 1);
  }
  ~DataHome() {
    if (had) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  std::string saved;
  bool had = false;
};

TEST(TrashWindow, TheWindowShowsTheTrashAsItIsAndSetDirPlacesAnOrphan) {
  rel::Home home;
  const std::string data = home.dir.path + "data";
  const std::string trash = data + "/Trash/";
  for (const char* sub : {"", "files", "info"}) {
    fs::create_directories(trash + sub);
    chmod((trash + sub).c_str(), 0700);
  }
  const std::string src = home.dir.path + "src";
  const std::string target = home.dir.path + "target";
  fs::create_directories(src);
  fs::create_directories(target);
  home.WriteIni(rel::Home::VokSection(trash + "files/"));
  // Two items of one path, as two trashings of it leave them, and an orphan.
  for (const auto& [name, date] : {std::pair<std::string, std::string>{"a.txt", "2024-05-01T10:00:00"},
                                   {"a.2.txt", "2024-06-01T11:30:00"}}) {
    rel::WriteFile(trash + "files/" + name, name);
    rel::WriteFile(trash + "info/" + name + ".trashinfo",
                   "[Trash Info]\nPath=" + src + "/a.txt\nDeletionDate=" + date + "\n");
  }
  rel::WriteFile(trash + "files/lost", "lost");
  const DataHome dataHome(data);

  rel::InProcessWindow window(home);
  ASSERT_NE(window.window, nullptr) << "the main window could not be made offscreen";
  const std::vector<std::string> shown = {src + "/a.txt (deleted 2024-05-01 10:00:00)",
                                          src + "/a.txt (deleted 2024-06-01 11:30:00)", "lost (origin unknown)"};
  EXPECT_EQ(window.Items(), shown);
  const std::string label = GetDlgItemText(window.window, IDC_DIRECTORY_LABEL, 4096);
  EXPECT_NE(label.find("(the desktop's Trash)"), std::string::npos) << label;

  // Set Dir gives the orphan an info naming the target folder; Recover then puts it there.
  window.SelectWhere([](const std::string& item) { return item == "lost (origin unknown)"; });
  window.scripts["VOKSETDIR"] = [&](HWND dialog) {
    SetDlgItemText(dialog, IDC_NEW_DIRECTORY, target);
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(IDC_OK), 0);
  };
  window.Press(IDC_SET_DIR);
  EXPECT_NE(rel::ReadFile(trash + "info/lost.trashinfo").find("Path=" + target + "/lost\n"), std::string::npos);
  const std::vector<std::string> placed = window.Items();
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[2], target + "/lost");
  window.SelectWhere([&](const std::string& item) { return item == target + "/lost"; });
  window.Press(IDC_RECOVER);
  EXPECT_EQ(rel::ReadFile(target + "/lost"), "lost");
  EXPECT_FALSE(fs::exists(trash + "info/lost.trashinfo"));
  EXPECT_EQ(window.Items().size(), 2u);
  EXPECT_TRUE(window.boxes.empty()) << window.boxes.front().text;

  // Another client restores the older item and trashes another file under its name meanwhile:
  // Recover acts on what the list showed, so the newcomer stays where it is, and says so.
  rel::WriteFile(trash + "info/a.txt.trashinfo",
                 "[Trash Info]\nPath=" + target + "/other.txt\nDeletionDate=2024-05-01T10:00:00\n");
  window.SelectWhere([&](const std::string& item) { return item == shown[0]; });
  window.Press(IDC_RECOVER);
  EXPECT_FALSE(fs::exists(src + "/a.txt"));
  EXPECT_FALSE(fs::exists(target + "/other.txt"));
  EXPECT_EQ(rel::ReadFile(trash + "files/a.txt"), "a.txt");
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_NE(window.boxes[0].text.find("has changed since the list was shown"), std::string::npos) << window.boxes[0].text;
}

}  // namespace
