// The bar's window: the picture, its title, drops, the click and the menu.
#include "dropper/bar_window.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

#include "dropper/fill_states.h"
#include "dropper/vok_launcher.h"

namespace {

constexpr int kMargin = 4;

QPixmap DrawPicture(int state, qreal pixelRatio) {
  QSvgRenderer renderer(FillStateIcon(state));
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  const int side = qRound(BarWindow::kPictureSize * pixelRatio);
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  if (renderer.isValid()) {
    QPainter painter(&pixmap);
    renderer.render(&painter);
  }
  pixmap.setDevicePixelRatio(pixelRatio);
  return pixmap;
}

void LetIn(QDragMoveEvent* event) {
  if (event->possibleActions() & Qt::CopyAction) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->acceptProposedAction();
  }
}

QString RefusalText(const QStringList& refused) {
  return QStringLiteral("Only local files can be dropped on VOK. Not taken:\n%1").arg(refused.join(QLatin1Char('\n')));
}

}  // namespace

BarWindow::BarWindow(VokStarter starter, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), starter_(std::move(starter)) {
  setAcceptDrops(true);
  setFixedSize(kPictureSize + 2 * kMargin, kPictureSize + 2 * kMargin);
  ShowFillState(0);
}

void BarWindow::ShowFillState(int state) {
  state_ = state >= kFirstFillState && state <= kLastFillState ? state : 0;
  picture_ = DrawPicture(state_, devicePixelRatioF());
  const QString title = FillStateTitle(state_);
  setWindowTitle(title);
  setWindowIcon(QIcon(picture_));
  setToolTip(title);
  setAccessibleName(title);
  update();
  emit FillStateShown(state_, title);
}

bool BarWindow::TakeDrop(const QList<QUrl>& urls) {
  QStringList refused;
  QByteArrayList arguments = DropArguments(urls, &refused);
  if (!refused.isEmpty()) emit Complaint(RefusalText(refused));
  return !arguments.isEmpty() && Start(arguments);
}

void BarWindow::OpenVok() { Start(QByteArrayList()); }

bool BarWindow::Start(const QByteArrayList& arguments) {
  QString error;
  if (starter_(arguments, &error)) return true;
  emit Complaint(error);
  return false;
}

void BarWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(kMargin, kMargin, picture_);
}

void BarWindow::mousePressEvent(QMouseEvent* event) {
  pressedInside_ = event->button() == Qt::LeftButton;
}

void BarWindow::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressedInside_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressedInside_ = false;
  if (click) OpenVok();
}

void BarWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("&Open VOK"), this, &BarWindow::OpenVok);
  menu.addSeparator();
  menu.addAction(QStringLiteral("&Quit"), qApp, &QCoreApplication::quit);
  menu.exec(event->globalPos());
}

// Every drag is let in, so that what cannot be taken gets a message instead of a silent refusal;
// as a copy where the source allows one, for the reason dropEvent gives.
void BarWindow::dragEnterEvent(QDragEnterEvent* event) { LetIn(event); }

void BarWindow::dragMoveEvent(QDragMoveEvent* event) { LetIn(event); }

void BarWindow::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data == nullptr || !data->hasUrls()) {
    event->ignore();
    emit Complaint(QStringLiteral("Only files can be dropped on VOK."));
    return;
  }
  // Only a copy is ever reported: vok moves the files itself, and a source told of a move
  // would delete its original, even one vok had to leave where it was. A drop that passed
  // nothing on is reported as not taken at all.
  if (TakeDrop(data->urls()) && (event->possibleActions() & Qt::CopyAction)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}
