// SPDX-License-Identifier: GPL-3.0-or-later
// What a list's tooltip tells of each item below its text, asked of vok as the tooltip shows.
// It watches the list's viewport from outside, as any item view's, so that it serves the list
// box whatever model stands behind it.
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

#include "gui/gui_internal.h"

namespace vokgui {

namespace {

constexpr char kTipsName[] = "vok-item-tips";

class ItemTips final : public QObject {
 public:
  ItemTips(HWND list, QAbstractItemView* view) : QObject(view), list_(list), view_(view) {
    setObjectName(QLatin1String(kTipsName));
    view->viewport()->installEventFilter(this);
  }
  void Ask(GuiItemTipProc proc, void* context) {
    proc_ = proc;
    context_ = context;
  }

 protected:
  // Ahead of the list's own tooltip, which shows the text alone.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || proc_ == nullptr) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    if (!index.isValid()) return false;
    char buffer[1024] = "";
    proc_(context_, list_, index.row(), buffer, sizeof buffer);
    QString text = index.data(Qt::DisplayRole).toString();
    if (buffer[0] != '\0') text += QLatin1Char('\n') + QString::fromUtf8(buffer);
    QToolTip::showText(help->globalPos(), PlainToolTip(text), view_->viewport(), view_->visualRect(index));
    return true;
  }

 private:
  HWND list_;
  QAbstractItemView* view_;
  GuiItemTipProc proc_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace

void SetListItemTips(HWND list, GuiItemTipProc proc, void* context) noexcept {
  if (!IsLive(list) || !list->widget) return;
  auto* view = qobject_cast<QAbstractItemView*>(list->widget.data());
  if (view == nullptr) return;
  auto* tips = dynamic_cast<ItemTips*>(view->findChild<QObject*>(QLatin1String(kTipsName), Qt::FindDirectChildrenOnly));
  if (tips == nullptr) tips = new ItemTips(list, view);
  tips->Ask(proc, context);
}

}  // namespace vokgui
