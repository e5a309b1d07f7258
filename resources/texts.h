// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's own words: every message, question and caption, written once.
#pragma once

inline constexpr const char* kCaptionVok = "VOK for Quelmo";
inline constexpr const char* kCaptionFileExists = "File exists";
inline constexpr const char* kCaptionEmpty = "Empty VOK";

inline constexpr const char* kMsgMustSetDirectory =
    "You must set a recover directory before you start dropping files into VOK. Simply click on the VOK icon.";
inline constexpr const char* kMsgAlreadyRunning = "VOK already running.";
inline constexpr const char* kMsgNoDisplay = "vok: no display: the window needs a graphical session";
inline constexpr const char* kVersionLine = "vok 1.51\n";

// The terminal commands' own words.
inline constexpr const char* kMsgNoRecoverDirectory =
    "vok: no recover directory has been chosen yet; open VOK's window (vok) and choose one in Options";
inline constexpr const char* kFmtNotRecoverable = "vok: %s: no such recoverable file (see vok --list)";
inline constexpr const char* kFmtNotADirectory = "vok: %s: not a directory; nothing was recovered";

inline constexpr const char* kMsgCannotOpen = "Cannot open: ";
inline constexpr const char* kMsgCannotCreate = "Cannot create: ";
inline constexpr const char* kFmtProblemsWriting = "Problems writing %s\nFile not copied.";
inline constexpr const char* kFmtProblemsReading = "Problems reading %s\nFile not copied.";
inline constexpr const char* kMsgOntoItself = "Cannot move a file onto itself: ";

inline constexpr const char* kFmtReadOnly = "Read Only file: %s - cannot delete.";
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
inline constexpr const char* kFmtNotYours = "%s belongs to another user; it cannot be the recover directory.";
inline constexpr const char* kFmtOthersMayWrite = "Others may write in %s; it cannot be the recover directory.";

// A drop whose index entry could not be written, and a Recover or Empty that found the
// recover store other than the list showed it.
inline constexpr const char* kFmtNotRecorded = "Cannot record in VOK.INI where %s came from, so it stays where it was.";
inline constexpr const char* kFmtNotRecordedKept =
    "Cannot record in VOK.INI where %s came from, and cannot put it back: it lies in the VOK directory as %s.";
inline constexpr const char* kFmtChangedSinceListed =
    "%s has changed since the list was shown, and was not recovered. The list now shows what is there.";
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
