// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's own words: every message, question and caption, written once.
#pragma once

#include "resources/translatable.h"

inline constexpr const char* kCaptionVok = N_("VOK for Quelmo");
inline constexpr const char* kCaptionFileExists = "File exists";
inline constexpr const char* kCaptionFolderExists = "Folder exists";
inline constexpr const char* kCaptionEmpty = "Empty VOK";

inline constexpr const char* kMsgMustSetDirectory =
    N_("You must set a recover directory before you start dropping files into VOK. Simply click on the VOK icon.");
inline constexpr const char* kMsgAlreadyRunning = N_("VOK already running.");
inline constexpr const char* kMsgNoDisplay = "vok: no display: the window needs a graphical session";

// The terminal commands' own words.
inline constexpr const char* kMsgNoRecoverDirectory =
    N_("vok: no recover directory has been chosen yet; choose one with vok --recover-dir DIR, or in Options "
       "in VOK's window (vok)");
inline constexpr const char* kMsgSetDirectoryFromShell =
    N_("vok: from a shell, choose one with: vok --recover-dir DIR");
inline constexpr const char* kFmtNotRecoverable = "vok: %s: no such recoverable file (see vok --list)";
inline constexpr const char* kFmtNotADirectory = "vok: %s: not a directory; nothing was recovered";
inline constexpr const char* kFmtWriteError = "vok: write error: %s";

// --version: the version comes from the build (CMake's project version), and the licence.
#ifndef VOK_VERSION
#error "VOK_VERSION is given by the build (CMakeLists.txt)"
#endif
inline constexpr const char* kVersionLine = "vok " VOK_VERSION "\n";
inline constexpr const char* kLicenceLine =
    "License GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>: no warranty.\n";

// vok-dropper --help and --version.
inline constexpr const char* kDropperVersionLine = "vok-dropper " VOK_VERSION "\n";
inline constexpr const char* kDropperUsage =
    "Usage: vok-dropper [QT-OPTION]...\n"
    "Show VOK's fill state in a small bar (and the system tray), and start vok with the\n"
    "files dropped on it; a click opens VOK's window. Only one bar runs per session.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the bar was quit, 1 without a display or when it could not\n"
    "start, 2 when another bar is there already.\n";

// --help: the synopsis, one line for each option of the table in app/command_options.cpp, and
// what follows them.
inline constexpr const char* kUsageSynopsis =
    N_("Usage: vok [OPTION]... [FILE]...\n"
    "  or:  vok --list [-0] | --recover [--to DIR] PATH... | --empty | --status\n"
    "  or:  vok --recover-dir DIR\n");
inline constexpr const char* kUsageFooter =
    N_("Each FILE goes into the recover directory (or is deleted, as Options say) and\n"
    "VOK.INI notes where it came from; with no FILE, VOK opens its window.\n"
    "Exit status: 0 all done (a No too), 1 something left undone, 2 bad usage.\n");
// TRANSLATORS: the name of an option's value in --help, as the synopsis names it.
inline constexpr const char* kValueDirectory = N_("DIR");
inline constexpr const char* kHelpList = N_("print the original path of each recoverable file");
inline constexpr const char* kHelpNull = N_("with --list: end each path with a NUL byte instead");
inline constexpr const char* kHelpRecover = N_("put each PATH back (as --list prints it, or its name)");
inline constexpr const char* kHelpTo = N_("with --recover: give the files DIR as their new place");
inline constexpr const char* kHelpEmpty = N_("delete every recoverable file for good");
inline constexpr const char* kHelpStatus = N_("show the recover directory, its items and their size");
inline constexpr const char* kHelpRecoverDir = N_("make DIR the recover directory");
inline constexpr const char* kHelpYes = N_("answer every question Yes, without asking");
inline constexpr const char* kHelpNo = N_("answer every question No, without asking");
inline constexpr const char* kHelpForce = N_("a missing FILE is no error; answer every question Yes");
inline constexpr const char* kHelpInteractive = N_("ask before each FILE");
inline constexpr const char* kHelpVerbose = N_("say what became of each FILE");
inline constexpr const char* kHelpFolders = N_("as rm: folders always go whole");
inline constexpr const char* kHelpHelp = N_("show this help and exit");
inline constexpr const char* kHelpVersion = N_("show VOK's version and exit");
inline constexpr const char* kHelpEndOfOptions = N_("end the options: every argument after it is a FILE");

