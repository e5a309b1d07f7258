// SPDX-License-Identifier: GPL-3.0-or-later
// VOK.INI's lock as a command holds it: other writers wait while it is held and go ahead while
// it is let go for a copy, a box or a stretch's step aside; each let-go ends a turn, and what was
// looked at in a turn stands only while that turn lasts.
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/message_box.h"
#include "profile/profile.h"
#include "profile/profile_lock.h"
#include "profile_home.h"

namespace {

using profile_test::ProfileHome;

constexpr const char* kIni = "VOK.INI";

class ProfileLockTest : public ProfileHome {
 protected:
  void SetUp() override {
    ProfileHome::SetUp();
    WriteIni("[VOK]\nA=1\n");
  }
  void TearDown() override {
    SetMessageBoxAnswerer(nullptr);
    ProfileHome::TearDown();
  }
  // Whether another run could take the lock now (a second open of the lock file, as a run has).
  bool FreeForAnotherRun() const {
    const int fd = open((ini_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
  }
};

TEST_F(ProfileLockTest, HeldFromTakeToLetGoAndWhatWasSeenStandsForOneTurn) {
  ProfileLock lock(kIni);
  EXPECT_FALSE(lock.Held());
  EXPECT_FALSE(lock.HeldSince(lock.Now())) << "nothing stands without the lock";
  ASSERT_TRUE(lock.Take());
  EXPECT_TRUE(lock.Take()) << "taken already";
  EXPECT_FALSE(FreeForAnotherRun());
  const ProfileLock::Moment seen = lock.Now();
  EXPECT_TRUE(lock.HeldSince(seen));
  EXPECT_TRUE(lock.UnchangedSince(seen));

  // This process's own write changes the file, not the turn.
  EXPECT_TRUE(WritePrivateProfileString("VOK", "A", "2", kIni));
  EXPECT_TRUE(lock.HeldSince(seen));
  EXPECT_FALSE(lock.UnchangedSince(seen));
  // Writing what is there already changes nothing.
  const ProfileLock::Moment written = lock.Now();
  EXPECT_TRUE(WritePrivateProfileString("VOK", "A", "2", kIni));
  EXPECT_TRUE(lock.UnchangedSince(written));

  {
    const ProfileLock::Meanwhile copying(&lock);
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(FreeForAnotherRun()) << "a copy makes no other run wait";
  }
  EXPECT_TRUE(lock.Held()) << "taken again after the copy";
  EXPECT_FALSE(lock.HeldSince(seen)) << "a new turn: what was seen must be looked at again";

  lock.LetGo();
  EXPECT_FALSE(lock.Held());
  EXPECT_TRUE(FreeForAnotherRun());
  EXPECT_EQ(IniText(), "[VOK]\nA=2\n");
}

// One lock holds the file at a time: a second is refused rather than waiting on this process.
TEST_F(ProfileLockTest, ASecondLockIsRefusedWhileOneHoldsTheFile) {
  ProfileLock first(kIni);
  ASSERT_TRUE(first.Take());
  ProfileLock second(kIni);
  EXPECT_FALSE(second.Take());
  EXPECT_FALSE(second.Held());
  first.LetGo();
  EXPECT_TRUE(second.Take());
  ProfileLock elsewhere("../VOK.INI");
  EXPECT_FALSE(elsewhere.Take()) << "only a bare file name has a lock";
}

// A box lets go of the lock while it waits, wherever the answer comes from, and takes it again
// in a new turn; a holder notes what it kept still just before.
TEST_F(ProfileLockTest, ABoxLetsGoWhileItWaitsAndTheHolderHearsOfItFirst) {
  struct NotingLock : ProfileLock {
    using ProfileLock::ProfileLock;
    int noted = 0;
    void BeforeLettingGoAWhile() override { ++noted; }
  };
  NotingLock lock(kIni);
  ASSERT_TRUE(lock.Take());
  const ProfileLock::Moment seen = lock.Now();
  bool freeWhileAsked = false, heldWhileAsked = true;
  SetMessageBoxAnswerer([&](HWND, const std::string&, const std::string&, unsigned flags) {
    freeWhileAsked = FreeForAnotherRun();
    heldWhileAsked = lock.Held();
    return (flags & MB_YESNO) ? IDYES : IDOK;
  });
  EXPECT_EQ(CtlMessageBox(nullptr, "Replace?", "File exists", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_TRUE(freeWhileAsked);
  EXPECT_FALSE(heldWhileAsked);
  EXPECT_EQ(lock.noted, 1);
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(lock.HeldSince(seen));
  EXPECT_FALSE(FreeForAnotherRun());

  // Let go for good, the lock is not taken again by a box.
  lock.LetGo();
  EXPECT_EQ(CtlMessageBox(nullptr, "Note", "VOK", MB_OK), IDOK);
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(lock.noted, 1);
}

// A long run of steps keeps one turn for a stretch of about 20 ms, then a new one begins.
TEST_F(ProfileLockTest, AStretchOfStepsGivesOtherRunsATurn) {
  ProfileLock lock(kIni);
  lock.Keep();
  ASSERT_TRUE(lock.Held());
  const ProfileLock::Moment first = lock.Now();
  const timespec pause{0, 30'000'000};
  nanosleep(&pause, nullptr);
  lock.Keep();
  EXPECT_TRUE(lock.Held());
  EXPECT_FALSE(lock.HeldSince(first)) << "the stretch stepped aside after 20 ms";
}

}  // namespace

namespace {

// An editor saves VOK.INI by renaming a new file over it, without VOK's lock, while a run holds
// the lock and appends entry after entry: every append after the save lands in the new file,
// which keeps the editor's line too.
TEST_F(ProfileLockTest, AppendsUnderTheLockLandInTheFileThatIsVokIniNow) {
  ProfileLock lock(kIni);
  ASSERT_TRUE(lock.Take());
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(WritePrivateProfileString("RECOVER", ("before" + std::to_string(i)).c_str(), "/a/", kIni));
  }
  WriteIni(IniText() + "Edited=yes\n");
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(WritePrivateProfileString("RECOVER", ("after" + std::to_string(i)).c_str(), "/b/", kIni));
  }
  lock.LetGo();
  const std::string now = IniText();
  EXPECT_NE(now.find("Edited=yes\n"), std::string::npos) << now;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(now.find("before" + std::to_string(i) + "=/a/\n"), std::string::npos) << now;
    EXPECT_NE(now.find("after" + std::to_string(i) + "=/b/\n"), std::string::npos) << now;
  }
}

}  // namespace
