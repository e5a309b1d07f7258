// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's own words: every message, question and caption, written once and marked for the
// catalogue. Each is translated where it is shown (platform/translate.h), before any
// formatting; a message is one whole format. Names VOK reads or writes are in
// resources/names.h.
#pragma once

#include "resources/translatable.h"

inline constexpr const char* kCaptionVok = N_("VOK for Quelmo");
inline constexpr const char* kCaptionFileExists = N_("File exists");
inline constexpr const char* kCaptionFolderExists = N_("Folder exists");
inline constexpr const char* kCaptionEmpty = N_("Empty VOK");

inline constexpr const char* kMsgMustSetDirectory =
    N_("You must set a recover directory before you start dropping files into VOK. Simply click on the VOK icon.");
inline constexpr const char* kMsgAlreadyRunning = N_("VOK already running.");
inline constexpr const char* kMsgNoDisplay = N_("vok: no display: the window needs a graphical session");

// A message box in a terminal or on standard error: its caption, then its text.
// TRANSLATORS: a message's caption and its text, as a terminal shows them.
inline constexpr const char* kFmtCaptionAndText = N_("%s: %s");
// A message of VOK's on standard error, after the program's name.
// TRANSLATORS: the program's name before a message on standard error.
inline constexpr const char* kFmtVokSays = N_("vok: %s");
// What a question in a terminal ends with; the answers it takes follow the locale ("y" or "yes"
// in English).
// TRANSLATORS: the prompt after a Yes/No question in a terminal; the letters are the answers
// your language's locale takes for yes and no (its yesexpr and noexpr), the default No in capitals.
inline constexpr const char* kMsgYesNoPrompt = N_(" [y/N] ");

// The terminal commands' own words.
inline constexpr const char* kMsgNoRecoverDirectory =
    N_("vok: no recover directory has been chosen yet; choose one with vok --recover-dir DIR, or in Options "
       "in VOK's window (vok)");
inline constexpr const char* kMsgSetDirectoryFromShell =
    N_("vok: from a shell, choose one with: vok --recover-dir DIR");
inline constexpr const char* kFmtNotRecoverable = N_("vok: %s: no such recoverable file (see vok --list)");
inline constexpr const char* kFmtNotADirectory = N_("vok: %s: not a directory; nothing was recovered");
inline constexpr const char* kFmtWriteError = N_("vok: write error: %s");

// --version: after the version line (resources/names.h), the licence.
inline constexpr const char* kLicenceLine =
    N_("License GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>: no warranty.\n");

// vok-dropper --help.
inline constexpr const char* kDropperUsage =
    N_("Usage: vok-dropper [QT-OPTION]...\n"
       "Show VOK's fill state in a small bar (and the system tray), and start vok with the\n"
       "files dropped on it; a click opens VOK's window. Only one bar runs per session.\n"
       "\n"
       "  -h, --help     show this help and exit\n"
       "      --version  show the version and exit\n"
       "\n"
       "Exit status: 0 when the bar was quit, 1 without a display or when it could not\n"
       "start, 2 when another bar is there already.\n");

// --help: the synopsis, one line for each option of the table in app/command_options.cpp, and
// what follows them.
inline constexpr const char* kUsageSynopsis =
    N_("Usage: vok [OPTION]... [FILE]...\n"
    "  or:  vok --list [-0] | --recover [--to DIR] PATH... | --status | --undo\n"
    "  or:  vok --empty [--older-than DAYS] [--larger-than SIZE] | --recover-dir DIR\n");
inline constexpr const char* kUsageFooter =
    N_("Each FILE goes into the recover directory (or is deleted, as Options say) and\n"
    "VOK.INI notes where it came from; with no FILE, VOK opens its window.\n"
    "Exit status: 0 all done (a No too), 1 something left undone, 2 bad usage.\n");
