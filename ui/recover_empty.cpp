// SPDX-License-Identifier: GPL-3.0-or-later
// Recover (the selected files back to their original paths) and Empty (the whole wastebasket),
// each on what the list shows.
#include "ui/recover_empty.h"

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"
#include "store/recover_files.h"
#include "store/settings.h"
#include "store/store_command.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace {

std::vector<std::string> ListTexts(HWND window, const std::vector<int>& indices) {
  HWND list = GetDlgItem(window, IDC_LIST);
  std::vector<std::string> texts;
  texts.reserve(indices.size());
  for (int index : indices) texts.push_back(ListBoxText(list, index));
  return texts;
}

std::vector<int> AllItems(HWND window) {
  const LRESULT count = SendDlgItemMessage(window, IDC_LIST, LB_GETCOUNT, 0, 0);
  std::vector<int> indices(count > 0 ? static_cast<std::size_t>(count) : 0);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
  return indices;
}

}  // namespace

void RecoverSelected(HWND window) {
  {
    StoreCommand command(ShownListing());
    RecoverFiles(command, ListTexts(window, SelectedItems(window)));
  }
  SendMessage(window, WM_REFRESHLIST, 0, 0);
  ResetButtons(window, IDC_RECOVER);
}

void EmptyWastebasket(HWND window) {
  // What the list shows is what the user agrees to lose; a file dropped since is not in it.
  const std::vector<std::string> shown = ListTexts(window, AllItems(window));
  if (!shown.empty() && Settings.WarnEmpty != 0 &&
      CtlMessageBox(window, Translate(kMsgEmptyQuestion), Translate(kCaptionEmpty), MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return;
  }
  HCURSOR kept = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  {
    StoreCommand command(ShownListing());
    EmptyListedFiles(command, shown);
  }
  SetCursor(kept);
  ResetButtons(window, IDC_EMPTY);
  SendMessage(window, WM_REFRESHLIST, 0, 0);
}