// What a mistake in the options is told; each line ends with kMsgTryHelp.
inline constexpr const char* kMsgTryHelp = N_(" Try 'vok --help'.");
inline constexpr const char* kFmtUnknownOption = N_("vok: unknown option %s.");
inline constexpr const char* kFmtUnknownOptionIn = N_("vok: unknown option %s in %s.");
inline constexpr const char* kFmtDropDashedFile =
    N_(" To drop a file whose name starts with \"-\", write ./%s or put it after --.");
inline constexpr const char* kFmtAmbiguousOption = N_("vok: option %s is ambiguous: %s.");
inline constexpr const char* kFmtTakesNoValue = N_("vok: %s takes no value.");
inline constexpr const char* kFmtNeedsDirectory = N_("vok: %s needs a directory.");
inline constexpr const char* kFmtCommandsClash = N_("vok: %s cannot go with %s.");
inline constexpr const char* kFmtGoesWith = N_("vok: %s goes with %s.");
inline constexpr const char* kFmtTakesNoNames = N_("vok: %s: %s takes no names.");
inline constexpr const char* kMsgRecoverNeedsPath = N_("vok: --recover needs the path of a recoverable file (see vok --list).");
inline constexpr const char* kWordDropping = N_("dropping files");

// vok --status, and the fill states as the bar's title and --status name them (1 first).
inline constexpr const char* kFillStateMeanings[] = {
    "empty", "1 to 4 files", "5 to 14 files", "15 files or more", "dropped files are deleted", "no recover directory",
};
inline constexpr const char* kFmtStatusDirectory = "recover directory: %s\n";
inline constexpr const char* kFmtStatusHomeTrash = "recover directory: %s (the desktop's Trash)\n";
inline constexpr const char* kFmtStatusOtherTrash = "recover directory: %s (a trash directory of the desktop's)\n";
inline constexpr const char* kFmtStatusNotOpened = "recover directory: %s (missing, or cannot be used)\n";
inline constexpr const char* kMsgStatusNoDirectory =
    "recover directory: none chosen yet (vok --recover-dir DIR chooses one)\n";
inline constexpr const char* kFmtStatusItems = "items: %d\n";
inline constexpr const char* kFmtStatusSpace = "space: %s (%llu bytes)\n";
inline constexpr const char* kFmtStatusFillState = "fill state: %d (%s)\n";

// vok --recover-dir: what stops a directory from being chosen, beside the reasons above.
inline constexpr const char* kFmtNoSuchDirectory = "vok: %s: no such directory; the recover directory stays as it was";
inline constexpr const char* kFmtDirectoryNotSaved =
    "vok: cannot write VOK.INI, so the recover directory stays as it was; %s was not chosen";

// -i: the question before each name; -v: the line after each.
inline constexpr const char* kFmtAskKeep = "Move %s into the VOK directory?";
inline constexpr const char* kFmtAskKeepFolder = "Move the folder %s, with all it holds, into the VOK directory?";
inline constexpr const char* kFmtAskDelete = "Delete %s for good?";
inline constexpr const char* kFmtAskDeleteFolder = "Delete the folder %s, with all it holds, for good?";
inline constexpr const char* kFmtVerboseKept = "kept %s as %s\n";
inline constexpr const char* kFmtVerboseDeleted = "deleted %s\n";

inline constexpr const char* kMsgCannotOpen = "Cannot open: ";
inline constexpr const char* kMsgCannotCreate = "Cannot create: ";
inline constexpr const char* kFmtProblemsWriting = "Problems writing %s\nFile not copied.";
inline constexpr const char* kFmtProblemsReading = "Problems reading %s\nFile not copied.";
inline constexpr const char* kFmtProblemsWritingFolder = "Problems writing %s\nFolder not copied.";
inline constexpr const char* kFmtProblemsReadingFolder = "Problems reading %s\nFolder not copied.";
inline constexpr const char* kFmtChangedWhileCopied = "%s changed while it was copied, so it stays where it was.";
inline constexpr const char* kFmtSourceNotRemoved =
    N_("%s cannot be removed from where it is (%s), so it stays there and nothing was moved.");
