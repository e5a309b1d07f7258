// SPDX-License-Identifier: GPL-3.0-or-later
// VOK's twelve dialog templates as flat tables: each dialog in its normal and its "_S" (large
// screen) form.
#include "gui/dialog_template.h"

#include "platform/win_types.h"
#include "resources/ids.h"
#include "resources/names.h"
#include "resources/texts.h"

namespace {

// Describes VOK's dialogs as constant data and looks a dialog up by its resource name. Style sets
// and texts come first, the control rows are built from them, and kTemplates ties each control
// table to a name, number, window class, caption, style, rectangle and font. FindDialogTemplate
// walks the same span that AllDialogTemplates hands out, so a dialog can be found once it has a
// row in kTemplates. Nothing here changes at run time, and no set-up call is needed. Several
// controls of one dialog can share kNoId, so that id cannot pick out a single control.
constexpr int kNoId = -1;

// Style sets shared by many controls. Every control is a visible child of its dialog.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// At most one row of a control table uses this set, since Enter can press only one default button.
// Keep to that when adding buttons.
constexpr std::uint32_t kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
// Without SS_NOPREFIX an '&' is not shown but underlines the letter after it, so this set suits
// fixed labels: "D&irectory:" shows with its i underlined.
constexpr std::uint32_t kLeftText = kChild | SS_LEFT;
// A text the program sets (a path, a file's name): an '&' in it is part of the name.
constexpr std::uint32_t kNameText = kChild | SS_LEFT | SS_NOPREFIX;
constexpr std::uint32_t kCentredText = kChild | SS_CENTER;
constexpr std::uint32_t kRightText = kChild | SS_RIGHT;
constexpr std::uint32_t kIcon = kChild | SS_ICON;
// The low style bits belong to the control's class: 1 on a STATIC means SS_CENTER. This set and
// kLine therefore go with BorShade rows.
constexpr std::uint32_t kFrame = kChild | 1;  // BorShade style 1: a frame round a group
constexpr std::uint32_t kLine = kChild | 4;   // BorShade style 4: a horizontal line
// WS_GROUP starts a new group, and checking an automatic radio button clears the others in its
// group. This keeps the four pairs of Options apart: without it on the On button of "Warn -
// Delete", that On and its Off would share a group with Recoverable and Delete.
constexpr std::uint32_t kRadioFirst = kChild | WS_GROUP | BS_AUTORADIOBUTTON;
// No WS_GROUP here: the second button has to stay in the group its partner opened, so its row must
// follow the kRadioFirst row with no other WS_GROUP control between them.
constexpr std::uint32_t kRadioSecond = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
// The main list: sorted, notifying, and selecting several items with Shift and Ctrl. Both lists
// are tab stops, so that the keyboard reaches them.
constexpr std::uint32_t kFileList = kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY |
                                    LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_HASSTRINGS;
// The directory browsers of Options and Set Recover Directory.
constexpr std::uint32_t kDirList = kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY;
// No ES_AUTOHSCROLL: the box takes only as much text as it shows.
constexpr std::uint32_t kNameEdit = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT;

// Window styles of the six dialogs.
constexpr std::uint32_t kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// WS_SYSMENU puts the system menu and the close box on the caption bar. Options and About use this
// set.
constexpr std::uint32_t kPopupWithMenu = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// For Set Recover Directory and the Missing-directory box, whose large form clears DS_SETFONT from
// it.
constexpr std::uint32_t kPopupNoMenu = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
// Without WS_CAPTION there is no title bar, so the two MAKEDIR rows give nullptr as their caption.
constexpr std::uint32_t kPopupBare = WS_POPUP | WS_DLGFRAME | DS_SETFONT;

// The font name, its size and DS_SETFONT go together: a row that drops one has to drop all three,
// as VOKWARN_S does with nullptr, 0 and the cleared flag. Dialog units are scaled from the font,
// so another font or size also changes the measures of the whole dialog.
constexpr const char* kFont = "Helv";
constexpr int kFontPoints = 8;

// Rows of this class put kFaceMnemonic, kNoMnemonic or an empty string in the text field, where
// other classes have their words.
constexpr const char* kBorBtn = "BorBtn";
// The first frame of each Options table spells this class "Borshade", so code that compares class
// names has to ignore case to treat the two as one.
constexpr const char* kBorShade = "BorShade";
constexpr const char* kRadio = "borradio";
constexpr const char* kStatic = "STATIC";
constexpr const char* kListBox = "LISTBOX";
constexpr const char* kEdit = "EDIT";

// Every text below is English and is translated where its control is made; the names of
// icons and the texts the program sets are not.
constexpr const char* kTitle = kCaptionVok;
constexpr TemplateText kVersionShort = WithVersion(N_("Ver %s"));
constexpr TemplateText kVersionLong = WithVersion(N_("Version %s"));
// Wraps in About: its control is 25 units high, where the one-line texts under it have 8 or 9. It
// starts at 7 and so ends at 32, just above the dividing line at 35; a longer translation has to
// fit in the same room.
constexpr const char* kAboutLine = N_("VOK - a wastebasket utility to be used with Quelmo.");
// TRANSLATORS: the release month and the licence.
constexpr const char* kReleaseLine = N_("Dec 2026, GPL-3.0+");
// The help index says where to report them.
constexpr const char* kReportLine = N_("Problems? See Help.");
constexpr const char* kWarnText =
    N_("Before VOK for Quelmo can proceed, you must now set up a recovery directory.");
constexpr const char* kSetDirHint = N_("Select new recover directory for the file(s) shown above.");
constexpr const char* kOptionsCaption = N_("VOK for Quelmo Settings");
constexpr const char* kSetDirCaption = N_("Set Recover Directory");
constexpr const char* kAboutCaption = N_("About VOK");
constexpr const char* kWarnCaption = N_("Missing VOK directory");
// The labels of the lists and of the name box, with the letter that takes the keyboard there.
constexpr const char* kFilesLabel = N_("Recoverable &files:");
// This label and kNamesLabel underline no letter: their rows point to static text, which takes no
// keyboard focus.
constexpr const char* kDirectoryLabel = N_("Directory:");
// The i is underlined because "Warn - &Delete" in the same dialog already has the D; with one
// letter on both, Alt+D would be ambiguous.
constexpr const char* kOptionsDirectoryLabel = N_("D&irectory:");
// Shared by two dialogs with different targets: the N leads to the edit box in MAKEDIR and to the
// directory list in VOKSETDIR.
constexpr const char* kNewDirectoryLabel = N_("&New directory:");
constexpr const char* kNamesLabel = N_("File(s):");
// Options: the frames round the switches, and the switches.
constexpr const char* kDropFrame = N_("Delete &Options");
constexpr const char* kWarnDeleteFrame = N_("Warn - &Delete");
constexpr const char* kWarnRecoverFrame = N_("Warn - &Recover");
constexpr const char* kWarnEmptyFrame = N_("Warn - &Empty");
// The context string is part of the key under which a translation is found, so changing it loses
// the existing translations. It lets a short word such as "Delete" be translated here apart from
// its other uses.
constexpr TemplateText kRecoverable{NC_("what a drop does", "Recoverable")};
constexpr TemplateText kDelete{NC_("what a drop does", "Delete")};
// One entry for On and one for Off serve all three warning pairs, so a translation has to suit
// deleting, recovering and emptying alike.
constexpr TemplateText kOn{NC_("warning switch", "On")};
constexpr TemplateText kOff{NC_("warning switch", "Off")};

// Each dialog in its two forms, control by control in template order (which is the tab order),
// as a resource script gives them. Positions and sizes are dialog units.

constexpr ControlTemplate kVokMain[] = {
    {IDC_OPTIONS, kBorBtn, kFaceMnemonic, kButton, 162, 45, 46, 24},
    {IDC_MAIN_HELP, kBorBtn, kFaceMnemonic, kButton, 162, 69, 46, 24},
    {IDC_EMPTY, kBorBtn, kFaceMnemonic, kButton, 162, 93, 46, 24},
    {IDC_SET_DIR, kBorBtn, kFaceMnemonic, kButton, 162, 117, 46, 24},
    {IDC_RECOVER, kBorBtn, kFaceMnemonic, kButton, 162, 141, 46, 24},
    {IDC_LIST, kListBox, "Files", kFileList, 7, 46, 151, 150},
    {kNoId, kStatic, kTitle, kRightText, 134, 8, 72, 10},
    {IDC_DIRECTORY_LABEL, kStatic, "", kNameText, 7, 16, 100, 12},
    {kNoId, kStatic, kFilesLabel, kCentredText, 6, 34, 100, 9, IDC_LIST},
    {kNoId, kStatic, kDirectoryLabel, kLeftText, 7, 7, 100, 8, IDC_DIRECTORY_LABEL},
    {kNoId, kStatic, "VOK1", kIcon, 115, 8, 18, 20},
    {kNoId, kStatic, kVersionShort, kRightText, 134, 17, 72, 10},
    {IDC_DIRECTORY_FRAME, kBorShade, "", kFrame, 6, 5, 104, 26},
    {IDC_TITLE_PANEL, kBorShade, "", kFrame, 113, 5, 95, 26},
    {IDC_EXIT, kBorBtn, kNoMnemonic, kDefButton, 162, 165, 46, 24},
};

// Exit comes first in the tab order here, and has a mnemonic.
constexpr ControlTemplate kVokMain_S[] = {
    {IDC_EXIT, kBorBtn, kFaceMnemonic, kDefButton, 160, 146, 46, 20},
    {IDC_OPTIONS, kBorBtn, kFaceMnemonic, kButton, 160, 45, 46, 20},
    {IDC_MAIN_HELP, kBorBtn, kFaceMnemonic, kButton, 160, 65, 46, 20},
    {IDC_EMPTY, kBorBtn, kFaceMnemonic, kButton, 160, 85, 46, 20},
    {IDC_SET_DIR, kBorBtn, kFaceMnemonic, kButton, 160, 105, 46, 20},
    {IDC_RECOVER, kBorBtn, kFaceMnemonic, kButton, 160, 125, 46, 20},
    {IDC_LIST, kListBox, "Files", kFileList, 7, 46, 151, 121},
    {kNoId, kStatic, kTitle, kRightText, 132, 8, 72, 10},
    {IDC_DIRECTORY_LABEL, kStatic, "", kNameText, 7, 16, 100, 12},
    {kNoId, kStatic, kFilesLabel, kCentredText, 6, 34, 100, 9, IDC_LIST},
    {kNoId, kStatic, kDirectoryLabel, kLeftText, 7, 7, 100, 8, IDC_DIRECTORY_LABEL},
    {kNoId, kStatic, "VOK1", kIcon, 115, 10, 16, 16},
    {kNoId, kStatic, kVersionShort, kRightText, 132, 17, 72, 10},
    {IDC_DIRECTORY_FRAME, kBorShade, "", kFrame, 6, 5, 104, 26},
    {IDC_TITLE_PANEL, kBorShade, "", kFrame, 113, 5, 93, 26},
};

// Each switch group is a frame followed by its two radio buttons, and the next group lies 34 units
// lower: the frames start at 4, 38, 72 and 106. Within a frame 32 high the buttons start 9 and 19
// units down, so the second, 12 high, ends at 31, just inside. The last frame ends at 138 of the
// dialog's 142 units, which leaves no room for a fifth group.
constexpr ControlTemplate kOptions[] = {
    {kNoId, "Borshade", kDropFrame, kFrame, 83, 4, 84, 32},
    {IDC_RECOVERABLE, kRadio, kRecoverable, kRadioFirst, 87, 13, 74, 12},
    {IDC_DELETE, kRadio, kDelete, kRadioSecond, 87, 23, 74, 12},
    {kNoId, kBorShade, kWarnDeleteFrame, kFrame, 83, 38, 84, 32},
    {IDC_WARN_DELETE_ON, kRadio, kOn, kRadioFirst, 87, 47, 74, 12},
    {IDC_WARN_DELETE_OFF, kRadio, kOff, kRadioSecond, 87, 57, 74, 12},
    {kNoId, kBorShade, kWarnRecoverFrame, kFrame, 83, 72, 84, 32},
    {IDC_WARN_RECOVER_ON, kRadio, kOn, kRadioFirst, 87, 81, 74, 12},
    {IDC_WARN_RECOVER_OFF, kRadio, kOff, kRadioSecond, 87, 91, 74, 12},
    {kNoId, kBorShade, kWarnEmptyFrame, kFrame, 83, 106, 84, 32},
    {IDC_WARN_EMPTY_ON, kRadio, kOn, kRadioFirst, 87, 115, 74, 12},
    {IDC_WARN_EMPTY_OFF, kRadio, kOff, kRadioSecond, 87, 125, 74, 12},
    {IDC_ABOUT, kBorBtn, kNoMnemonic, kButton, 171, 5, 46, 24},
    {IDC_HELP, kBorBtn, kFaceMnemonic, kButton, 171, 32, 46, 24},
    {IDC_MAKE_DIR, kBorBtn, kFaceMnemonic, kButton, 171, 59, 46, 24},
    {IDC_CANCEL, kBorBtn, kFaceMnemonic, kButton, 171, 86, 46, 24},
    {IDC_OK, kBorBtn, "", kDefButton, 171, 113, 46, 24},
    {IDC_LIST, kListBox, "", kDirList, 6, 40, 73, 99},
    {kNoId, kStatic, kOptionsDirectoryLabel, kLeftText, 6, 5, 72, 12, IDC_LIST},
    {IDC_OPTIONS_DIRECTORY, kStatic, "", kNameText, 6, 18, 72, 12},
    {IDC_OPTIONS_FRAME, kBorShade, "", kFrame, 5, 4, 75, 32},
};

// Differs from kOptions only in the five push buttons, which are 20 high instead of 24 and 28
// units apart instead of 27. A change to any other row has to be made in both tables.
constexpr ControlTemplate kOptions_S[] = {
    {kNoId, "Borshade", kDropFrame, kFrame, 83, 4, 84, 32},
    {IDC_RECOVERABLE, kRadio, kRecoverable, kRadioFirst, 87, 13, 74, 12},
    {IDC_DELETE, kRadio, kDelete, kRadioSecond, 87, 23, 74, 12},
    {kNoId, kBorShade, kWarnDeleteFrame, kFrame, 83, 38, 84, 32},
    {IDC_WARN_DELETE_ON, kRadio, kOn, kRadioFirst, 87, 47, 74, 12},
    {IDC_WARN_DELETE_OFF, kRadio, kOff, kRadioSecond, 87, 57, 74, 12},
    {kNoId, kBorShade, kWarnRecoverFrame, kFrame, 83, 72, 84, 32},
    {IDC_WARN_RECOVER_ON, kRadio, kOn, kRadioFirst, 87, 81, 74, 12},
    {IDC_WARN_RECOVER_OFF, kRadio, kOff, kRadioSecond, 87, 91, 74, 12},
    {kNoId, kBorShade, kWarnEmptyFrame, kFrame, 83, 106, 84, 32},
    {IDC_WARN_EMPTY_ON, kRadio, kOn, kRadioFirst, 87, 115, 74, 12},
    {IDC_WARN_EMPTY_OFF, kRadio, kOff, kRadioSecond, 87, 125, 74, 12},
    {IDC_ABOUT, kBorBtn, kNoMnemonic, kButton, 171, 4, 46, 20},
    {IDC_HELP, kBorBtn, kFaceMnemonic, kButton, 171, 32, 46, 20},
    {IDC_MAKE_DIR, kBorBtn, kFaceMnemonic, kButton, 171, 60, 46, 20},
    {IDC_CANCEL, kBorBtn, kFaceMnemonic, kButton, 171, 88, 46, 20},
    {IDC_OK, kBorBtn, "", kDefButton, 171, 116, 46, 20},
    {IDC_LIST, kListBox, "", kDirList, 6, 40, 73, 99},
    {kNoId, kStatic, kOptionsDirectoryLabel, kLeftText, 6, 5, 72, 12, IDC_LIST},
    {IDC_OPTIONS_DIRECTORY, kStatic, "", kNameText, 6, 18, 72, 12},
    {IDC_OPTIONS_FRAME, kBorShade, "", kFrame, 5, 4, 75, 32},
};

// Cancel comes before OK in the tab order although OK is the default button. The buttons end at 33
// + 24 = 57 in a dialog 61 high; in the large form they end at 53 of 57, so both keep 4 units
// below them.
constexpr ControlTemplate kMakeDir[] = {
    {kNoId, kStatic, kNewDirectoryLabel, kLeftText, 6, 4, 103, 10, IDC_NEW_NAME},
    {IDC_NEW_NAME, kEdit, "", kNameEdit, 6, 14, 103, 12},
    {IDC_NEW_NAME_FRAME, kBorShade, "", kFrame, 4, 3, 108, 27},
    {IDC_CANCEL, kBorBtn, kNoMnemonic, kButton, 15, 33, 36, 24},
    {IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 64, 33, 36, 24},
};

// OK comes before Cancel here.
constexpr ControlTemplate kMakeDir_S[] = {
    {kNoId, kStatic, kNewDirectoryLabel, kLeftText, 6, 4, 103, 10, IDC_NEW_NAME},
    {IDC_NEW_NAME, kEdit, "", kNameEdit, 6, 14, 103, 12},
    {IDC_NEW_NAME_FRAME, kBorShade, "", kFrame, 4, 3, 108, 27},
    {IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 66, 33, 36, 20},
    {IDC_CANCEL, kBorBtn, kNoMnemonic, kButton, 14, 33, 36, 20},
};

// The "New directory" label stands over the static text that shows the path, but its last field
// names the list, since that is where the keyboard can choose one. The large form moves the
// buttons from 124 to 126 as they shrink from 24 to 20, which keeps their middle at 136.
constexpr ControlTemplate kVokSetDir[] = {
    {kNoId, kStatic, kNamesLabel, kLeftText, 6, 7, 159, 10, IDC_NAMES},
    {IDC_LIST, kListBox, "", kDirList, 5, 73, 78, 80},
    {kNoId, kStatic, kNewDirectoryLabel, kLeftText, 6, 47, 156, 9, IDC_LIST},
    {IDC_NEW_DIRECTORY, kStatic, "", kNameText, 6, 56, 156, 12},
    {kNoId, kStatic, kSetDirHint, kLeftText, 90, 76, 74, 33},
    {IDC_NAMES, kStatic, "", kNameText, 6, 17, 159, 23},
    {IDC_NAMES_FRAME, kBorShade, "", kFrame, 4, 4, 164, 39},
    {IDC_NEW_DIRECTORY_FRAME, kBorShade, "", kFrame, 4, 44, 164, 25},
    {IDC_HINT_FRAME, kBorShade, "", kFrame, 87, 72, 81, 41},
    {IDC_CANCEL, kBorBtn, kNoMnemonic, kButton, 87, 124, 36, 24},
    {IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 131, 124, 36, 24},
};

// No default button here.
constexpr ControlTemplate kVokSetDir_S[] = {
    {kNoId, kStatic, kNamesLabel, kLeftText, 6, 7, 159, 10, IDC_NAMES},
    {IDC_LIST, kListBox, "", kDirList, 5, 73, 78, 80},
    {kNoId, kStatic, kNewDirectoryLabel, kLeftText, 6, 47, 156, 9, IDC_LIST},
    {IDC_NEW_DIRECTORY, kStatic, "", kNameText, 6, 56, 156, 12},
    {kNoId, kStatic, kSetDirHint, kLeftText, 90, 76, 74, 33},
    {IDC_NAMES, kStatic, "", kNameText, 6, 17, 159, 23},
    {IDC_NAMES_FRAME, kBorShade, "", kFrame, 4, 4, 164, 39},
    {IDC_NEW_DIRECTORY_FRAME, kBorShade, "", kFrame, 4, 44, 164, 25},
    {IDC_HINT_FRAME, kBorShade, "", kFrame, 87, 72, 81, 41},
    {IDC_CANCEL, kBorBtn, kNoMnemonic, kButton, 87, 126, 36, 20},
    {IDC_OK, kBorBtn, kNoMnemonic, kButton, 131, 126, 36, 20},
};

constexpr ControlTemplate kVokAbout[] = {
    {kNoId, kStatic, kAboutLine, kCentredText, 8, 7, 90, 25},
    {kNoId, kStatic, kVersionLong, kCentredText, 8, 38, 89, 8},
    {kNoId, kStatic, kReleaseLine, kCentredText, 8, 47, 91, 9},
    {kNoId, kStatic, kReportLine, kCentredText, 8, 56, 89, 8},
    {kNoId, kStatic, "VOK1", kIcon, 118, 9, 18, 20},
    {IDC_ABOUT_TEXT_FRAME, kBorShade, "", kFrame, 5, 4, 96, 64},
    {IDC_ABOUT_LINE, kBorShade, "", kLine, 4, 35, 97, 1},
    {IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 109, 40, 36, 24},
    {IDC_ABOUT_ICON_FRAME, kBorShade, "", kFrame, 105, 4, 46, 64},
};

// The icon and its button are smaller here, so the right-hand frame narrows from 46 to 44 units
// and the dialog from 155 to 154. The texts and the left-hand frame are the same as in kVokAbout.
constexpr ControlTemplate kVokAbout_S[] = {
    {kNoId, kStatic, kAboutLine, kCentredText, 8, 7, 90, 25},
    {kNoId, kStatic, kVersionLong, kCentredText, 8, 38, 89, 8},
    {kNoId, kStatic, kReleaseLine, kCentredText, 8, 47, 91, 9},
    {kNoId, kStatic, kReportLine, kCentredText, 8, 56, 89, 8},
    {kNoId, kStatic, "VOK1", kIcon, 120, 9, 16, 16},
    {IDC_ABOUT_TEXT_FRAME, kBorShade, "", kFrame, 5, 4, 96, 64},
    {IDC_ABOUT_LINE, kBorShade, "", kLine, 4, 35, 97, 1},
    {IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 111, 41, 36, 20},
    {IDC_ABOUT_ICON_FRAME, kBorShade, "", kFrame, 105, 4, 44, 64},
};

// Help precedes OK in the tab order, though OK stands to its left. The large form, laid out in the
// default font, gives the text 34 units of height instead of 26; its frame grows by the same 8,
// from 31 to 39, and the buttons move down from 36 to 45.
constexpr ControlTemplate kVokWarn[] = {
    {kNoId, kStatic, kWarnText, kLeftText | WS_GROUP, 6, 5, 120, 26},
    {IDC_WARN_FRAME, kBorShade, "", kFrame, 2, 2, 129, 31},
    {IDC_HELP, kBorBtn, kNoMnemonic, kButton, 83, 36, 36, 24},
    {IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 14, 36, 36, 24},
};

// No default button here.
constexpr ControlTemplate kVokWarn_S[] = {
    {kNoId, kStatic, kWarnText, kLeftText | WS_GROUP, 6, 5, 120, 34},
    {IDC_WARN_FRAME, kBorShade, "", kFrame, 2, 2, 129, 39},
    {IDC_HELP, kBorBtn, kNoMnemonic, kButton, 80, 45, 36, 20},
    {IDC_OK, kBorBtn, kNoMnemonic, kButton, 18, 45, 36, 20},
};

// Each "_S" form (the large screen's) has the next resource number. The large-screen
// Missing-directory box names no font: it is laid out in the default one.
constexpr DialogTemplate kTemplates[] = {
    {"VOKMAIN", 7, kMainClass, kTitle, kMainStyle, 4, 15, 212, 195, kFont, kFontPoints, kVokMain},
    {"VOKMAIN_S", 8, kMainClass, kTitle, kMainStyle, 4, 15, 210, 172, kFont, kFontPoints, kVokMain_S},
    {"OPTIONS", 3, "BorDlg", kOptionsCaption, kPopupWithMenu, -8, 20, 221, 142, kFont, kFontPoints, kOptions},
    {"OPTIONS_S", 4, "BorDlg", kOptionsCaption, kPopupWithMenu, -10, 30, 221, 142, kFont, kFontPoints,
     kOptions_S},
    {"MAKEDIR", 1, "BorDlg", nullptr, kPopupBare, 11, 24, 116, 61, kFont, kFontPoints, kMakeDir},
    {"MAKEDIR_S", 2, "BorDlg", nullptr, kPopupBare, 11, 24, 116, 57, kFont, kFontPoints, kMakeDir_S},
    {"VOKSETDIR", 9, "BorDlg", kSetDirCaption, kPopupNoMenu, -8, 20, 172, 158, kFont, kFontPoints, kVokSetDir},
    {"VOKSETDIR_S", 10, "BorDlg", kSetDirCaption, kPopupNoMenu, -10, 30, 172, 158, kFont, kFontPoints,
     kVokSetDir_S},
    {"VOKABOUT", 5, "BorDlg", kAboutCaption, kPopupWithMenu, -8, 20, 155, 71, kFont, kFontPoints, kVokAbout},
    {"VOKABOUT_S", 6, "BorDlg", kAboutCaption, kPopupWithMenu, -10, 30, 154, 71, kFont, kFontPoints,
     kVokAbout_S},
    {"VOKWARN", 11, "BorDlg", kWarnCaption, kPopupNoMenu, 83, 79, 133, 64, kFont, kFontPoints, kVokWarn},
    {"VOKWARN_S", 12, "BorDlg", kWarnCaption, kPopupNoMenu & ~DS_SETFONT, 83, 79, 133, 65, nullptr, 0,
     kVokWarn_S},
};

// Folds only the ASCII letters A to Z, whatever the locale; other bytes must match exactly. Two
// empty names count as equal.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] in range in the loop below, and keep "VOKMAIN" from matching
  // "VOKMAIN_S".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Moves a capital by the distance between the two alphabets: 'M' is 77, and 77 - 65 + 97 gives
    // 109, 'm'. The arithmetic is done in int, hence the cast back to char.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The span refers to the static array itself, so it stays valid for the whole run and takes its
// length from the rows. The progress window's template is not among them.
std::span<const DialogTemplate> AllDialogTemplates() { return kTemplates; }

// Resource names are found without regard to case, as the loader finds them.
const DialogTemplate* FindDialogTemplate(std::string_view name) {
  // The loop variable has to be a reference: the address returned is that of the row in
  // kTemplates, while a copy would be gone on return. The caller must not free it. The first match
  // wins, so names must differ by more than case.
  for (const DialogTemplate& t : AllDialogTemplates())
    if (SameNameIgnoringCase(t.name, name)) return &t;
  // An unknown or empty name ends here, so the caller has to check for null before using the
  // result.
  return nullptr;
}
