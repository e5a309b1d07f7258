// The instance lock: every run holds it shared; a window run asks whether another run holds it.
#pragma once

// Takes the shared lock for the life of the process; false (after a line on standard error)
// when the runtime directory cannot be used, in which case no instance is seen either.
bool HoldInstanceLock();
// True when another run of VOK holds the lock.
bool AnotherInstanceRuns();