// TRANSLATORS: the name of an option's value in --help, as the synopsis names it.
inline constexpr const char* kValueDirectory = N_("DIR");
// TRANSLATORS: the names of the values of --older-than and --larger-than in --help.
inline constexpr const char* kValueDays = N_("DAYS");
inline constexpr const char* kValueSize = N_("SIZE");
inline constexpr const char* kHelpList = N_("print the original path of each recoverable file");
inline constexpr const char* kHelpNull = N_("with --list: end each path with a NUL byte instead");
inline constexpr const char* kHelpRecover = N_("put each PATH back (as --list prints it, or its name)");
inline constexpr const char* kHelpTo = N_("with --recover: give the files DIR as their new place");
inline constexpr const char* kHelpEmpty = N_("delete every recoverable file for good");
inline constexpr const char* kHelpOlderThan = N_("with --empty: only items dropped over DAYS days ago");
inline constexpr const char* kHelpLargerThan = N_("with --empty: only items over SIZE (K, M, G, T)");
inline constexpr const char* kHelpUndo = N_("put back what the last drop moved");
inline constexpr const char* kHelpStatus = N_("show the recover directory, its items and their size");
inline constexpr const char* kHelpRecoverDir = N_("make DIR the recover directory");
inline constexpr const char* kHelpYesNo = N_("answer every question Yes (or No), without asking");
inline constexpr const char* kHelpForce = N_("a missing FILE is no error; answer every question Yes");
inline constexpr const char* kHelpInteractive = N_("ask before each FILE");
inline constexpr const char* kHelpVerbose = N_("say what became of each FILE");
inline constexpr const char* kHelpFolders = N_("as rm: folders always go whole");
inline constexpr const char* kHelpHelpVersion = N_("show this help (or VOK's version) and exit");
inline constexpr const char* kHelpEndOfOptions = N_("end the options: every argument after it is a FILE");

// What a mistake in the options is told: the mistake, in one of the formats below, put into a
// line that points at --help.
// TRANSLATORS: %s is one of the mistakes below ("vok: unknown option --zzz.").
inline constexpr const char* kFmtUsageError = N_("%s Try 'vok --help'.");
// TRANSLATORS: the first %s is the mistake ("vok: unknown option -x."), the second the name
// that looked like an option.
inline constexpr const char* kFmtUsageErrorDashedFile =
    N_("%s To drop a file whose name starts with \"-\", write ./%s or put it after --. Try 'vok --help'.");
inline constexpr const char* kFmtUnknownOption = N_("vok: unknown option %s.");
inline constexpr const char* kFmtUnknownOptionIn = N_("vok: unknown option %s in %s.");
inline constexpr const char* kFmtAmbiguousOption = N_("vok: option %s is ambiguous: %s.");
inline constexpr const char* kFmtTakesNoValue = N_("vok: %s takes no value.");
inline constexpr const char* kFmtNeedsDirectory = N_("vok: %s needs a directory.");
inline constexpr const char* kFmtNeedsValue = N_("vok: %s needs %s.");
inline constexpr const char* kFmtNotDays = N_("vok: %s: not a number of days.");
inline constexpr const char* kFmtNotSize =
    N_("vok: %s: not a size (a number of bytes, or one followed by K, M, G or T).");
inline constexpr const char* kFmtCommandsClash = N_("vok: %s cannot go with %s.");
inline constexpr const char* kFmtGoesWith = N_("vok: %s goes with %s.");
inline constexpr const char* kFmtTakesNoNames = N_("vok: %s: %s takes no names.");
inline constexpr const char* kMsgRecoverNeedsPath = N_("vok: --recover needs the path of a recoverable file (see vok --list).");
// TRANSLATORS: what -i and -v go with, in "vok: -i goes with dropping files."
inline constexpr const char* kWordDropping = N_("dropping files");

// vok --status, and the fill states as the bar's title and --status name them (1 first).
inline constexpr const char* kFillStateMeanings[] = {
    N_("empty"),           N_("1 to 4 files"),
    N_("5 to 14 files"),   N_("15 files or more"),
    N_("dropped files are deleted"), N_("no recover directory"),
};
inline constexpr const char* kFmtStatusDirectory = N_("recover directory: %s\n");
inline constexpr const char* kFmtStatusHomeTrash = N_("recover directory: %s (the desktop's Trash)\n");
inline constexpr const char* kFmtStatusOtherTrash = N_("recover directory: %s (a trash directory of the desktop's)\n");
inline constexpr const char* kFmtStatusNotOpened = N_("recover directory: %s (missing, or cannot be used)\n");
inline constexpr const char* kMsgStatusNoDirectory =
    N_("recover directory: none chosen yet (vok --recover-dir DIR chooses one)\n");
