// VOK's twelve dialog templates as data: each dialog in its normal and its "_S" (large screen) form.
#include "resources/dialog_template.h"

#include "platform/win_types.h"
#include "resources/ids.h"
#include "resources/texts.h"

namespace {

// Lays out the dialogs as tables of controls and hands them out by resource name. One function for
// each dialog returns its controls, and BuildTemplates joins each list to the window's class,
// caption, style, place and font, in one pass for the normal forms and one for the "_S" forms. The
// flag small picks the "_S" form, named for its smaller figures. AllDialogTemplates keeps the
// finished table and FindDialogTemplate searches it. The order of a control list matters as much
// as its coordinates, since it is the tab order. kNoId may stand many times in one dialog, so such
// a control cannot be found by id.
constexpr int kNoId = -1;

// Style sets shared by many controls. Every control is a visible child of its dialog.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
// The low style bits are read by the control's class: the value 1 is BS_DEFPUSHBUTTON on a button,
// SS_CENTER on a static text and a frame on a BorShade. A style set must therefore stay with the
// class it was made for.
constexpr std::uint32_t kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// The default button is the one Enter presses, so a dialog should have at most one.
constexpr std::uint32_t kDefButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr std::uint32_t kLeftText = kChild | SS_LEFT;
constexpr std::uint32_t kCentredText = kChild | SS_CENTER;
constexpr std::uint32_t kRightText = kChild | SS_RIGHT;
// The text of an SS_ICON control is the name of an icon resource, as "VOK1" below, not words to
// show.
constexpr std::uint32_t kIcon = kChild | SS_ICON;
constexpr std::uint32_t kFrame = kChild | 1;  // BorShade style 1: a frame round a group
constexpr std::uint32_t kLine = kChild | 4;   // BorShade style 4: a horizontal line
// WS_GROUP opens a new group, and choosing an automatic radio button clears the others of its
// group. The first button of each pair must carry it, or neighbouring pairs would act as one.
constexpr std::uint32_t kRadioFirst = kChild | WS_GROUP | BS_AUTORADIOBUTTON;
constexpr std::uint32_t kRadioSecond = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
// The main list: sorted, notifying, and selecting several items with Shift and Ctrl.
constexpr std::uint32_t kFileList = kChild | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY |
                                    LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_HASSTRINGS;
// The directory browsers of Options and Set Recover Directory.
constexpr std::uint32_t kDirList = kChild | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY;
// No ES_AUTOHSCROLL: the box takes only as much text as it shows.
constexpr std::uint32_t kNameEdit = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT;

// Window styles of the six dialogs.
constexpr std::uint32_t kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// WS_SYSMENU puts the system menu in the title bar and has an effect only together with
// WS_CAPTION.
constexpr std::uint32_t kPopupWithMenu = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr std::uint32_t kPopupNoMenu = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
// A dialog frame without a title bar, which is why MAKEDIR can give a null caption.
constexpr std::uint32_t kPopupBare = WS_POPUP | WS_DLGFRAME | DS_SETFONT;

// Used with DS_SETFONT. Dialog units are measured from the font (a quarter of its average
// character width, an eighth of its height), so another face or size here rescales every
// coordinate below.
constexpr const char* kFont = "Helv";
constexpr int kFontPoints = 8;

constexpr const char* kBorBtn = "BorBtn";
constexpr const char* kBorShade = "BorShade";
constexpr const char* kRadio = "borradio";
constexpr const char* kStatic = "STATIC";
constexpr const char* kListBox = "LISTBOX";
constexpr const char* kEdit = "EDIT";

// A BorBtn whose text is "Button" has no mnemonic.
constexpr const char* kNoMnemonic = "Button";

// Serves twice: as the caption of the main window and as the title text inside it.
constexpr const char* kTitle = kCaptionVok;
// Written out here and not taken from VOK_VERSION, so a new version in the build changes neither
// this nor kVersionLong; keep the two in step.
constexpr const char* kVersionShort = "Ver 1.51";
constexpr const char* kVersionLong = "Version 1.51";
constexpr const char* kAboutLine = "VOK - a wastebasket utility to be used with Quelmo.";
constexpr const char* kReleaseLine = "Release of Dec 2026";
constexpr const char* kReportLine = "Problems? See Help.";  // the help index says where to report them
constexpr const char* kWarnText =
    "Before VOK for Quelmo can proceed, you must now set up a recovery directory.";
constexpr const char* kSetDirHint = "Select new recover directory for the file(s) shown above.";

// The main window. The large-screen form puts Exit first in the tab order.
std::vector<ControlTemplate> MainControls(bool small) {
  // The buttons share one column. In the normal form they follow each other at a pitch of 24,
  // their own height (45, 69, 93 and so on to 165), so a taller button would overlap the next. The
  // other form steps by 20 from 45 to 125 and puts Exit at 146, one unit lower than the step would
  // give.
  const int bx = small ? 164 : 166;
  const int bw = small ? 28 : 36;
  const int bh = small ? 20 : 24;
  // Built ahead of the list because its place in the order depends on the form: first in one, last
  // in the other. Only the large-screen form gives it a mnemonic.
  const ControlTemplate exitButton = small
      ? ControlTemplate{IDC_EXIT, kBorBtn, "&x", kDefButton, bx, 146, bw, bh}
      : ControlTemplate{IDC_EXIT, kBorBtn, kNoMnemonic, kDefButton, bx, 165, bw, bh};
  std::vector<ControlTemplate> controls;
  if (small) controls.push_back(exitButton);
  // Holds what both forms have in the same order; where they differ is only in position and size.
  const std::vector<ControlTemplate> rest = {
      {IDC_OPTIONS, kBorBtn, "&O", kButton, bx, 45, bw, bh},
      {IDC_MAIN_HELP, kBorBtn, "&H", kButton, bx, small ? 65 : 69, bw, bh},
      {IDC_EMPTY, kBorBtn, "&E", kButton, bx, small ? 85 : 93, bw, bh},
      {IDC_SET_DIR, kBorBtn, "&S", kButton, bx, small ? 105 : 117, bw, bh},
      {IDC_RECOVER, kBorBtn, "&R", kButton, bx, small ? 125 : 141, bw, bh},
      {IDC_LIST, kListBox, "Files", kFileList, 7, 46, 151, small ? 121 : 150},
      {kNoId, kStatic, kTitle, kRightText, small ? 143 : 146, 8, small ? 47 : 54, 10},
      {IDC_DIRECTORY_LABEL, kStatic, "", kLeftText, 7, 16, 110, 12},
      {kNoId, kStatic, "Recoverable files:", kCentredText, 6, 34, small ? 60 : 64, 9},
      {kNoId, kStatic, "Directory:", kLeftText, 7, 7, small ? 36 : 39, 8},
      {kNoId, kStatic, "VOK1", kIcon, 125, small ? 10 : 8, small ? 16 : 18, small ? 16 : 20},
      {kNoId, kStatic, kVersionShort, kRightText, small ? 143 : 146, 17, small ? 47 : 54, 10},
      {IDC_DIRECTORY_FRAME, kBorShade, "", kFrame, 6, 5, 114, 26},
      {IDC_TITLE_PANEL, kBorShade, "", kFrame, 123, 5, small ? 70 : 80, 26},
  };
  controls.insert(controls.end(), rest.begin(), rest.end());
  if (!small) controls.push_back(exitButton);
  return controls;
}

std::vector<ControlTemplate> OptionsControls(bool small) {
  const int bw = small ? 28 : 36;
  const int bh = small ? 20 : 24;
  // Tops of the five buttons, from About down to OK. The pitch is 28 for buttons 20 high and 27
  // for buttons 24 high, leaving gaps of 8 and 3 units.
  const int y[5] = {small ? 4 : 5, 32, small ? 60 : 59, small ? 88 : 86, small ? 116 : 113};
  // Each captioned frame stands directly before its two radio buttons, and the first of them opens
  // the group; keep the three together when moving them. The list box adds WS_TABSTOP to kDirList,
  // which lacks it, so that Tab reaches it here.
  return {
      {kNoId, "Borshade", "Delete &Options", kFrame, 83, 4, 74, 32},
      {IDC_RECOVERABLE, kRadio, "Recoverable", kRadioFirst, 87, 13, 64, 12},
      {IDC_DELETE, kRadio, "Delete", kRadioSecond, 87, 23, 64, 12},
      {kNoId, kBorShade, "Warn - &Delete", kFrame, 83, 38, 74, 32},
      {IDC_WARN_DELETE_ON, kRadio, "On", kRadioFirst, 87, 47, 64, 12},
      {IDC_WARN_DELETE_OFF, kRadio, "Off", kRadioSecond, 87, 57, 64, 12},
      {kNoId, kBorShade, "Warn - &Recover", kFrame, 83, 72, 74, 32},
      {IDC_WARN_RECOVER_ON, kRadio, "On", kRadioFirst, 87, 81, 64, 12},
      {IDC_WARN_RECOVER_OFF, kRadio, "Off", kRadioSecond, 87, 91, 64, 12},
      {kNoId, kBorShade, "Warn - &Empty", kFrame, 83, 106, 74, 32},
      {IDC_WARN_EMPTY_ON, kRadio, "On", kRadioFirst, 87, 115, 64, 12},
      {IDC_WARN_EMPTY_OFF, kRadio, "Off", kRadioSecond, 87, 125, 64, 12},
      {IDC_ABOUT, kBorBtn, kNoMnemonic, kButton, 162, y[0], bw, bh},
      {IDC_HELP, kBorBtn, "&H", kButton, 162, y[1], bw, bh},
      {IDC_MAKE_DIR, kBorBtn, "&M", kButton, 162, y[2], bw, bh},
      {IDC_CANCEL, kBorBtn, "&C", kButton, 162, y[3], bw, bh},
      {IDC_OK, kBorBtn, "", kDefButton, 162, y[4], bw, bh},
      {IDC_LIST, kListBox, "", kDirList | WS_TABSTOP, 6, 40, 73, 99},
      {kNoId, kStatic, "Directory:", kLeftText, 6, 5, 72, 12},
      {IDC_OPTIONS_DIRECTORY, kStatic, "", kLeftText, 6, 18, 72, 12},
      {IDC_OPTIONS_FRAME, kBorShade, "", kFrame, 5, 4, 75, 32},
  };
}

// The large-screen form has OK before Cancel, both smaller.
std::vector<ControlTemplate> MakeDirControls(bool small) {
  // These three are alike in both forms; the buttons are added afterwards because their order
  // differs.
  std::vector<ControlTemplate> controls = {
      {kNoId, kStatic, "New directory:", kLeftText, 6, 4, 50, 10},
      {IDC_NEW_NAME, kEdit, "", kNameEdit, 6, 14, 103, 12},
      {IDC_NEW_NAME_FRAME, kBorShade, "", kFrame, 4, 3, 108, 27},
  };
  if (small) {
    // Only the tab order is turned round: OK still lies to the right of Cancel (x 67 against 20),
    // as in the normal form (64 against 15).
    controls.push_back({IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 67, 33, 25, 16});
    controls.push_back({IDC_CANCEL, kBorBtn, kNoMnemonic, kButton, 20, 33, 25, 16});
  } else {
    controls.push_back({IDC_CANCEL, kBorBtn, kNoMnemonic, kButton, 15, 33, 36, 24});
    controls.push_back({IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 64, 33, 36, 24});
  }
  return controls;
}

// The large-screen form has no default button.
std::vector<ControlTemplate> SetDirControls(bool small) {
  const int bw = small ? 28 : 36;
  const int bh = small ? 20 : 24;
  // The frames end at x 168 (4 + 164, and 87 + 81), which leaves 4 units on either side of the
  // dialog's width of 172. Widening one means changing the others and the width in BuildTemplates.
  return {
      {kNoId, kStatic, "File(s):", kLeftText, 6, 7, 25, 10},
      {IDC_LIST, kListBox, "", kDirList, 5, 73, 78, 80},
      {kNoId, kStatic, "New directory:", kLeftText, 6, 47, 48, 9},
      {IDC_NEW_DIRECTORY, kStatic, "", kLeftText, 6, 56, 156, 12},
      {kNoId, kStatic, kSetDirHint, kLeftText, 90, 76, small ? 72 : 74, 25},
      {IDC_NAMES, kStatic, "", kLeftText, 6, 17, 159, 23},
      {IDC_NAMES_FRAME, kBorShade, "", kFrame, 4, 4, 164, 39},
      {IDC_NEW_DIRECTORY_FRAME, kBorShade, "", kFrame, 4, 44, 164, 25},
      {IDC_HINT_FRAME, kBorShade, "", kFrame, 87, 72, 81, 33},
      {IDC_CANCEL, kBorBtn, kNoMnemonic, kButton, small ? 90 : 87, 120, bw, bh},
      {IDC_OK, kBorBtn, kNoMnemonic, small ? kButton : kDefButton, small ? 134 : 131, 120, bw, bh},
  };
}

std::vector<ControlTemplate> AboutControls(bool small) {
  // The OK button lies inside the icon's frame, below the icon: in the normal form it covers 109
  // to 145 across, within a frame from 105 to 151.
  return {
      {kNoId, kStatic, kAboutLine, kCentredText, 8, 7, 90, 17},
      {kNoId, kStatic, kVersionLong, kCentredText, 8, 30, 89, 8},
      {kNoId, kStatic, kReleaseLine, kCentredText, 8, 39, 91, 9},
      {kNoId, kStatic, kReportLine, kCentredText, 8, 48, 89, 8},
      {kNoId, kStatic, "VOK1", kIcon, small ? 120 : 118, 9, small ? 16 : 18, small ? 16 : 20},
      {IDC_ABOUT_TEXT_FRAME, kBorShade, "", kFrame, 5, 4, 96, 56},
      {IDC_ABOUT_LINE, kBorShade, "", kLine, 4, 27, 97, 1},
      small ? ControlTemplate{IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 113, 33, 32, 20}
            : ControlTemplate{IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 109, 32, 36, 24},
      {IDC_ABOUT_ICON_FRAME, kBorShade, "", kFrame, 105, 4, small ? 44 : 46, 56},
  };
}

// The large-screen form has no default button.
std::vector<ControlTemplate> WarnControls(bool small) {
  // The text is 120 units wide and 26 high, so it wraps; a longer wording needs a taller text, a
  // taller frame and lower buttons.
  return {
      {kNoId, kStatic, kWarnText, kLeftText | WS_GROUP, 6, 5, 120, 26},
      {IDC_WARN_FRAME, kBorShade, "", kFrame, 2, 2, 129, 31},
      small ? ControlTemplate{IDC_HELP, kBorBtn, kNoMnemonic, kButton, 84, 37, 25, 16}
            : ControlTemplate{IDC_HELP, kBorBtn, kNoMnemonic, kButton, 83, 36, 36, 24},
      small ? ControlTemplate{IDC_OK, kBorBtn, kNoMnemonic, kButton, 24, 37, 25, 16}
            : ControlTemplate{IDC_OK, kBorBtn, kNoMnemonic, kDefButton, 14, 36, 36, 24},
  };
}

// The numbers 1 to 12 are each used once, two for each dialog: MAKEDIR has 1 and its "_S" form 2,
// VOKSETDIR 9 and 10. A new dialog needs a free pair.
std::vector<DialogTemplate> BuildTemplates() {
  std::vector<DialogTemplate> all;
  for (bool small : {false, true}) {
    const int n = small ? 1 : 0;  // the large-screen form has the next resource number
    // The main window alone has a window class of its own, kMainClass; the other dialogs share
    // "BorDlg".
    all.push_back({small ? "VOKMAIN_S" : "VOKMAIN", 7 + n, kMainClass, kTitle, kMainStyle,
                   4, 15, small ? 198 : 208, small ? 172 : 195, kFont, kFontPoints,
                   MainControls(small)});
    // By the Windows rule a popup dialog's position counts from its owner's client area, so the
    // negative x sets it slightly to the left of the owner.
    all.push_back({small ? "OPTIONS_S" : "OPTIONS", 3 + n, "BorDlg", "VOK for Quelmo Settings",
                   kPopupWithMenu, small ? -10 : -8, small ? 30 : 20, small ? 196 : 202, 142, kFont,
                   kFontPoints, OptionsControls(small)});
    all.push_back({small ? "MAKEDIR_S" : "MAKEDIR", 1 + n, "BorDlg", nullptr, kPopupBare, 11, 24, 116,
                   small ? 57 : 61, kFont, kFontPoints, MakeDirControls(small)});
    all.push_back({small ? "VOKSETDIR_S" : "VOKSETDIR", 9 + n, "BorDlg", "Set Recover Directory",
                   kPopupNoMenu, small ? -10 : -8, small ? 30 : 20, 172, 158, kFont, kFontPoints,
                   SetDirControls(small)});
    all.push_back({small ? "VOKABOUT_S" : "VOKABOUT", 5 + n, "BorDlg", "About VOK", kPopupWithMenu,
                   small ? -10 : -8, small ? 30 : 20, small ? 154 : 155, 63, kFont, kFontPoints,
                   AboutControls(small)});
    // The large-screen Missing-directory box names no font: it is laid out in the default one.
    all.push_back({small ? "VOKWARN_S" : "VOKWARN", 11 + n, "BorDlg", "Missing VOK directory",
                   small ? (kPopupNoMenu & ~DS_SETFONT) : kPopupNoMenu, 83, 79, 133, small ? 57 : 64,
                   small ? nullptr : kFont, small ? 0 : kFontPoints, WarnControls(small)});
  }
  return all;
}

// Folds only A to Z and compares other bytes as they are, so the result does not depend on the
// locale. "VokMain" matches "VOKMAIN".
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal length keeps b[i] in range in the loop, and keeps "VOKMAIN" from matching the beginning
  // of "VOKMAIN_S".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const std::vector<DialogTemplate>& AllDialogTemplates() {
  // Built at the first call and kept until the program ends. As the vector is const it never
  // reallocates, so the pointers FindDialogTemplate gives out stay valid and nobody frees them.
  static const std::vector<DialogTemplate> templates = BuildTemplates();
  return templates;
}

// Resource names are found without regard to case, as the loader finds them.
const DialogTemplate* FindDialogTemplate(std::string_view name) {
  // Names differ across the table, so the first match is the only one. An unknown name gives a
  // null pointer, which the caller must check; a name with "_S" does not fall back to the normal
  // form.
  for (const DialogTemplate& t : AllDialogTemplates())
    if (SameNameIgnoringCase(t.name, name)) return &t;
  return nullptr;
}
