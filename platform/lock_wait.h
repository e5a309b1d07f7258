// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for a lock of VOK's that another process holds, and saying so.
#pragma once

#include <string>

// flock(fd, operation) (LOCK_EX or LOCK_SH), waiting as long as it takes. A wait that lasts a
// second says on standard error that it waits for what (the lock's name as the user knows it)
// and for which process, once; Ctrl-C ends the wait as it ends the run. Returns flock's result.
int WaitForLock(int fd, int operation, const std::string& what);

// The process that holds a flock on the file open at fd, as "1234 (vok)", or "" when none can be
// told (from /proc/locks).
std::string LockHolderOf(int fd);
