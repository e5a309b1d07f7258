// SPDX-License-Identifier: GPL-3.0-or-later
// Root's runs on a configuration that is not root's own, as `su` leaves XDG_CONFIG_HOME naming
// another user's: whatever VOK.INI names, no run lists, empties, drops or recovers anything,
// nor writes VOK.INI or follows its lock's link; each says which path is at fault and why.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "helper_support.h"
#include "platform/text.h"
#include "rel_support.h"
#include "resources/texts.h"

namespace {

using rel::Home;

// Root's own: a recover directory holding a file that the foreign VOK.INI lists, a file to
// drop, and where the lock's link leads: a file of root's, or a path where nothing is yet (a run
// that followed the link would make the file there, root's).
struct RootsFiles {
  std::string bin, src, lockTarget, nowhere;
};

// A configuration home laid out as another user (uid 65534) has it, in place of root's:
// .config/vok/VOK.INI 0666 naming root's recover directory, and VOK.INI.lock a link to a path
// of root's choosing; each case takes some of these.
struct ForeignCase {
  const char* what;
  bool othersConfigHome;    // .config and .config/vok are the other user's
  bool othersIni;           // VOK.INI is the other user's, 0666
  bool lockIsALink;         // the lock is a link: to a file of root's, or (othersConfigHome) to nowhere
  std::function<std::string(const std::string& configHome, const RootsFiles& root)> why;
};

std::string Why(const char* format, const std::string& path, const std::string& second = "") {
  return "vok: " + FormatText(format, QuoteForTerminal(path).c_str(), QuoteForTerminal(second).c_str()) + "\n";
}

// Every kind of run: the terminal commands, a drop, the bar's /setup and the window run.
std::vector<std::vector<std::string>> EveryRun(const RootsFiles& root) {
  return {{"--list"},
          {"--empty", "--yes"},
          {"--recover", "--yes", root.src + "secret.txt"},
          {"--status"},
          {"--recover-dir", root.bin + "other/"},
          {root.src + "drop.txt"},
          {"/setup"},
          {}};
}

TEST(ForeignSettings, RootOnAnotherUsersConfigurationRefusesEveryRun) {
  if (const std::string why = rel::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
  const ForeignCase cases[] = {
      {"another user's config home, as su keeps it", true, true, true,
       [](const std::string& configHome, const RootsFiles&) {
         return Why(kFmtSettingsBelowOthers, configHome + "/vok", configHome);
       }},
      {"root's folder, another user's VOK.INI open to all", false, true, false,
       [](const std::string& configHome, const RootsFiles&) {
         return Why(kFmtSettingsNotYours, configHome + "/vok/VOK.INI");
       }},
      {"root's folder and VOK.INI, the lock a link to a file of root's", false, false, true,
       [](const std::string& configHome, const RootsFiles&) {
         return Why(kFmtLockNotAPlainFile, configHome + "/vok/VOK.INI.lock");
       }},
  };
  for (const ForeignCase& c : cases) {
    SCOPED_TRACE(c.what);
    Home home;
    const std::string base = home.dir.path;
    RootsFiles root{base + "rootbin/", base + "rootsrc/", base + "etc-nologin", base + "nologin"};
    rel::MakeRecoverDirectory(root.bin);
    rel::fs::create_directories(root.src);
    rel::WriteFile(root.bin + "secret.txt", "root's secret");
    rel::WriteFile(root.src + "drop.txt", "root's file");
    rel::WriteFile(root.lockTarget, "root's own");
    chmod(root.lockTarget.c_str(), 0644);

    const std::string configHome = base + "victim/.config";
    const std::string vok = configHome + "/vok/";
    rel::fs::create_directories(vok);
    const std::string ini = Home::VokSection(root.bin) + "[RECOVER]\nsecret.txt=" + root.src + "\n";
    rel::WriteFile(vok + "VOK.INI", ini);
    if (c.lockIsALink) {
      const std::string& target = c.othersConfigHome ? root.nowhere : root.lockTarget;
      ASSERT_EQ(symlink(target.c_str(), (vok + "VOK.INI.lock").c_str()), 0);
    }
    const uid_t other = rel::kOtherUser;
    if (c.othersConfigHome) {
      for (const std::string& folder : {base + "victim", configHome, vok}) {
        ASSERT_EQ(chown(folder.c_str(), other, other), 0);
        chmod(folder.c_str(), 0755);
      }
      ASSERT_EQ(lchown((vok + "VOK.INI.lock").c_str(), other, other), 0);
    }
    if (c.othersIni) {
      ASSERT_EQ(chown((vok + "VOK.INI").c_str(), other, other), 0);
      chmod((vok + "VOK.INI").c_str(), 0666);
    }
    const auto rootsBefore = rel::Snapshot(base + "rootbin");
    const auto sourcesBefore = rel::Snapshot(base + "rootsrc");
    const auto configBefore = rel::Snapshot(base + "victim");
    rel::StandInBar bar(home);

    for (const std::vector<std::string>& args : EveryRun(root)) {
      SCOPED_TRACE(args.empty() ? std::string("the window run") : args.front());
      rel::Launch launch = rel::WithArgs(args);
      launch.env["XDG_CONFIG_HOME"] = configHome;
      launch.pipeOutput = true;
      rel::Child child = rel::Start(home, launch);
      const std::vector<std::string> printed = rel::ReadLines(child.output);
      rel::Ended ended = rel::Wait(child);
      EXPECT_EQ(ended.code, 1);
      EXPECT_EQ(ended.err, c.why(configHome, root));
      EXPECT_TRUE(printed.empty()) << printed.front();
      EXPECT_EQ(rel::Snapshot(base + "rootbin"), rootsBefore);
      EXPECT_EQ(rel::Snapshot(base + "rootsrc"), sourcesBefore);
      EXPECT_EQ(rel::Snapshot(base + "victim"), configBefore);
      EXPECT_EQ(rel::ReadFile(root.lockTarget), "root's own");
      EXPECT_FALSE(rel::Exists(root.nowhere)) << "the lock's link was followed";
      EXPECT_TRUE(bar.Received().empty());
    }
  }
}

}  // namespace
