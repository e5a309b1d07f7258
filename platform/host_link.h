// The link to the launcher bar: a Unix datagram socket per window class under the runtime directory.
#pragma once

#include <string>

#include "platform/win_types.h"

// $XDG_RUNTIME_DIR/vok/ (or /tmp/vok-UID/), ending in "/"; empty, after a line on standard
// error, when it cannot be used safely.
std::string RuntimeDirectory();

// A bar window of that class: found when a datagram can be sent to its socket. 0 otherwise.
HWND FindWindow(const char* className, const char* windowName);
bool IsHostWindow(HWND window);
// Sends "WM_COMMAND <wParam> <lParam>" without waiting; true when the datagram went.
bool PostHostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
