// SPDX-License-Identifier: GPL-3.0-or-later
// The link to the launcher bar: a Unix datagram socket per window class under the runtime directory.
#pragma once

#include <string>

#include "platform/win_types.h"

// $XDG_RUNTIME_DIR/vok/, ending in "/"; with XDG_RUNTIME_DIR unset /tmp/vok-UID/, or
// $XDG_CACHE_HOME/vok/run/ when someone else holds that. Empty, after a line on standard error
// for each place refused, when none can be used safely.
std::string RuntimeDirectory();

// A bar window of that class: found when a datagram can be sent to its socket. 0 otherwise.
HWND FindWindow(const char* className, const char* windowName);
bool IsHostWindow(HWND window);
// Sends "WM_COMMAND <wParam> <lParam>" without waiting; true when the datagram went.
bool PostHostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
