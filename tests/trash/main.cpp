// SPDX-License-Identifier: GPL-3.0-or-later
// The trash tests' entry: a private mount namespace first, so the volumes they mount are seen
// by them and the peers they start, and by nothing else on the machine.
#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

bool TestMountsArePrivate = false;

int main(int argc, char** argv) {
  TestMountsArePrivate =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