inline constexpr const char* kMsgOntoItself = "Cannot move a file onto itself: ";
inline constexpr const char* kMsgFolderOntoItself = "Cannot move a folder onto itself: ";

inline constexpr const char* kFmtReadOnly = N_("Read Only file: %s - cannot delete.");
// A run that has waited a second for one of VOK's locks.
inline constexpr const char* kFmtWaitingForLockOf =
    N_("vok: waiting for %s, which process %s holds; Ctrl-C stops this run");
inline constexpr const char* kFmtWaitingForLock = N_("vok: waiting for %s, which another run holds; Ctrl-C stops this run");

// A drop's other refusals: each is said, and the item stays where it is.
inline constexpr const char* kMsgCannotFind = N_("Cannot find: ");
inline constexpr const char* kFmtNotKept =
    N_("%s is a FIFO, a socket or a device, none of the things VOK keeps; it stays where it is.");
inline constexpr const char* kFmtLinkLoop = N_("%s is a link that leads round in a loop; it stays where it is.");
inline constexpr const char* kFmtNoWorkingDirectory =
    N_("%s is named from a working directory that no longer exists; name it by its full path.");
inline constexpr const char* kFmtNotDeleted = N_("%s could not be deleted (%s); it stays where it is.");
inline constexpr const char* kFmtReplaceRecoverable = "\"%s\" is recoverable.\n\nReplace with \"%s\"?";

inline constexpr const char* kMsgDirectoryVanished =
    "Your VOK directory has been deleted or renamed. You must select a new directory.";
inline constexpr const char* kFmtReplaceOnRecover =
    "Replace %s%s\n%u/%u/%u %02u:%02u:%02u (%ld byte%s)\n\nWith %s%s\n%u/%u/%u %02u:%02u:%02u (%ld byte%s)?";
// A drop stopped by Cancel: the names it did not reach, one a line after this.
inline constexpr const char* kMsgDropCancelled = "vok: cancelled; these stay where they were:";
inline constexpr const char* kMsgEmptyQuestion = "All recoverable files will be lost.\nContinue?";
inline constexpr const char* kMsgCannotCreateDirectory = "Cannot create directory: \"";

// Why a directory cannot be the recover directory.
inline constexpr const char* kFmtNotAFullPath = "%s is not a full path; it cannot be the recover directory.";
inline constexpr const char* kFmtIsALink = "%s is a link; choose the directory it leads to.";
inline constexpr const char* kFmtTrashIsALink =
    "%s lies in a trash directory that is a link; choose the directory it leads to.";
inline constexpr const char* kFmtTrashNoteNotWritten =
    "Cannot write the desktop Trash's note of where %s came from, so it stays where it was.";
inline constexpr const char* kFmtHoldsHome = "%s holds your home directory; it cannot be the recover directory.";
inline constexpr const char* kFmtVoksOwnDirectory = "%s is VOK's own directory; it cannot be the recover directory.";
inline constexpr const char* kFmtInVoksOwnDirectory =
    "%s lies in VOK's own directory; it cannot be the recover directory.";
inline constexpr const char* kFmtSessionRuntimeDirectory =
    "%s is the session's runtime directory, which is emptied when you log out; it cannot be the recover directory.";
inline constexpr const char* kFmtNotYours = "%s belongs to another user; it cannot be the recover directory.";
inline constexpr const char* kFmtOthersMayWrite = "Others may write in %s; it cannot be the recover directory.";
inline constexpr const char* kFmtOthersMayChangeAbove =
    "%s lies in %s, which others may change; it can be the recover directory only when every directory above it "
    "belongs to you or to root and nobody else may write in it.";

// A drop whose index entry could not be written, and a Recover or Empty that found the
// recover store other than the list showed it.
inline constexpr const char* kFmtNotRecorded = "Cannot record in VOK.INI where %s came from, so it stays where it was.";
inline constexpr const char* kFmtRecoverableChanged =
    N_("%s was not moved: it, or the recoverable item of its name, changed after VOK looked at them, so nothing "
       "was replaced.");
