// The bar's window: VOK's fill-state picture to drop files on, click, or quit from its menu.
#pragma once

#include <QByteArrayList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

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

  // A drop: the local files start one drop run; everything else is refused with a complaint.
  // True when a run was started for some of them.
  bool TakeDrop(const QList<QUrl>& urls);
  // A click: a window run.
  void OpenVok();

 signals:
  // Something the user must be told: vok missing or failing, a drop refused.
  void Complaint(const QString& text);
  void FillStateShown(int state, const QString& title);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool Start(const QByteArrayList& arguments);

  VokStarter starter_;
  int state_ = 0;
  QPixmap picture_;
  bool pressedInside_ = false;
};
