// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's fill state in the desktop's system tray as well, where the desktop has one.
#pragma once

class BarWindow;
class QSystemTrayIcon;

// The bar's picture, title and menu as a tray icon that follows the bar; a click on it opens
// VOK. nullptr, and nothing shown, when there is no system tray.
QSystemTrayIcon* ShowInTray(BarWindow* bar);