inline constexpr const char* kFmtStatusItems = N_("items: %d\n");
// TRANSLATORS: the size in binary units ("1.5 MiB"), then in bytes.
inline constexpr const char* kFmtStatusSpace = N_("space: %s (%llu bytes)\n");
inline constexpr const char* kFmtStatusFillState = N_("fill state: %d (%s)\n");

// vok --recover-dir: what stops a directory from being chosen, beside the reasons above.
inline constexpr const char* kFmtNoSuchDirectory = N_("vok: %s: no such directory; the recover directory stays as it was");
inline constexpr const char* kFmtDirectoryNotSaved =
    N_("vok: cannot write VOK.INI, so the recover directory stays as it was; %s was not chosen");

// -i: the question before each name; -v: the line after each.
inline constexpr const char* kFmtAskKeep = N_("Move %s into the VOK directory?");
inline constexpr const char* kFmtAskKeepFolder = N_("Move the folder %s, with all it holds, into the VOK directory?");
inline constexpr const char* kFmtAskDelete = N_("Delete %s for good?");
inline constexpr const char* kFmtAskDeleteFolder = N_("Delete the folder %s, with all it holds, for good?");
inline constexpr const char* kFmtVerboseKept = N_("kept %s as %s\n");
inline constexpr const char* kFmtVerboseDeleted = N_("deleted %s\n");

inline constexpr const char* kFmtCannotOpen = N_("Cannot open: %s");
inline constexpr const char* kFmtCannotCreate = N_("Cannot create: %s");
inline constexpr const char* kFmtProblemsWriting = N_("Problems writing %s\nFile not copied.");
inline constexpr const char* kFmtProblemsReading = N_("Problems reading %s\nFile not copied.");
inline constexpr const char* kFmtProblemsWritingFolder = N_("Problems writing %s\nFolder not copied.");
inline constexpr const char* kFmtProblemsReadingFolder = N_("Problems reading %s\nFolder not copied.");
inline constexpr const char* kFmtChangedWhileCopied = N_("%s changed while it was copied, so it stays where it was.");
inline constexpr const char* kFmtSourceNotRemoved =
    N_("%s cannot be removed from where it is (%s), so it stays there and nothing was moved.");
inline constexpr const char* kFmtOntoItself = N_("Cannot move a file onto itself: %s");
inline constexpr const char* kFmtFolderOntoItself = N_("Cannot move a folder onto itself: %s");

inline constexpr const char* kFmtReadOnly = N_("Read Only file: %s - cannot delete.");
// A run that has waited a second for one of VOK's locks.
inline constexpr const char* kFmtWaitingForLockOf =
    N_("vok: waiting for %s, which process %s holds; Ctrl-C stops this run");
inline constexpr const char* kFmtWaitingForLock = N_("vok: waiting for %s, which another run holds; Ctrl-C stops this run");

// A drop's other refusals: each is said, and the item stays where it is.
inline constexpr const char* kFmtCannotFind = N_("Cannot find: %s");
inline constexpr const char* kFmtNotKept =
    N_("%s is a FIFO, a socket or a device, none of the things VOK keeps; it stays where it is.");
inline constexpr const char* kFmtLinkLoop = N_("%s is a link that leads round in a loop; it stays where it is.");
inline constexpr const char* kFmtNoWorkingDirectory =
    N_("%s is named from a working directory that no longer exists; name it by its full path.");
inline constexpr const char* kFmtNotDeleted = N_("%s could not be deleted (%s); it stays where it is.");
inline constexpr const char* kFmtReplaceRecoverable = N_("\"%s\" is recoverable.\n\nReplace with \"%s\"?");

inline constexpr const char* kMsgDirectoryVanished =
    N_("Your VOK directory has been deleted or renamed. You must select a new directory.");
// The Recover question: each file's name, its last write (a date and time in the user's
// locale, platform/locale_formats.h) and its length (kFmtByteCount).
// TRANSLATORS: the name, the date and time of its last change and its length, first of the file
// that lies at the original place, then of the recoverable one.
inline constexpr const char* kFmtReplaceOnRecover = N_("Replace %s\n%s (%s)\n\nWith %s\n%s (%s)?");
inline constexpr PluralText kFmtByteCount = {NP_("%ld byte", "%ld bytes")};
// A drop stopped by Cancel: the names it did not reach, one a line after this.
inline constexpr const char* kMsgDropCancelled = N_("vok: cancelled; these stay where they were:");
inline constexpr const char* kMsgEmptyQuestion = N_("All recoverable files will be lost.\nContinue?");
inline constexpr const char* kFmtCannotCreateDirectory = N_("Cannot create directory: \"%s\"");

