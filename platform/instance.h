// SPDX-License-Identifier: GPL-3.0-or-later
// The instance locks: every run holds the instance lock shared for its life; a window run also
// holds the window lock, and claims both at once so that of window runs started together
// exactly one goes on.
#pragma once

// For every run that is not a window run: takes the instance lock shared for the life of the
// process; false (after a line on standard error) when the runtime directory cannot be used,
// in which case no instance is seen either.
bool HoldInstanceLock();

// For a window run: true when no other run of VOK is alive, and the run then holds the window
// lock and the instance lock (shared) for its life. False when another window run holds the
// window lock or any other run holds the instance lock; the caller holds nothing then.
bool ClaimWindowRun();

// The open window's end of a second window run's request to come to the front: a datagram
// socket of the window run's own in the runtime directory (private to the user, as the bar's
// socket is). Returns its descriptor, -1 when it cannot be made or another window listens there.
int ListenForForwardRequests();
// True when one datagram read from that socket is the request.
bool IsForwardRequest(const char* datagram, long length);
// Closes the socket and removes it, when it is still the one this run made.
void StopListeningForForwardRequests(int fd);
// A second window run's request, sent without waiting; false when no window listens.
bool AskOpenWindowForward();
