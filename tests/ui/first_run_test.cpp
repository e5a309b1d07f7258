// SPDX-License-Identifier: GPL-3.0-or-later
// A whole first run as a user makes it: no VOK.INI, the prompt, Options, a new directory, OK.
#include "app/choose_run.h"
#include "ui_fixture.h"

namespace {

class FirstRunTest : public UiTest {};

TEST_F(FirstRunTest, FromAnEmptyProfileToASavedRecoverDirectory) {
  // Start-up as WinMain does it, on an empty VOK.INI.
  std::filesystem::create_directories(home + "/config/vok");
  WriteFile(home + "/config/vok/VOK.INI", "");
  LoadSettings();
  WorkOutDriveRoots();
  RunDecision decision = ChooseRun("", Settings.VOKDirectory, OtherInstance::None);
  ASSERT_EQ(decision.outcome, RunOutcome::WindowRun);
  ASSERT_EQ(decision.DirMissing, 1);
  ::Run.DirMissing = decision.DirMissing;
  Settings.VOKDirectory = WindowsDriveRoot;

  const std::string made = home + "/tree/vokbin";
  std::shared_ptr<bool> promptStayed;
  scripts["VOKWARN"] = [&](HWND dialog) {
    // The window behind the prompt, its owner, is as its template made it.
    EXPECT_TRUE(Items(GetParent(dialog)).empty());
    EXPECT_EQ(GetDlgItemText(GetParent(dialog), IDC_DIRECTORY_LABEL, 4096), "");
    SendMessage(dialog, WM_COMMAND, Command(IDC_HELP), 0);    // help stays beside the prompt
    EXPECT_EQ(HelpPage(), "dirsetup.html");
    SendMessage(dialog, WM_COMMAND, Command(IDC_CANCEL), 0);  // ignored
    promptStayed = IfStillOpen(dialog, [&, dialog] {
      EXPECT_EQ(shown, std::vector<std::string>{"VOKWARN"});
      SendMessage(dialog, WM_COMMAND, Command(IDC_OK), 0);
    });
  };
  scripts["MAKEDIR"] = [](HWND dialog) {
    SetDlgItemText(dialog, IDC_NEW_NAME, "vokbin");
    SendDlgItemMessage(dialog, IDC_OK, BM_CLICK, 0, 0);
  };
  scripts["OPTIONS"] = [&](HWND dialog) {
    EXPECT_FALSE(Enabled(dialog, IDC_OK));
    EXPECT_FALSE(Enabled(dialog, IDC_CANCEL));
    BrowseTo(dialog, IDC_OPTIONS_DIRECTORY, home + "/tree");
    SendDlgItemMessage(dialog, IDC_MAKE_DIR, BM_CLICK, 0, 0);
    EXPECT_EQ(GetDlgItemText(dialog, IDC_OPTIONS_DIRECTORY, 4096), made);
    EXPECT_TRUE(Enabled(dialog, IDC_OK));
    EXPECT_FALSE(Enabled(dialog, IDC_CANCEL));
    SendDlgItemMessage(dialog, IDC_OK, BM_CLICK, 0, 0);
  };

  OpenMainWindow();
  ASSERT_TRUE(promptStayed && *promptStayed);
  EXPECT_EQ(::Run.DirMissing, 0);
  // Options was posted behind the prompt: it runs from the message loop.
  EXPECT_EQ(shown, std::vector<std::string>{"VOKWARN"});
  HWND label = GetDlgItem(window, IDC_DIRECTORY_LABEL);
  std::string labelAfterOptions;
  AfterMainMessage = [&](HWND w, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && wParam == IDC_OPTIONS) {
      labelAfterOptions = GetDlgItemText(w, IDC_DIRECTORY_LABEL, 4096);
      EXPECT_EQ(GetFocus(), GetDlgItem(w, IDC_EXIT));
      SendMessage(w, WM_COMMAND, Command(IDC_EXIT), 0);
    }
  };
  ASSERT_NE(label, nullptr);
  RunMessageLoop(window);
  window = nullptr;
  ::Run.mainWindow = nullptr;

  EXPECT_EQ(shown, (std::vector<std::string>{"VOKWARN", "OPTIONS", "MAKEDIR"}));
  EXPECT_NE(labelAfterOptions.find(made), std::string::npos) << labelAfterOptions;
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(HelpPage(), "");  // the window's end let the help go

  // The next run reads back what this one saved.
  Settings = SettingsRecord{};
  LoadSettings();
  EXPECT_EQ(Settings.VOKDirectory, made + "/");
  EXPECT_EQ(Settings.SafeDelete, 1);
  EXPECT_EQ(Settings.WarnDelete, 1);
  EXPECT_EQ(Settings.WarnRecover, 1);
  EXPECT_EQ(Settings.WarnEmpty, 1);
  EXPECT_EQ(ChooseRun("", Settings.VOKDirectory, OtherInstance::None).DirMissing, 0);
}

}  // namespace
