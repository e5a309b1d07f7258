// SPDX-License-Identifier: GPL-3.0-or-later
// Control and command ids of VOK's dialogs, in the ranges the templates use.
#pragma once

// Every dialog.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;
constexpr int IDC_HELP = 998;
constexpr int IDC_LIST = 100;  // every list box

// Main window (VOKMAIN).
constexpr int IDC_EXIT = 99;
constexpr int IDC_OPTIONS = 101;
constexpr int IDC_EMPTY = 102;
constexpr int IDC_DIRECTORY_LABEL = 103;
constexpr int IDC_RECOVER = 104;
constexpr int IDC_MAIN_HELP = 105;
constexpr int IDC_SET_DIR = 106;
constexpr int IDC_DIRECTORY_FRAME = 107;
constexpr int IDC_TITLE_PANEL = 108;

// Options (OPTIONS).
constexpr int IDC_DELETE = 401;
constexpr int IDC_RECOVERABLE = 402;
constexpr int IDC_OPTIONS_DIRECTORY = 404;
constexpr int IDC_MAKE_DIR = 405;
constexpr int IDC_WARN_DELETE_OFF = 406;
constexpr int IDC_WARN_DELETE_ON = 407;
constexpr int IDC_ABOUT = 408;
constexpr int IDC_WARN_RECOVER_OFF = 410;
constexpr int IDC_WARN_RECOVER_ON = 411;
constexpr int IDC_WARN_EMPTY_OFF = 412;
constexpr int IDC_WARN_EMPTY_ON = 413;
constexpr int IDC_OPTIONS_FRAME = 101;

// Make directory (MAKEDIR).
constexpr int IDC_NEW_NAME = 300;
constexpr int IDC_NEW_NAME_FRAME = 301;

// Set Recover Directory (VOKSETDIR).
constexpr int IDC_NAMES = 200;
constexpr int IDC_NEW_DIRECTORY = 201;
constexpr int IDC_NAMES_FRAME = 101;
constexpr int IDC_NEW_DIRECTORY_FRAME = 102;
constexpr int IDC_HINT_FRAME = 103;

// About (VOKABOUT) and Missing directory (VOKWARN).
constexpr int IDC_ABOUT_TEXT_FRAME = 101;
constexpr int IDC_ABOUT_LINE = 102;
constexpr int IDC_ABOUT_ICON_FRAME = 103;
constexpr int IDC_WARN_FRAME = 101;

// The progress window of long work (its Cancel is IDC_CANCEL).
constexpr int IDC_PROGRESS_NAME = 600;
constexpr int IDC_PROGRESS_AMOUNT = 601;
constexpr int IDC_PROGRESS_FRAME = 602;

// A BorBtn finds its faces by id: normal, pressed, focused.
constexpr int kFaceNormal = 1000;
constexpr int kFacePressed = 3000;
constexpr int kFaceFocused = 5000;

// The command VOK posts to the bar, with the fill state in lParam.
constexpr int kFillStateCommand = 2124;
