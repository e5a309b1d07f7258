// SPDX-License-Identifier: GPL-3.0-or-later
// The names VOK reads, writes and is known by: its profile, sections and keys, placeholders,
// help keys, window classes and its version. They are the same in every language, so none of
// them is marked for the catalogue.
#pragma once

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

// --version's first line: the version comes from the build (CMake's project version).
#ifndef VOK_VERSION
#error "VOK_VERSION is given by the build (CMakeLists.txt)"
#endif
inline constexpr const char* kVersion = VOK_VERSION;
inline constexpr const char* kVersionLine = "vok " VOK_VERSION "\n";
inline constexpr const char* kDropperVersionLine = "vok-dropper " VOK_VERSION "\n";
