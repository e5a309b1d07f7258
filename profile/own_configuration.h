// SPDX-License-Identifier: GPL-3.0-or-later
// Whether VOK's configuration is the user's own: what VOK.INI says decides what VOK moves,
// lists and deletes, so nobody else may have a hand in it.
#pragma once

#include <string>

// Why VOK must not run on the configuration GetWindowsDirectory() names, as a message that
// names the path at fault; "" when it may. Refused: a configuration directory, VOK.INI (through
// any links, the file they lead to) or its lock that belongs to someone else or that others may
// write to; a lock that is a link or no plain file; and a configuration directory below one that
// someone other than root and the user may change (another user's XDG_CONFIG_HOME, as su keeps
// it). What is not there yet is no refusal: VOK makes it, private.
std::string WhyNotOwnConfiguration();
