// SPDX-License-Identifier: GPL-3.0-or-later
// The Set Recover Directory dialog: a new original directory for the selected files.
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "store/display_text.h"
#include "store/listing.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "store/store_command.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace {

struct SetDirState {
  HWND mainList = nullptr;
  std::vector<int> selection;  // the main list's selected positions, taken once at opening
};
SetDirState SetDir;

// The names text grows while it is at most this long, then ends in "..." once.
constexpr std::size_t kNamesGrowLimit = 60;

void OpenSetDir(HWND dialog);
void FollowDirectoryList(HWND dialog, LPARAM lParam);
void AcceptSetDir(HWND dialog);
std::string NamesText(const std::vector<std::string>& names);

}  // namespace

LRESULT SETDIRPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenSetDir(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_OK:
          AcceptSetDir(dialog);
          return 1;
        case IDC_CANCEL:
          EndDialog(dialog, 0);
          return 0;
        case IDC_LIST:
          FollowDirectoryList(dialog, lParam);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

namespace {

void OpenSetDir(HWND dialog) {
  SetDir = SetDirState{GetDlgItem(GetParent(dialog), IDC_LIST), SelectedItems(GetParent(dialog))};

  std::vector<std::string> names;
  std::string lastDirectory;
  for (int index : SetDir.selection) {
    const std::string text = ListBoxText(SetDir.mainList, index);
    DisplayParts parts = SplitDisplayText(text);
    // An item of the desktop's Trash: its own name and place, not its text's.
    if (const Listing::TrashItemShown* item = ShownListing().FindTrashItem(text)) {
      const PathParts place = SplitAtLastSlash(item->originalPath);
      parts = {place.directory, item->originalPath.empty() ? item->name : place.name, item->folder};
    }
    // A folder as the main list shows it, with its "/".
    names.push_back(parts.folder ? parts.name + "/" : parts.name);
    lastDirectory = parts.directory;
  }
  SetDlgItemText(dialog, IDC_NAMES, NamesText(names));
  // A directory that is gone, or one that is not a full path, starts the browsing at the root.
  bool listed = !lastDirectory.empty() && lastDirectory.front() == '/' &&
                ListDirectory(dialog, lastDirectory, IDC_LIST, IDC_NEW_DIRECTORY, kDirectoriesAndDrives) != 0;
  if (!listed) ListDirectory(dialog, "/", IDC_LIST, IDC_NEW_DIRECTORY, kDirectoriesAndDrives);
}

void FollowDirectoryList(HWND dialog, LPARAM lParam) {
  if (HIWORD(lParam) != LBN_DBLCLK) return;
  std::string entry;
  if (DlgDirSelect(dialog, &entry, IDC_LIST)) {
    ListDirectory(dialog, entry, IDC_LIST, IDC_NEW_DIRECTORY, kDirectoriesAndDrives);
  }
}

// Recorded as shown: on a case-sensitive file system another spelling is another directory.
// With nothing shown there is no directory to record, and OK is not taken.
void AcceptSetDir(HWND dialog) {
  std::string shown = GetDlgItemText(dialog, IDC_NEW_DIRECTORY, kPathRoom);
  if (shown.empty()) return;
  // Given only to the files the list showed, as they are still: one that changed since is left.
  // In the desktop's Trash the items' info files give the new place.
  std::vector<std::string> texts;
  for (int index : SetDir.selection) texts.push_back(ListBoxText(SetDir.mainList, index));
  StoreCommand command(ShownListing());
  if (GiveNewPlace(command, texts, shown).refused) return;
  EndDialog(dialog, 1);
}

std::string NamesText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (text.size() <= kNamesGrowLimit) {
      text += name + " ";
    } else {
      text += "...";
      break;
    }
  }
  return text;
}

}  // namespace