// Why a directory cannot be the recover directory.
inline constexpr const char* kFmtNotAFullPath = N_("%s is not a full path; it cannot be the recover directory.");
inline constexpr const char* kFmtIsALink = N_("%s is a link; choose the directory it leads to.");
inline constexpr const char* kFmtTrashIsALink =
    N_("%s lies in a trash directory that is a link; choose the directory it leads to.");
inline constexpr const char* kFmtTrashNoteNotWritten =
    N_("Cannot write the desktop Trash's note of where %s came from, so it stays where it was.");
// A trash directory that cannot be used: the folder, the step that failed and why.
inline constexpr const char* kFmtTrashNotUsable =
    N_("%s lies in a trash directory that cannot be used: %s %s.");
inline constexpr const char* kWordTrashMissing = N_("is missing");
inline constexpr const char* kWordTrashLink = N_("is a link");
inline constexpr const char* kWordTrashNotDirectory = N_("is no directory");
inline constexpr const char* kWordTrashNotYours = N_("belongs to another user");
inline constexpr const char* kWordTrashOpenToOthers = N_("may be written by others");
inline constexpr const char* kWordTrashNotSticky = N_("is shared without the sticky bit");
inline constexpr const char* kWordTrashCannotOpen = N_("cannot be opened");
inline constexpr const char* kFmtHoldsHome = N_("%s holds your home directory; it cannot be the recover directory.");
inline constexpr const char* kFmtVoksOwnDirectory = N_("%s is VOK's own directory; it cannot be the recover directory.");
inline constexpr const char* kFmtInVoksOwnDirectory =
    N_("%s lies in VOK's own directory; it cannot be the recover directory.");
inline constexpr const char* kFmtSessionRuntimeDirectory =
    N_("%s is the session's runtime directory, which is emptied when you log out; it cannot be the recover "
       "directory.");
inline constexpr const char* kFmtNotYours = N_("%s belongs to another user; it cannot be the recover directory.");
inline constexpr const char* kFmtOthersMayWrite = N_("Others may write in %s; it cannot be the recover directory.");
// TRANSLATORS: both %s are the directory chosen.
inline constexpr const char* kFmtOthersMayLook =
    N_("Others may look into %s; it can be the recover directory only when it is closed to everyone but you, so "
       "that what you drop stays private. Close it with: chmod 700 %s");
// TRANSLATORS: the first %s is the directory chosen, the second the directory above it.
inline constexpr const char* kFmtOthersMayChangeAbove =
    N_("%s lies in %s, which others may change; it can be the recover directory only when every directory above "
       "it belongs to you or to root and nobody else may write in it.");

// Why VOK does not run on a configuration that is not the user's own.
inline constexpr const char* kFmtSettingsNotYours =
    N_("%s belongs to another user; VOK runs only on settings of your own. (Is XDG_CONFIG_HOME another user's?)");
inline constexpr const char* kFmtSettingsOthersMayWrite =
    N_("Others may write to %s; VOK runs only on settings nobody else can change.");
inline constexpr const char* kFmtSettingsBelowOthers =
    N_("%s lies in %s, which others may change; VOK runs only on settings nobody else can change. "
       "(Is XDG_CONFIG_HOME another user's?)");
inline constexpr const char* kFmtLockNotAPlainFile =
    N_("%s is a link or no plain file; VOK locks its settings only through a plain file of its own.");

// A drop whose index entry could not be written, and a Recover or Empty that found the
// recover store other than the list showed it.
inline constexpr const char* kFmtNotRecorded =
    N_("Cannot record in VOK.INI where %s came from, so it stays where it was.");
inline constexpr const char* kFmtNotRecordedKept =
    N_("Cannot record in VOK.INI where %s came from, and cannot put it back: it lies in the VOK directory as %s.");
inline constexpr const char* kFmtChangedSinceListed =
    N_("%s has changed since the list was shown, and was not recovered. The list now shows what is there.");