inline constexpr const char* kFmtChangedSinceListed =
    "%s has changed since the list was shown, and was not recovered. The list now shows what is there.";
inline constexpr const char* kFmtManyChangedSinceListed =
    N_("%lu of the selected files have changed since the list was shown, and were left as they are. The list now "
       "shows what is there.");
inline constexpr const char* kFmtPlaceInRecoverDirectory =
    N_("%s lies in the VOK directory; nothing can be given a place there.");
inline constexpr const char* kFmtNoPlaceToRecover =
    "%s has no full path to go back to, and was not recovered. Give it one with Set Dir.";
inline constexpr const char* kMsgOneFileStayed = "1 file could not be deleted; it stays recoverable.";
inline constexpr const char* kFmtFilesStayed = "%d files could not be deleted; they stay recoverable.";
inline constexpr const char* kMsgOneFolderStayed =
    "1 folder could not be deleted whole; what is left of it stays recoverable.";
inline constexpr const char* kFmtItemsStayed =
    "%d files and folders could not be deleted whole; what is left of them stays recoverable.";

// Folders: the ones a drop never takes, a Recover that finds its place taken, and a delete
// that could not take all of one.
inline constexpr const char* kFmtDotName = "%s ends in \".\" or \"..\"; name the folder itself.";
inline constexpr const char* kFmtFolderHoldsHome = "%s holds your home directory; VOK does not take it.";
inline constexpr const char* kFmtFolderHoldsRecoverDirectory = "%s holds the VOK directory; VOK cannot take it in.";
inline constexpr const char* kFmtFolderHoldsVoksOwn = "%s holds VOK's own files; VOK does not take it.";
inline constexpr const char* kFmtFolderHoldsMount = "%s holds a mounted file system; VOK does not take it.";
inline constexpr const char* kFmtFolderPlaceTaken =
    "%s already exists, so the folder was not recovered; it stays recoverable. Give it another place with Set Dir.";
inline constexpr const char* kFmtCannotHoldThere =
    "%s cannot be kept where the folder goes: that file system holds no links or special files. Nothing was moved.";
inline constexpr const char* kFmtFolderPutBack =
    N_("%s could not be removed whole from where it is, so it was put back whole there and nothing was moved.");
inline constexpr const char* kFmtFolderInTwoPlaces =
    N_("%s could be removed only in part: what is left of it stays there, and the whole folder lies at %s.");
inline constexpr const char* kFmtFolderNotDeleted = "%s could not be deleted whole; what is left of it stays where it was.";

inline constexpr const char* kProfileFile = "VOK.INI";
inline constexpr const char* kSectionVok = "VOK";
inline constexpr const char* kSectionRecover = "RECOVER";
inline constexpr const char* kPlaceholderDirectory = "@:\\";
inline constexpr const char* kHelpFile = "VOK.HLP";
inline constexpr const char* kHelpKeyOptions = "Options";
inline constexpr const char* kHelpKeyDirSetup = "DirSetup";
inline constexpr const char* kMainClass = "BorDlg_VOK";
inline constexpr const char* kModuleDescription = "Win 3 Wastebasket for Quelmo";
inline constexpr const char* kHostClassQuelmo = "Quelmo";
inline constexpr const char* kHostClassDropper = "Dropper";

// Long work under way: the progress window's caption and the terminal line's word for each
// kind of work, and how the amount done is put.
inline constexpr const char* kTitleMoving = "Moving files";
inline constexpr const char* kTitleRecovering = "Recovering";
inline constexpr const char* kTitleEmptying = "Emptying";
inline constexpr const char* kLineMoving = "moving";
inline constexpr const char* kLineRecovering = "recovering";
inline constexpr const char* kLineEmptying = "emptying";
inline constexpr const char* kFmtAmountOf = "%s of %s";
inline constexpr const char* kFmtFilesOf = "%llu of %llu files";
inline constexpr const char* kFmtFileOfOne = "%llu of 1 file";
inline constexpr const char* kByteUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
inline constexpr const char* kFmtProgressLine = "vok: %s %s  %s  %u%%";
