// SPDX-License-Identifier: GPL-3.0-or-later
// The tooltip a list shows for one of its items, as the user pointing at it would see it.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include <string>

namespace item_tooltip {

// As plain text; the tooltip is hidden again.
inline std::string ShownFor(QAbstractItemView* view, int row) {
  const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
  QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &help);
  QTextDocument tip;
  tip.setHtml(QToolTip::text());
  QToolTip::hideText();
  return tip.toPlainText().toStdString();
}

}  // namespace item_tooltip