inline constexpr const char* kFmtRecoverableChanged =
    N_("%s was not moved: it, or the recoverable item of its name, changed after VOK looked at them, so nothing "
       "was replaced.");
inline constexpr PluralText kFmtManyChangedSinceListed = {
    NP_("%ld of the selected files has changed since the list was shown, and was left as it is. The list now "
        "shows what is there.",
        "%ld of the selected files have changed since the list was shown, and were left as they are. The list now "
        "shows what is there.")};
inline constexpr const char* kFmtPlaceInRecoverDirectory =
    N_("%s lies in the VOK directory; nothing can be given a place there.");
inline constexpr const char* kFmtNoPlaceToRecover =
    N_("%s has no full path to go back to, and was not recovered. Give it one with Set Dir.");
inline constexpr const char* kFmtChangedSinceAsked =
    N_("%s has changed since the question about it, so it stays where it is.");
inline constexpr const char* kFmtPlaceOfAnotherUser =
    N_("%s was not recovered: the directory it goes back to belongs to another user now. Give it another place "
       "with Set Dir.");
// What Empty could not delete: how many files, or files and folders among which a folder.
inline constexpr PluralText kFmtFilesStayed = {
    NP_("%ld file could not be deleted; it stays recoverable.",
        "%ld files could not be deleted; they stay recoverable.")};
inline constexpr PluralText kFmtItemsStayed = {
    NP_("%ld folder could not be deleted whole; what is left of it stays recoverable.",
        "%ld files and folders could not be deleted whole; what is left of them stays recoverable.")};

// Folders: the ones a drop never takes, a Recover that finds its place taken, and a delete
// that could not take all of one.
inline constexpr const char* kFmtDotName = N_("%s ends in \".\" or \"..\"; name the folder itself.");
inline constexpr const char* kFmtFolderHoldsHome = N_("%s holds your home directory; VOK does not take it.");
inline constexpr const char* kFmtFolderHoldsRecoverDirectory = N_("%s holds the VOK directory; VOK cannot take it in.");
inline constexpr const char* kFmtFolderHoldsVoksOwn = N_("%s holds VOK's own files; VOK does not take it.");
inline constexpr const char* kFmtFolderHoldsMount = N_("%s holds a mounted file system; VOK does not take it.");
inline constexpr const char* kFmtFolderPlaceTaken =
    N_("%s already exists, so the folder was not recovered; it stays recoverable. Give it another place with Set "
       "Dir.");
inline constexpr const char* kFmtCannotHoldThere =
    N_("%s cannot be kept where the folder goes: that file system holds no links or special files. Nothing was "
       "moved.");
inline constexpr const char* kFmtFolderPutBack =
    N_("%s could not be removed whole from where it is, so it was put back whole there and nothing was moved.");
inline constexpr const char* kFmtFolderInTwoPlaces =
    N_("%s could be removed only in part: what is left of it stays there, and the whole folder lies at %s.");
inline constexpr const char* kFmtFolderNotDeleted =
    N_("%s could not be deleted whole; what is left of it stays where it was.");

// Long work under way: the progress window's caption and the terminal line's word for each
// kind of work, and how the amount done is put.
inline constexpr const char* kTitleMoving = N_("Moving files");
inline constexpr const char* kTitleRecovering = N_("Recovering");
inline constexpr const char* kTitleEmptying = N_("Emptying");
inline constexpr TextInContext kLineMoving = {NC_("progress line", "moving")};
inline constexpr TextInContext kLineRecovering = {NC_("progress line", "recovering")};
inline constexpr TextInContext kLineEmptying = {NC_("progress line", "emptying")};
// TRANSLATORS: an amount of bytes done and the whole ("120 MiB of 4.0 GiB").
inline constexpr const char* kFmtAmountOf = N_("%s of %s");
// TRANSLATORS: files done and the whole; the form follows the whole ("3 of 10 files").
inline constexpr PluralText kFmtFilesOf = {NP_("%llu of %llu file", "%llu of %llu files")};
inline constexpr TextInContext kByteUnits[] = {
    {NC_("byte unit", "B")},   {NC_("byte unit", "KiB")}, {NC_("byte unit", "MiB")}, {NC_("byte unit", "GiB")},
    {NC_("byte unit", "TiB")}, {NC_("byte unit", "PiB")}, {NC_("byte unit", "EiB")},
};
// TRANSLATORS: the share done of the progress window's gauge.
inline constexpr const char* kFmtPercent = N_("%d%%");
// TRANSLATORS: the terminal's progress line: the kind of work ("moving"), the name under way,
// the amount done and the share done in per cent; mind the terminal's width.
inline constexpr const char* kFmtProgressLine = N_("vok: %s %s  %s  %u%%");

