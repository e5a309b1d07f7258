// SPDX-License-Identifier: GPL-3.0-or-later
// The open window and other runs of vok beside it: what a drop run, a terminal Recover and
// `vok --empty --yes` do shows in the window's list within a second, without a refresh asked for.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

class LiveListTest : public UiTest {
 protected:
  // vok itself, as another process on the same home, with no display and no terminal.
  void RunVok(const QStringList& arguments) {
    QProcess vok;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* gone : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(gone);
    vok.setProcessEnvironment(env);
    vok.setStandardInputFile(QProcess::nullDevice());
    vok.start(VOK_BINARY, arguments);
    ASSERT_TRUE(vok.waitForFinished(20000));
    EXPECT_EQ(vok.exitCode(), 0) << vok.readAllStandardError().toStdString();
  }

  // Whether the list comes to show exactly these texts within a second; the event loop runs
  // meanwhile, as the window's own loop would.
  bool ShowsWithinASecond(const std::vector<std::string>& texts) {
    return QTest::qWaitFor([&] { return Items(window) == texts; }, 1000);
  }
};

TEST_F(LiveListTest, ADropATerminalRecoverAndEmptyShowWhileTheWindowIsOpen) {
  ASSERT_EQ(mkdir((home + "/config/vok").c_str(), 0700), 0);
  WriteFile(home + "/config/vok/VOK.INI", "[VOK]\nVOKDirectory=" + recoverDir + "\n");
  const std::string docs = home + "/docs/";
  OpenMainWindow();
  ASSERT_TRUE(Items(window).empty());

  WriteFile(docs + "report.txt", "report");
  WriteFile(docs + "notes.txt", "notes");
  RunVok({QString::fromStdString(docs + "report.txt"), QString::fromStdString(docs + "notes.txt")});
  EXPECT_TRUE(ShowsWithinASecond({docs + "notes.txt", docs + "report.txt"})) << "the drop run";

  RunVok({"--recover", QString::fromStdString(docs + "notes.txt")});
  EXPECT_TRUE(ShowsWithinASecond({docs + "report.txt"})) << "the terminal Recover";
  EXPECT_EQ(ReadFile(docs + "notes.txt"), "notes");

  RunVok({"--empty", "--yes"});
  EXPECT_TRUE(ShowsWithinASecond({})) << "vok --empty --yes";
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
