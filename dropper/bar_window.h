// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's window: VOK's fill-state picture to drop files on, click, move along the screen's
// edges, or quit from its menu.
#pragma once

#include <QByteArrayList>
#include <QMetaObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "dropper/bar_place.h"

class QMenu;
class QScreen;

// Starts vok with the arguments; false, with the reason in error, when it could not.
using VokStarter = std::function<bool(const QByteArrayList& arguments, QString* error)>;

class BarWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPictureSize = 64;

  explicit BarWindow(VokStarter starter, QWidget* parent = nullptr);

  // Shows the picture of a fill state and names it in the title; 0 is the state before any
  // is known.
  void ShowFillState(int state);
  int ShownFillState() const { return state_; }
  QPixmap Picture() const { return picture_; }

  // A drop: the local files start one drop run; everything else is refused with a complaint.
  // True when a run was started for some of them.
  bool TakeDrop(const QList<QUrl>& urls);
  // A click: a window run.
  void OpenVok();
  // vok's own question comes first: the bar only starts it.
  void EmptyVok();
  // vok puts back what the last drop moved, with its own questions.
  void UndoLastDrop();
  // The commands of the bar's menu (and of its tray icon's): Open VOK, Undo last drop (while
  // there is one to undo), Empty VOK, Quit.
  void FillMenu(QMenu* menu);

  // Keeps the bar to that place on its screen, now and whenever the screen's free area
  // changes. Where windows cannot place themselves (Wayland) the place is only remembered.
  void KeepTo(const BarPlace& place);
  BarPlace Place() const { return place_; }

 signals:
  // Something the user must be told: vok missing or failing, a drop refused.
  void Complaint(const QString& text);
  void FillStateShown(int state, const QString& title);
  // The user dragged the bar to a new place.
  void PlaceChosen(const BarPlace& place);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool Start(const QByteArrayList& arguments);
  QScreen* ScreenOf(const BarPlace& place) const;
  void ApplyPlace();
  void SettleAfterDrag();

  VokStarter starter_;
  int state_ = 0;
  QPixmap picture_;
  BarPlace place_;
  QMetaObject::Connection screenWatch_;
  bool pressedInside_ = false;
  bool dragging_ = false;
  QPoint pressGlobal_;
  QPoint pressCorner_;
};