// The launcher bar's words.
// TRANSLATORS: the bar's title and tooltip: the fill state's number and what it means.
inline constexpr const char* kFmtBarTitle = N_("VOK - %d (%s)");
inline constexpr const char* kMsgBarOpen = N_("&Open VOK");
inline constexpr const char* kMsgBarEmpty = N_("&Empty VOK");
inline constexpr const char* kMsgBarQuit = N_("&Quit");
inline constexpr const char* kMsgOnlyFiles = N_("Only files can be dropped on VOK.");
// TRANSLATORS: the names that could not be dropped follow, one a line.
inline constexpr const char* kFmtOnlyLocalFiles = N_("Only local files can be dropped on VOK. Not taken:\n%s");
inline constexpr const char* kMsgBarNoDisplay = N_("no display: the bar needs a graphical session");
inline constexpr const char* kMsgVokNotFound = N_("vok was not found beside vok-dropper or on PATH.");
// TRANSLATORS: the program, then why it could not be started.
inline constexpr const char* kFmtCannotStart = N_("Cannot start %s: %s");
inline constexpr const char* kFmtCannotCreateFolderOf = N_("cannot create the folder of %s");
inline constexpr const char* kFmtNotAWindowClass = N_("not a window class: %s");
inline constexpr const char* kMsgNoRuntimeDirectory = N_("no usable runtime directory");
inline constexpr const char* kFmtNotPrivate = N_("%s is not a directory private to this user; not using it");
inline constexpr const char* kFmtBarThere = N_("a bar is already there (%s)");
inline constexpr const char* kFmtSocketPathTooLong = N_("the socket path is too long: %s");
inline constexpr const char* kFmtInTheWay = N_("%s is in the way and is not a socket");
// Each with the path and why the system refused ("Permission denied").
inline constexpr const char* kFmtCannotCreateWhy = N_("cannot create %s: %s");
inline constexpr const char* kFmtCannotUseWhy = N_("cannot use %s: %s");
inline constexpr const char* kFmtCannotOpenWhy = N_("cannot open %s: %s");
inline constexpr const char* kFmtCannotLockWhy = N_("cannot lock %s: %s");
inline constexpr const char* kFmtCannotWriteWhy = N_("cannot write %s: %s");
inline constexpr const char* kFmtCannotMakeSocket = N_("cannot make a socket: %s");
inline constexpr const char* kFmtCannotTellInUse = N_("cannot tell whether %s is in use: %s");
inline constexpr const char* kFmtCannotRemoveStale = N_("cannot remove the stale %s: %s");
inline constexpr const char* kFmtCannotBind = N_("cannot bind %s: %s");

// The run's own places and its window module, when they fail it.
inline constexpr const char* kFmtRuntimeUnusable = N_("cannot use the runtime directory %s: %s");
inline constexpr const char* kFmtRuntimeNotPrivate =
    N_("the runtime directory %s is not a directory private to this user; not using it");
inline constexpr const char* kFmtRuntimeNotMade = N_("cannot create the runtime directory %s: %s");
inline constexpr const char* kFmtLockNotOpened = N_("vok: cannot open the lock %s: %s");
inline constexpr const char* kFmtModuleNotLoaded = N_("vok: cannot load the window module %s: %s");
inline constexpr const char* kMsgUnknownError = N_("unknown error");
inline constexpr const char* kFmtModuleDoesNotFit = N_("vok: the window module %s does not fit this vok (version %d)");
// TRANSLATORS: the module's file name, then the paths looked at (or the text below).
inline constexpr const char* kFmtModuleNotFound = N_("vok: cannot find the window module %s (looked for %s)");
inline constexpr const char* kMsgNowhereToLook = N_("nothing: the executable's directory is unknown");

