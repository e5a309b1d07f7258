// The window's list refresh, Recover and Empty as whole processes, so that a whole-process
// timer can set them beside the command-line tools that do the same work.
//
//   bench_compare_window list     the sorted list a refresh builds, one display text a line
//   bench_compare_window recover  every recoverable file back to its original path
//   bench_compare_window empty    the recover directory emptied and the index purged
//
// Settings come from VOK.INI as in any run; no window, no box on screen and no question: the
// work is the store's, called the way the window's commands call it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/display_text.h"
#include "store/file_transfer.h"
#include "store/recover_files.h"
#include "store/recover_index.h"
#include "store/settings.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: bench_compare_window list|recover|empty\n");
  return 2;
}

// The main window's list box sorts without regard to ASCII case.
bool CaseBlindLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return lower(x) < lower(y);
  });
}

int PrintList() {
  std::vector<std::string> texts = ListRecoverable();
  std::stable_sort(texts.begin(), texts.end(), CaseBlindLess);
  for (const std::string& text : texts) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}

// As Recover with every item selected and WarnRecover off, through the store routine the
// window's Recover runs.
int RecoverAll() {
  Settings.WarnRecover = 0;
  return RecoverFiles(ListRecoverable()).failed == 0 ? 0 : 1;
}

// As Empty answered Yes, through the store routine the window's Empty runs.
int EmptyAll() { return EmptyListedFiles(ListRecoverable()) == 0 ? 0 : 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Usage();
  LoadSettings();
  WorkOutDriveRoots();
  if (std::strcmp(argv[1], "list") == 0) return PrintList();
  if (std::strcmp(argv[1], "recover") == 0) return RecoverAll();
  if (std::strcmp(argv[1], "empty") == 0) return EmptyAll();
  return Usage();
}
