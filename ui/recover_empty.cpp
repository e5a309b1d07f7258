// Recover (selected files back to their original paths) and Empty (the whole wastebasket).
#include "ui/recover_empty.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/file_transfer.h"
#include "store/recover_index.h"
#include "store/settings.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace {

std::vector<int> SelectedItems(HWND window);
bool MayReplace(HWND window, const std::string& name, const std::string& source, const std::string& original);

}  // namespace

void RecoverSelected(HWND window) {
  HWND list = GetDlgItem(window, IDC_LIST);
  std::vector<std::string> recovered;
  for (int index : SelectedItems(window)) {
    std::string original = ListBoxText(list, index);
    std::string name = SplitDisplayText(original).name;
    std::string source = Settings.VOKDirectory + name;
    if (Settings.WarnRecover != 0 && OpenFileExist(original) && !MayReplace(window, name, source, original)) {
      continue;
    }
    if (MoveFileTo(source, original) == 0) recovered.push_back(name);
  }
  ForgetRecovered(recovered);
  SendMessage(window, WM_USER, 0, 0);
  ResetButtons(window, IDC_RECOVER);
}

void EmptyWastebasket(HWND window) {
  if (CountRecoverable() >= 1 && Settings.WarnEmpty != 0 &&
      CtlMessageBox(window, kMsgEmptyQuestion, kCaptionEmpty, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return;
  }
  HCURSOR kept = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  EmptyRecoverStore();
  SetCursor(kept);
  ResetButtons(window, IDC_EMPTY);
  SendMessage(window, WM_USER, 0, 0);
}

bool ReadFileFacts(const std::string& path, FileFacts* facts) {
  std::error_code error;
  auto written = std::filesystem::last_write_time(path, error);
  if (error) return false;
  auto length = std::filesystem::file_size(path, error);
  if (error) return false;
  auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(written));
  facts->stamp = std::chrono::system_clock::to_time_t(sys);
  facts->length = static_cast<long>(length);
  return true;
}

std::string RecoverQuestion(const std::string& name, const FileFacts& original, const FileFacts& copy) {
  std::tm at[2] = {};
  const FileFacts* files[2] = {&original, &copy};
  for (int i = 0; i < 2; ++i) {
    std::time_t stamp = static_cast<std::time_t>(files[i]->stamp);
    if (const std::tm* local = std::localtime(&stamp)) at[i] = *local;
  }
  // The name is the whole file name: this platform's names have no separate extension.
  const char* extension = "";
  auto format = [&](char* buffer, std::size_t size) {
    return std::snprintf(
        buffer, size, kFmtReplaceOnRecover, name.c_str(), extension, unsigned(at[0].tm_mday),
        unsigned(at[0].tm_mon + 1), unsigned(at[0].tm_year + 1900), unsigned(at[0].tm_hour),
        unsigned(at[0].tm_min), unsigned(at[0].tm_sec), original.length, original.length == 1 ? "" : "s",
        name.c_str(), extension, unsigned(at[1].tm_mday), unsigned(at[1].tm_mon + 1),
        unsigned(at[1].tm_year + 1900), unsigned(at[1].tm_hour), unsigned(at[1].tm_min),
        unsigned(at[1].tm_sec), copy.length, copy.length == 1 ? "" : "s");
  };
  std::string text(static_cast<std::size_t>(format(nullptr, 0)), '\0');
  format(text.data(), text.size() + 1);
  return text;
}

namespace {

std::vector<int> SelectedItems(HWND window) {
  std::vector<int> indices(kMaxSelection);
  LRESULT n = SendDlgItemMessage(window, IDC_LIST, LB_GETSELITEMS, kMaxSelection,
                                 reinterpret_cast<LPARAM>(indices.data()));
  indices.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return indices;
}

// Asks before the recoverable copy replaces the file at its original place. When the copy's
// own facts cannot be read it is gone: there is nothing to replace the original with, so no
// question is asked and the move reports the failure itself.
bool MayReplace(HWND window, const std::string& name, const std::string& source, const std::string& original) {
  FileFacts there, copy;
  if (!ReadFileFacts(original, &there) || !ReadFileFacts(source, &copy)) return true;
  return CtlMessageBox(window, RecoverQuestion(name, there, copy), kCaptionFileExists,
                       MB_YESNO | MB_ICONQUESTION) != IDNO;
}

}  // namespace