// The desktop's Trash: how its items show in the list, and what its drop, Recover, Set Dir
// and Empty say.
inline constexpr const char* kFmtTrashOrphan = N_("%s (origin unknown)");
inline constexpr const char* kFmtTrashOrphanKeptAs = N_("%s (origin unknown, kept as %s)");
inline constexpr const char* kFmtTrashDeletedAt = N_("%s (deleted %s)");
inline constexpr const char* kFmtTrashDeletedKeptAs = N_("%s (deleted %s, kept as %s)");
inline constexpr const char* kWordUnknownDate = N_("at an unknown time");
inline constexpr const char* kFmtNoTrashFor = N_("No trash can take %s, so it stays where it was.");
inline constexpr const char* kFmtTrashOwnFile = N_("%s is one of the trash's own files; VOK does not take it.");
inline constexpr const char* kFmtTrashPlaceTaken =
    N_("%s already exists, so the item was not recovered; it stays in the Trash. Give it another place with Set Dir.");
inline constexpr const char* kFmtOlderItemsStay =
    N_("vok: %s: taking the item deleted last (%s); %d older item of that path stays in the Trash.");
inline constexpr const char* kFmtOlderItemsStayPlural =
    N_("vok: %s: taking the item deleted last (%s); %d older items of that path stay in the Trash.");
inline constexpr const char* kFmtTrashPlaceNotWritten = N_("Cannot give %s its new place in the Trash.");
inline constexpr const char* kFmtStatusTrash = N_("trash: %s\n");
inline constexpr const char* kFmtStatusTrashNotUsed = N_("not used as a trash: %s %s\n");
inline constexpr const char* kFmtWindowTrashLabel = N_("%s (the desktop's Trash)");

// The limits (KeepDays, KeepMegabytes of [VOK]), Undo of the last drop, and what the window and
// --status show of both.
// A drop run whose limits would delete something asks first, in the words of Empty's question.
inline constexpr PluralText kFmtLimitsQuestion = {
    NP_("%lu recoverable item (%s) is past VOK's limits and will be lost.\nContinue?",
        "%lu recoverable items (%s) are past VOK's limits and will be lost.\nContinue?")};
// vok --empty --older-than DAYS, --larger-than SIZE.
inline constexpr PluralText kFmtEmptySomeQuestion = {
    NP_("%lu recoverable item (%s) will be lost.\nContinue?", "%lu recoverable items (%s) will be lost.\nContinue?")};
inline constexpr const char* kMsgNothingToUndo = N_("There is no drop to undo.");
inline constexpr const char* kMsgNeverUndoesDeletion =
    N_("The last drop deleted its files for good, as the Delete option asks: VOK never undoes a deletion.");
inline constexpr const char* kFmtUndoOtherDirectory =
    N_("The last drop went into %s, which is no longer the VOK directory; nothing was put back.");
inline constexpr const char* kFmtNotUndone =
    N_("%s has changed, or was recovered or deleted, since it was dropped, so it was not put back.");
inline constexpr PluralText kFmtNotUndoneMany = {
    NP_("%lu item of the last drop has changed, or was recovered or deleted, since it was dropped, so it was not "
        "put back:",
        "%lu items of the last drop have changed, or were recovered or deleted, since they were dropped, so they "
        "were not put back:")};
// --status.
inline constexpr const char* kMsgStatusNoLimits = N_("limits: none\n");
inline constexpr const char* kFmtStatusKeepDays = N_("limit: items dropped more than %lld days ago are deleted\n");
inline constexpr const char* kFmtStatusKeepSpace = N_("limit: %s (%llu bytes), past which the oldest items are deleted\n");
inline constexpr PluralText kFmtStatusWouldDelete = {
    NP_("the limits would delete now: %d item, %s (%llu bytes)\n",
        "the limits would delete now: %d items, %s (%llu bytes)\n")};
inline constexpr const char* kMsgStatusWouldDeleteNothing = N_("the limits would delete nothing now\n");
// The window: an item's tooltip below its path, and the title while limits are set.
inline constexpr const char* kFmtItemDropped = N_("dropped %s, %s");
inline constexpr const char* kFmtTitleWithSpace = N_("%s - %s kept");
// The bar's and the tray's menu, while the last drop can be undone.
inline constexpr const char* kMenuUndoLastDrop = N_("&Undo last drop");
