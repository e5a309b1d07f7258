// Helpers shared by the main window and its dialogs.
#include "ui/dialogs.h"

#include "platform/window.h"

LRESULT RunDialog(TemplateIndex which, HWND owner, DLGPROC proc) {
  return CtlDialogBox(Run.instance, Run.templateNames[which].c_str(), owner, proc);
}

int ListDirectory(HWND dialog, const std::string& directory, int listId, int labelId, unsigned fileType) {
  // An empty directory stays relative ("*.*"): the one the dialog shows.
  std::string pathSpec = directory.empty() ? directory : WithTrailingSlash(directory);
  return DlgDirList(dialog, pathSpec + "*.*", listId, labelId, fileType);
}

std::string WithTrailingSlash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
