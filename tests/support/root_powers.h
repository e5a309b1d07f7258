// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the tests have root's power over other users, probed rather than read from the user
// id: uid 0 in a user namespace (unshare -r, a rootless container) writes through permission
// bits like root, but cannot give a file to an id outside its map, nor become one.
#pragma once

#include <stdlib.h>
#include <unistd.h>

namespace test_powers {

inline constexpr const char* kNoPowersOverOthers =
    "needs root's power over other users' ids, which uid 0 in a user namespace does not have";

// Probed once, by giving a scratch file to the overflow id.
inline bool CanActAsOtherUsers() {
  static const bool can = [] {
    if (geteuid() != 0) return false;
    char path[] = "/tmp/vok-powers-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    const bool given = fchown(fd, 65534, 65534) == 0;
    close(fd);
    unlink(path);
    return given;
  }();
  return can;
}

// uid 0 that writes through permission bits yet cannot act as anyone else: a test that needs
// an ordinary user, or another one, has neither.
inline bool RootWithoutPowersOverOthers() { return geteuid() == 0 && !CanActAsOtherUsers(); }

}  // namespace test_powers
