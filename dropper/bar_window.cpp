// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's window: the picture, its title, drops, the click, the menu and its place at an edge.
#include "dropper/bar_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QUrl>
#include <QWindow>

#include "dropper/fill_states.h"
#include "dropper/vok_launcher.h"
#include "platform/runtime_files.h"
#include "platform/translate.h"
#include "resources/texts.h"

namespace {

constexpr int kMargin = 4;
constexpr char kEmptyOption[] = "--empty";
constexpr char kUndoOption[] = "--undo";

// A utility window, not a dock: window managers keep docks above everything, and the bar must
// never hide one of VOK's questions. It takes no focus, so a click on it leaves the keyboard
// where it was.
constexpr Qt::WindowFlags kBarFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

// Wayland lets no program place its own windows.
bool CanPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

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
    : QWidget(parent, kBarFlags), starter_(std::move(starter)) {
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

void BarWindow::EmptyVok() { Start(QByteArrayList{kEmptyOption}); }

void BarWindow::UndoLastDrop() { Start(QByteArrayList{kUndoOption}); }

void BarWindow::FillMenu(QMenu* menu) {
  menu->addAction(QStringLiteral("&Open VOK"), this, &BarWindow::OpenVok);
  // There while the last drop can be undone: vok keeps its list in its runtime directory, and
  // a look at it costs less than the menu takes to open.
  QAction* undo = menu->addAction(QString::fromUtf8(Translate(kMenuUndoLastDrop)), this, &BarWindow::UndoLastDrop);
  undo->setVisible(LastDropMayBeUndone());
  connect(menu, &QMenu::aboutToShow, undo, [undo] { undo->setVisible(LastDropMayBeUndone()); });
  menu->addAction(QStringLiteral("&Empty VOK"), this, &BarWindow::EmptyVok);
  menu->addSeparator();
  menu->addAction(QStringLiteral("&Quit"), qApp, &QCoreApplication::quit);
}

void BarWindow::KeepTo(const BarPlace& place) {
  place_ = place;
  if (!CanPlaceWindows()) return;
  QScreen* screen = ScreenOf(place_);
  disconnect(screenWatch_);
  if (screen == nullptr) return;
  screenWatch_ = connect(screen, &QScreen::availableGeometryChanged, this, &BarWindow::ApplyPlace);
  ApplyPlace();
}

QScreen* BarWindow::ScreenOf(const BarPlace& place) const {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (!place.screen.isEmpty() && screen->name() == place.screen) return screen;
  }
  return QGuiApplication::primaryScreen();
}

void BarWindow::ApplyPlace() {
  QScreen* screen = ScreenOf(place_);
  if (screen == nullptr) return;
  if (windowHandle() != nullptr) windowHandle()->setScreen(screen);
  move(CornerOnEdge(place_, screen->availableGeometry(), size()));
}

// Wherever the drag let go, the bar goes to the nearest edge of the screen it was let go on.
void BarWindow::SettleAfterDrag() {
  QScreen* screen = QGuiApplication::screenAt(geometry().center());
  if (screen == nullptr) screen = ScreenOf(place_);
  if (screen == nullptr) return;
  BarPlace place = NearestPlace(geometry(), screen->availableGeometry());
  place.screen = screen->name();
  KeepTo(place);
  emit PlaceChosen(place_);
}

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
  dragging_ = false;
  pressGlobal_ = event->globalPosition().toPoint();
  pressCorner_ = pos();
}

// A press that moves further than a click may is a drag of the bar itself.
void BarWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedInside_ || !(event->buttons() & Qt::LeftButton) || !CanPlaceWindows()) return;
  const QPoint moved = event->globalPosition().toPoint() - pressGlobal_;
  if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  move(pressCorner_ + moved);
}

void BarWindow::mouseReleaseEvent(QMouseEvent* event) {
  const bool left = pressedInside_ && event->button() == Qt::LeftButton;
  pressedInside_ = false;
  if (left && dragging_) {
    dragging_ = false;
    SettleAfterDrag();
  } else if (left && rect().contains(event->position().toPoint())) {
    OpenVok();
  }
}

void BarWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillMenu(&menu);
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
