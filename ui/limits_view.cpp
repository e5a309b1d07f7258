// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's tooltips of when each item was dropped, and the space kept in its title.
#include "ui/limits_view.h"

#include <ctime>

#include "platform/progress.h"
#include "platform/text.h"
#include "platform/translate.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"
#include "store/display_text.h"
#include "store/limits.h"
#include "store/recover_directory.h"

namespace {

// Asked as the tooltip of the item at index is about to show: only then is the item looked at.
std::string TipOf(HWND list, int index) {
  const std::string text = ListBoxText(list, index);
  const RecoverDirectory recover;
  std::int64_t droppedAt = 0;
  std::uint64_t bytes = 0;
  if (!DroppedAndSize(recover, std::string(DisplayTextName(text)), &droppedAt, &bytes)) return std::string();
  return ItemTipLine(droppedAt, bytes);
}

}  // namespace

std::string ItemTipLine(std::int64_t droppedAt, std::uint64_t bytes) {
  const std::time_t when = static_cast<std::time_t>(droppedAt);
  const std::tm* local = std::localtime(&when);
  char date[128] = "";
  if (local == nullptr || std::strftime(date, sizeof date, "%c", local) == 0) return {};
  return FormatText(Translate(kFmtItemDropped), date, HumanBytes(bytes).c_str());
}

void ShowWhatLimitsSee(HWND window) {
  SetListItemTips(GetDlgItem(window, IDC_LIST), TipOf);
  if (!LimitsOfSettings().Any()) return;
  const RecoverDirectory recover;
  if (recover.Handle() == kNoDirectory) return;
  const std::string space = HumanBytes(RecoverableBytes(recover, NowSeconds()));
  SetWindowText(window, FormatText(Translate(kFmtTitleWithSpace), Translate(kCaptionVok), space.c_str()));
}
