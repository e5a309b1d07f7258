// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the main window and its dialogs.
#include "ui/dialogs.h"

#include "platform/paths.h"
#include "platform/window.h"
#include "resources/ids.h"

LRESULT RunDialog(TemplateIndex which, HWND owner, DLGPROC proc) {
  return CtlDialogBox(Run.instance, Run.templateNames[which].c_str(), owner, proc);
}

int ListDirectory(HWND dialog, const std::string& directory, int listId, int labelId, unsigned fileType) {
  // An empty directory stays relative ("*.*"): the one the dialog shows.
  return DlgDirList(dialog, WithTrailingSlash(directory) + "*.*", listId, labelId, fileType);
}

std::vector<int> SelectedItems(HWND mainWindow) {
  const LRESULT count = SendDlgItemMessage(mainWindow, IDC_LIST, LB_GETSELCOUNT, 0, 0);
  std::vector<int> indices(count > 0 ? static_cast<std::size_t>(count) : 0);
  const LRESULT n = indices.empty() ? 0
                                    : SendDlgItemMessage(mainWindow, IDC_LIST, LB_GETSELITEMS, indices.size(),
                                                         reinterpret_cast<LPARAM>(indices.data()));
  indices.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return indices;
}
