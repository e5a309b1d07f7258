// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's configuration as the user's own: a directory, VOK.INI or lock that someone else owns
// or may write to is refused by name, and the lock is never reached through a link, so no
// write, batch or held lock creates or locks a file elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/text.h"
#include "profile/own_configuration.h"
#include "profile/profile.h"
#include "profile/profile_lock.h"
#include "profile_home.h"
#include "resources/texts.h"
#include "tests/support/root_powers.h"

namespace {

using profile_test::Exists;
using profile_test::ProfileHome;
using profile_test::ReadBytes;
using profile_test::StatOf;

constexpr const char* kIni = "VOK.INI";
constexpr uid_t kOtherUser = 65534;

std::string Why(const char* format, const std::string& path, const std::string& second = "") {
  return FormatText(format, QuoteForTerminal(path).c_str(), QuoteForTerminal(second).c_str());
}

class OwnConfigurationTest : public ProfileHome {
 protected:
  void SetUp() override {
    ProfileHome::SetUp();
    WriteIni("[VOK]\nA=1\n");
    chmod(config_.c_str(), 0700);
    chmod(dir_.c_str(), 0700);
    chmod(ini_.c_str(), 0600);
    lock_ = ini_ + ".lock";
  }
  // A fresh home for the next case of a table.
  void Renew() {
    TearDown();
    SetUp();
  }
  std::string lock_;
};

// Each fault alone, and the path it is told by; a configuration not made yet, and one whose
// VOK.INI is a link to a private file of the user's, are the user's own.
TEST_F(OwnConfigurationTest, EachPartThatIsNotTheUsersAloneIsNamed) {
  // Paths of the home each case gets afresh.
  auto directory = [this] { return config_ + "/vok"; };
  auto linkElsewhere = [this](mode_t mode) {
    const std::string elsewhere = root_ + "/dotfiles";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(rename(ini_.c_str(), (elsewhere + "/VOK.INI").c_str()), 0);
    ASSERT_EQ(chmod((elsewhere + "/VOK.INI").c_str(), mode), 0);
    ASSERT_EQ(symlink((elsewhere + "/VOK.INI").c_str(), ini_.c_str()), 0);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<std::string()> why;  // "" when the configuration is the user's own
    bool needsChown = false;
  };
  const Case cases[] = {
      {"private throughout", [] {}, [] { return std::string(); }},
      {"not made yet", [&] { std::filesystem::remove_all(config_); }, [] { return std::string(); }},
      {"VOK.INI others may write to", [&] { chmod(ini_.c_str(), 0666); },
       [&] { return Why(kFmtSettingsOthersMayWrite, ini_); }},
      {"VOK.INI the group may write to", [&] { chmod(ini_.c_str(), 0620); },
       [&] { return Why(kFmtSettingsOthersMayWrite, ini_); }},
      {"VOK.INI a link to a private file", [&] { linkElsewhere(0600); }, [] { return std::string(); }},
      {"VOK.INI a link to a file others may write to", [&] { linkElsewhere(0646); },
       [&] { return Why(kFmtSettingsOthersMayWrite, root_ + "/dotfiles/VOK.INI"); }},
      {"the directory open to the group", [&] { chmod(dir_.c_str(), 0770); },
       [&] { return Why(kFmtSettingsOthersMayWrite, directory()); }},
      {"the lock a link to a file", [&] {
         const std::string target = root_ + "/target";
         std::ofstream{target};
         ASSERT_EQ(symlink(target.c_str(), lock_.c_str()), 0); },
       [&] { return Why(kFmtLockNotAPlainFile, lock_); }},
      {"the lock a link to nothing", [&] { ASSERT_EQ(symlink((root_ + "/nothing").c_str(), lock_.c_str()), 0); },
       [&] { return Why(kFmtLockNotAPlainFile, lock_); }},
      {"the lock a FIFO", [&] { ASSERT_EQ(mkfifo(lock_.c_str(), 0600), 0); },
       [&] { return Why(kFmtLockNotAPlainFile, lock_); }},
      {"the lock others may write to", [&] {
         std::ofstream{lock_};
         chmod(lock_.c_str(), 0666); },
       [&] { return Why(kFmtSettingsOthersMayWrite, lock_); }},
      {"below a folder others may write to", [&] {
         ASSERT_EQ(chmod(root_.c_str(), 0777), 0); },
       [&] { return Why(kFmtSettingsBelowOthers, directory(), root_); }},
      {"another user's directory", [&] { ASSERT_EQ(chown(dir_.c_str(), kOtherUser, kOtherUser), 0); },
       [&] { return Why(kFmtSettingsNotYours, directory()); }, true},
      {"another user's VOK.INI", [&] { ASSERT_EQ(chown(ini_.c_str(), kOtherUser, kOtherUser), 0); },
       [&] { return Why(kFmtSettingsNotYours, ini_); }, true},
      {"another user's lock", [&] {
         std::ofstream{lock_};
         ASSERT_EQ(chown(lock_.c_str(), kOtherUser, kOtherUser), 0); },
       [&] { return Why(kFmtSettingsNotYours, lock_); }, true},
      {"another user's config home, with no vok folder in it yet", [&] {
         std::filesystem::remove_all(dir_);
         ASSERT_EQ(chown(config_.c_str(), kOtherUser, kOtherUser), 0); },
       [&] { return Why(kFmtSettingsBelowOthers, directory(), config_); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsChown && !test_powers::CanActAsOtherUsers()) continue;
    Renew();
    c.make();
    EXPECT_EQ(WhyNotOwnConfiguration(), c.why());
    chmod(root_.c_str(), 0700);
  }
}

// A lock file that is a link (to a file of the user's, or to nothing), or one others may write
// to: every write is refused and VOK.INI stays as it was; the link's target is neither written
// nor made, and no lock can be held through it.
TEST_F(OwnConfigurationTest, TheLockIsNeverReachedThroughALinkNorSharedWithOthers) {
  std::string target;
  struct Case {
    const char* what;
    bool targetThere;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a link to a file", true, [&] { ASSERT_EQ(symlink(target.c_str(), lock_.c_str()), 0); }},
      {"a link to nothing", false, [&] { ASSERT_EQ(symlink(target.c_str(), lock_.c_str()), 0); }},
      {"a file others may write to", false, [&] {
         std::ofstream{lock_};
         chmod(lock_.c_str(), 0622); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Renew();
    target = root_ + "/etc-nologin";
    if (c.targetThere) {
      std::ofstream(target) << "root's own";
      chmod(target.c_str(), 0644);
    }
    c.make();
    const struct stat lockBefore = StatOf(lock_);
    EXPECT_FALSE(WritePrivateProfileString("VOK", "A", "2", kIni));
    EXPECT_FALSE(WritePrivateProfileString("VOK", "B", "1", kIni)) << "an append";
    {
      ProfileBatch batch(kIni);
      EXPECT_FALSE(batch.Open());
    }
    ProfileLock lock(kIni);
    EXPECT_FALSE(lock.Take());
    EXPECT_EQ(IniText(), "[VOK]\nA=1\n");
    EXPECT_EQ(GetPrivateProfileInt("VOK", "A", 0, kIni), 1) << "reads go on";
    EXPECT_EQ(Exists(target), c.targetThere);
    if (c.targetThere) {
      EXPECT_EQ(ReadBytes(target), "root's own");
      EXPECT_EQ(StatOf(target).st_mode & 07777, 0644u);
    }
    EXPECT_EQ(StatOf(lock_).st_mode, lockBefore.st_mode);
  }
}

// VOK.INI a link into a folder everyone may write (sticky, as /tmp), to a file not made yet:
// the other user's file found under the temporary name there never takes VOK.INI's text, nor
// becomes VOK.INI.
TEST_F(OwnConfigurationTest, ALinkedVokIniNeverWritesIntoAFileOfAnotherUsers) {
  if (!test_powers::CanActAsOtherUsers()) GTEST_SKIP() << test_powers::kNoPowersOverOthers;
  const std::string shared = root_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(unlink(ini_.c_str()), 0);
  ASSERT_EQ(symlink((shared + "/vok.ini").c_str(), ini_.c_str()), 0);
  const std::string planted = shared + "/vok.ini.new";
  std::ofstream{planted};
  ASSERT_EQ(chown(planted.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
  EXPECT_FALSE(WritePrivateProfileString("VOK", "VOKDirectory", "/home/me/private/", kIni));
  EXPECT_EQ(ReadBytes(planted), "");
  EXPECT_FALSE(Exists(shared + "/vok.ini"));
}

}  // namespace
