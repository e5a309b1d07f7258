// SPDX-License-Identifier: GPL-3.0-or-later
// A window that follows what other runs do: changes on disk it is told of, descriptors the loop
// reads for it, and the request to come to the front.
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

#include "gui/gui_internal.h"

namespace vokgui {

namespace {

// Changes come in bursts (a drop writes a file, then VOK.INI): the window hears of them once
// they have settled this long, and tries again this often while it is busy.
constexpr int kSettleMilliseconds = 100;
constexpr int kBusyRetryMilliseconds = 200;

// One window's watch, a child of its widget so that it goes with the window.
class ChangeWatch : public QObject {
 public:
  ChangeWatch(HWND window, QWidget* widget) : QObject(widget), window_(window) {
    setObjectName(QStringLiteral("vokChangeWatch"));
    settle_.setSingleShot(true);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ChangeWatch::Changed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ChangeWatch::Changed);
    connect(&settle_, &QTimer::timeout, this, &ChangeWatch::Tell);
  }

  void Set(UINT message, WPARAM wParam, const QStringList& paths) {
    message_ = message;
    wParam_ = wParam;
    QStringList wanted;
    for (const QString& path : paths) {
      if (QFileInfo::exists(path)) wanted.append(path);
    }
    QStringList watched = watcher_.files() + watcher_.directories();
    QStringList gone;
    for (const QString& path : watched) {
      if (!wanted.contains(path)) gone.append(path);
    }
    if (!gone.isEmpty()) watcher_.removePaths(gone);
    QStringList added;
    for (const QString& path : wanted) {
      if (!watched.contains(path)) added.append(path);
    }
    if (!added.isEmpty()) watcher_.addPaths(added);
  }

 private:
  void Changed() {
    if (!settle_.isActive()) settle_.start(kSettleMilliseconds);
  }

  // A procedure that runs (a command, a dialog, a box, a progress window) works on what the
  // window shows: the window hears of the change only once it is over. A window away, minimised
  // or hidden, is not told: it hears WM_SIZE as it comes back, and lists everything afresh then
  // (a long list would otherwise be read twice, once for nobody).
  void Tell() {
    if (!IsLive(window_)) return;
    const QWidget* top = window_->widget ? window_->widget->window() : nullptr;
    if (top != nullptr && (top->isMinimized() || !top->isVisible())) return;
    if (InProcedure() || !window_->enabled || QApplication::activeModalWidget() != nullptr) {
      settle_.start(kBusyRetryMilliseconds);
      return;
    }
    Send(window_, message_, wParam_, 0);
  }

  HWND window_;
  UINT message_ = 0;
  WPARAM wParam_ = 0;
  QFileSystemWatcher watcher_;
  QTimer settle_;
};

std::map<int, std::unique_ptr<QSocketNotifier>>& Notifiers() {
  static std::map<int, std::unique_ptr<QSocketNotifier>> notifiers;
  return notifiers;
}

}  // namespace

void WatchPaths(HWND window, UINT message, WPARAM wParam, const char* const* paths, std::size_t count) noexcept {
  if (!IsLive(window) || !window->widget) return;
  auto* watch = window->widget->findChild<ChangeWatch*>(QStringLiteral("vokChangeWatch"), Qt::FindDirectChildrenOnly);
  if (count == 0 || paths == nullptr) {
    delete watch;
    return;
  }
  if (watch == nullptr) watch = new ChangeWatch(window, window->widget);
  QStringList list;
  for (std::size_t i = 0; i < count; ++i) {
    if (paths[i] != nullptr) list.append(QString::fromLocal8Bit(paths[i]));
  }
  watch->Set(message, wParam, list);
}

void WatchDescriptor(int fd, GuiReadableProc proc, void* context) noexcept {
  EnsureApplication();
  Notifiers().erase(fd);
  if (proc == nullptr || fd < 0) return;
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [proc, context, fd] { proc(context, fd); });
  Notifiers()[fd] = std::move(notifier);
}

void BringWindowForward(HWND window) noexcept {
  if (!IsLive(window) || !window->widget) return;
  QWidget* main = window->widget->window();
  if (main->isMinimized()) main->showNormal();
  QWidget* front = TopmostVokWindow(window);
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) front = modal;
  if (front == nullptr) return;
  if (CanRaise()) {
    main->raise();
    front->raise();
  }
  front->activateWindow();
}

}  // namespace vokgui
