// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon: the bar's own picture, title and menu, kept in step with the bar.
#include "dropper/bar_tray.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "dropper/bar_window.h"

QSystemTrayIcon* ShowInTray(BarWindow* bar) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
  auto* tray = new QSystemTrayIcon(QIcon(bar->Picture()), bar);
  auto* menu = new QMenu(bar);
  bar->FillMenu(menu);
  tray->setContextMenu(menu);
  tray->setToolTip(bar->windowTitle());
  QObject::connect(bar, &BarWindow::FillStateShown, tray, [bar, tray](int, const QString& title) {
    tray->setIcon(QIcon(bar->Picture()));
    tray->setToolTip(title);
  });
  QObject::connect(tray, &QSystemTrayIcon::activated, bar, [bar](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) bar->OpenVok();
  });
  tray->show();
  return tray;
}
