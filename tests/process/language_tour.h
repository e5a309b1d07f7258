// SPDX-License-Identifier: GPL-3.0-or-later
// The language tour: VOK's window, dialogs, boxes and progress window, each text reported with
// how it shows (tests/process/language_window_test.cpp reads it).
#pragma once

// Run as the process's whole work, in the language of its environment; 0 when the tour was made.
int LanguageTour();
