// VOK's own words: every message, question and caption, written once.
#pragma once

inline constexpr const char* kCaptionVok = "VOK for Quelmo";
inline constexpr const char* kCaptionFileExists = "File exists";
inline constexpr const char* kCaptionEmpty = "Empty VOK";

inline constexpr const char* kMsgMustSetDirectory =
    "You must set a recover directory before you start dropping files into VOK. Simply click on the VOK icon.";
inline constexpr const char* kMsgAlreadyRunning = "VOK already running.";
inline constexpr const char* kMsgNoDisplay = "vok: no display: the window needs a graphical session";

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
inline constexpr const char* kMsgEmptyQuestion = "All recoverable files will be lost.\nContinue?";
inline constexpr const char* kMsgCannotCreateDirectory = "Cannot create directory: \"";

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
