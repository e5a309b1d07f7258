// SPDX-License-Identifier: GPL-3.0-or-later
// Windows from templates, the message loop, sent and posted messages, modal dialogs and keys.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <map>
#include <unordered_set>

#include "gui/gui_internal.h"
#include "platform/translate.h"
#include "resources/qt_words.h"

namespace vokgui {

namespace {

// A window class registered by RegisterClass.
struct ClassRecord {
  Procedure proc;
  HICON icon = nullptr;
};

class Poster;

struct ModuleState {
  std::unordered_set<HWND> live;
  std::map<std::string, ClassRecord> classes;  // by lower-case name
  std::vector<HWND> modalStack;                // the modal dialogs running, innermost last
  QEventLoop* mainLoop = nullptr;
  bool quitReceived = false;
  int quitCode = 0;
  GuiDialogShownProc shownHook = nullptr;
  void* shownContext = nullptr;
  Poster* poster = nullptr;
  int procedureDepth = 0;  // VOK's procedures running now, one inside another
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

// Posted messages and the quit message, queued as events and handled in order by whichever
// event loop runs: the main loop, a modal dialog's or a message box's.
class PostedMessage : public QEvent {
 public:
  static QEvent::Type TypeId() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  PostedMessage(HWND w, UINT m, WPARAM wp, LPARAM lp)
      : QEvent(TypeId()), window(w), message(m), wParam(wp), lParam(lp) {}
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class Poster : public QObject {
 protected:
  void customEvent(QEvent* event) override {
    if (event->type() != PostedMessage::TypeId()) return;
    auto* posted = static_cast<PostedMessage*>(event);
    if (posted->message == WM_QUIT) {
      State().quitReceived = true;
      State().quitCode = static_cast<int>(posted->wParam);
      if (State().mainLoop) State().mainLoop->exit(State().quitCode);
      return;
    }
    if (IsLive(posted->window)) Send(posted->window, posted->message, posted->wParam, posted->lParam);
  }
};

Poster* ThePoster() {
  if (State().poster == nullptr) State().poster = new Poster;
  return State().poster;
}

bool HasCaption(std::uint32_t style) { return (style & WS_CAPTION) == WS_CAPTION; }

// A window run by a dialog procedure, as Options and Set Dir are; the main window is not.
bool IsDialog(HWND window) { return window->dialogProc && !window->windowProc; }

// WM_SIZE with the window's client size, as a window system sends it when a window is shown
// or restored.
void SendSize(HWND window) {
  QSize size = window->widget->size();
  Send(window, WM_SIZE, 0,
       MAKELPARAM(static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height())));
}

// The top level of a window or dialog: turns the window system's close, move and restore into
// messages.
class TopLevel : public QWidget {
 public:
  explicit TopLevel(HWND record) : record_(record) {}

 protected:
  // A window that comes back, un-minimised or shown again after it was hidden, hears WM_SIZE as
  // it did when first shown: for the main window that is the one passive way to see files
  // dropped while it was open.
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
      away_ = true;
    } else {
      ComeBack();
    }
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    away_ = true;
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    ComeBack();
  }

  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) {
      ShowFocus();
      BringModalForward();
    }
    return handled;
  }

  // The focus shows from the start, as a dialog manager shows it: a keyboard user sees where
  // the keyboard is before the first Tab.
  void ShowFocus() {
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = focusWidget()) focused->update();
  }

  // A window under a modal dialog or box takes no input. When the window system makes it active
  // all the same (a click on it), the dialog comes forward instead and keeps the keyboard.
  void BringModalForward() {
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (modal.isNull() || modal == this || !modal->isVisible() || !IsBlockedBy(modal)) return;
    QTimer::singleShot(0, modal, [modal] {
      if (modal.isNull() || !modal->isVisible()) return;
      if (CanRaise()) modal->raise();
      modal->activateWindow();
    });
  }

  // Whether this window is among those the modal one stands over (its owners, in turn).
  bool IsBlockedBy(QWidget* modal) const {
    const QWindow* own = windowHandle();
    for (const QWindow* w = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr; w;
         w = w->transientParent()) {
      if (w == own) return true;
    }
    return false;
  }

  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    // A window disabled under a modal dialog takes no input, its close box included.
    if (!IsLive(record_) || !record_->enabled) return;
    if (record_->windowProc) {
      Send(record_, WM_CLOSE, 0, 0);
    } else if (Send(record_, WM_CLOSE, 0, 0) == 0) {
      Send(record_, WM_COMMAND, IDCANCEL, 0);  // a dialog's default answer to its close box
    }
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (!IsLive(record_) || OnWayland()) return;
    QPoint corner = pos();  // the outer (frame) corner
    Send(record_, WM_MOVE, 0,
         MAKELPARAM(static_cast<std::uint16_t>(corner.x()), static_cast<std::uint16_t>(corner.y())));
  }
  void paintEvent(QPaintEvent*) override {
    if (HasCaption(record_->style)) return;
    // A window without a caption bar draws its own dialog frame, so it does not melt into
    // what lies beneath it.
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(1, 1, width() - 3, 1);
    painter.drawLine(1, 1, 1, height() - 3);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(1, height() - 2, width() - 2, height() - 2);
    painter.drawLine(width() - 2, 1, width() - 2, height() - 2);
  }

  // Once per return, whichever of the window system's events tells of it first.
  void ComeBack() {
    if (!away_ || !isVisible() || isMinimized() || !IsLive(record_) || !record_->shown) return;
    away_ = false;
    SendSize(record_);
  }

 private:
  HWND record_;
  bool away_ = false;  // minimised or hidden since it was last shown
};

// The dialog manager's view of the controls.

bool Usable(HWND control) {
  return control->enabled && control->widget && control->widget->isVisibleTo(control->widget->window());
}
bool IsRadio(HWND control) { return control != nullptr && control->className == "borradio"; }
bool TakesFocus(HWND control) { return Usable(control) && control->widget->focusPolicy() != Qt::NoFocus; }

// The radios of a control's group, in template order.
std::vector<HWND> RadiosOfGroup(HWND radio) {
  std::vector<HWND> members;
  auto* button = qobject_cast<QAbstractButton*>(radio->widget.data());
  QButtonGroup* group = button ? button->group() : nullptr;
  for (HWND control : radio->owner->controls) {
    auto* other = qobject_cast<QAbstractButton*>(control->widget.data());
    if (control == radio || (group && other && other->group() == group)) members.push_back(control);
  }
  return members;
}

// Where the focus lands in a group of radios: its checked radio, else its tab stop. nullptr
// when no radio of the group is a tab stop, or none can take the focus.
HWND StopOfGroup(HWND radio) {
  const std::vector<HWND> members = RadiosOfGroup(radio);
  auto isTabStop = [](HWND member) { return (member->style & WS_TABSTOP) != 0; };
  if (std::none_of(members.begin(), members.end(), isTabStop)) return nullptr;
  for (HWND member : members) {
    if (TakesFocus(member) && Send(member, BM_GETCHECK, 0, 0) == BST_CHECKED) return member;
  }
  for (HWND member : members) {
    if (TakesFocus(member) && (member->style & WS_TABSTOP)) return member;
  }
  return nullptr;
}

// The controls Tab stops at, in template order: one for each group of radios.
std::vector<HWND> TabStops(HWND window) {
  std::vector<HWND> stops;
  for (HWND control : window->controls) {
    HWND stop = nullptr;
    if (IsRadio(control)) {
      stop = StopOfGroup(control);
    } else if ((control->style & WS_TABSTOP) && TakesFocus(control)) {
      stop = control;
    }
    if (stop && std::find(stops.begin(), stops.end(), stop) == stops.end()) stops.push_back(stop);
  }
  return stops;
}

// Where the focus goes when a dialog opens: its first tab stop (a group of radios at its checked
// one, so that a Space there changes nothing).
HWND FirstTabStop(HWND dialog) {
  const std::vector<HWND> stops = TabStops(dialog);
  return stops.empty() ? nullptr : stops.front();
}

// Keys a window handles itself, as a dialog manager does: Enter, Escape, Tab and Shift+Tab among
// the tab stops in template order, the arrow keys within a group of radios, and the Alt mnemonics.
class KeyFilter : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return false;
    HWND window = RecordOf(widget->window());
    if (window == nullptr || window->kind == Kind::Control || !window->enabled) return false;
    return HandleKey(window, RecordOf(widget), static_cast<QKeyEvent*>(event));
  }

 private:
  // target: the control the key went to, if any.
  static bool HandleKey(HWND window, HWND target, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int code = key->key();
    if ((code == Qt::Key_Return || code == Qt::Key_Enter) && mods == Qt::NoModifier) {
      if (!IsDialog(window) || !OpenEntryOnEnter(target)) {
        PressDefault(window);
      }
      return true;
    }
    if (code == Qt::Key_Escape && mods == Qt::NoModifier) {
      Send(window, WM_COMMAND, IDCANCEL, 0);
      return true;
    }
    if (code == Qt::Key_Tab && mods == Qt::NoModifier) return MoveToTabStop(window, target, kForward);
    if ((code == Qt::Key_Backtab || code == Qt::Key_Tab) && mods == Qt::ShiftModifier) {
      return MoveToTabStop(window, target, kBackward);
    }
    if (mods == Qt::NoModifier && IsRadio(target)) {
      if (code == Qt::Key_Up || code == Qt::Key_Left) return MoveInGroup(target, kBackward);
      if (code == Qt::Key_Down || code == Qt::Key_Right) return MoveInGroup(target, kForward);
    }
    if (mods == Qt::AltModifier && code >= Qt::Key_A && code <= Qt::Key_Z) {
      return PressMnemonic(window, 'A' + (code - Qt::Key_A));
    }
    if (mods == Qt::AltModifier && code >= Qt::Key_0 && code <= Qt::Key_9) {
      return PressMnemonic(window, '0' + (code - Qt::Key_0));
    }
    return false;
  }

  static constexpr int kForward = 1;
  static constexpr int kBackward = -1;

  static bool MoveToTabStop(HWND window, HWND target, int step) {
    const std::vector<HWND> stops = TabStops(window);
    if (stops.empty()) return true;
    const HWND from = IsRadio(target) ? StopOfGroup(target) : target;
    const auto at = std::find(stops.begin(), stops.end(), from);
    const int n = static_cast<int>(stops.size());
    int next = step > 0 ? 0 : n - 1;
    if (at != stops.end()) next = (static_cast<int>(at - stops.begin()) + step + n) % n;
    stops[static_cast<std::size_t>(next)]->widget->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

  // An arrow key moves to the next radio of the group, round at its ends, and checks it.
  static bool MoveInGroup(HWND radio, int step) {
    std::vector<HWND> members = RadiosOfGroup(radio);
    std::erase_if(members, [radio](HWND m) { return m != radio && !TakesFocus(m); });
    const int n = static_cast<int>(members.size());
    const int at = static_cast<int>(std::find(members.begin(), members.end(), radio) - members.begin());
    HWND next = members[static_cast<std::size_t>((at + step + n) % n)];
    next->widget->setFocus(Qt::OtherFocusReason);
    if (next != radio) PressButton(next);
    return true;
  }

  // The button Enter presses (the focused push button, else the default one); without one the
  // OK command, as a dialog manager gives it.
  static void PressDefault(HWND window) {
    if (HWND button = ButtonForEnter(window)) {
      if (Usable(button)) PressButton(button);
      return;
    }
    Send(window, WM_COMMAND, IDOK, 0);
  }

  // The controls whose text can carry a mnemonic; a text the program shows as it is (a path, a
  // name typed) carries none.
  static bool HasMnemonic(HWND control, int letter) {
    const std::string& kind = control->className;
    const bool named = kind == "borbtn" || kind == "borradio" || kind == "borshade" ||
                       (kind == "static" && !(control->style & SS_NOPREFIX));
    return named && MnemonicOf(control->text) == letter;
  }

  // The control the focus goes to for a label's or a panel's mnemonic: the control the label
  // names, else the next one in template order that takes the focus (a group at its stop).
  static HWND FocusTargetAfter(HWND window, std::size_t index) {
    HWND label = window->controls[index];
    if (label->labelFor != 0) {
      HWND named = FindControl(window, label->labelFor);
      return named && TakesFocus(named) ? named : nullptr;
    }
    for (std::size_t j = index + 1; j < window->controls.size(); ++j) {
      HWND next = window->controls[j];
      if (IsRadio(next)) {
        if (HWND stop = StopOfGroup(next)) return stop;
      } else if (TakesFocus(next)) {
        return next;
      }
    }
    return nullptr;
  }

  static bool PressMnemonic(HWND window, int letter) {
    for (std::size_t i = 0; i < window->controls.size(); ++i) {
      HWND control = window->controls[i];
      if (!HasMnemonic(control, letter)) continue;
      if (control->className == "borbtn" || IsRadio(control)) {
        if (!Usable(control)) return true;
        if (IsRadio(control)) control->widget->setFocus(Qt::ShortcutFocusReason);
        PressButton(control);
        return true;
      }
      if (HWND target = FocusTargetAfter(window, i)) target->widget->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    return false;
  }
};

Qt::WindowFlags FlagsFor(std::uint32_t style, Kind kind) {
  Qt::WindowFlags flags = (kind == Kind::Window ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
  if (HasCaption(style)) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

void Register(HWND record) { State().live.insert(record); }

// A window's outer size, its frame included. Before the window system has framed it, the frame
// is taken to be a title bar of the style's height.
QSize OuterSize(QWidget* widget) {
  QSize outer = widget->frameGeometry().size();
  if (outer == widget->size() && widget->windowFlags().testFlag(Qt::WindowTitleHint)) {
    outer.rheight() += QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  }
  return outer;
}

// The point nearest to at where a window of the outer size lies wholly inside room; room's top
// left corner for a window larger than room.
QPoint KeptInside(QPoint at, QSize outer, const QRect& room) {
  int x = std::max(room.left(), std::min(at.x(), room.left() + room.width() - outer.width()));
  int y = std::max(room.top(), std::min(at.y(), room.top() + room.height() - outer.height()));
  return {x, y};
}

// The screen a window there is on: the one holding its centre, else the one nearest to it.
QScreen* ScreenOf(const QRect& place) {
  if (QScreen* screen = QGuiApplication::screenAt(place.center())) return screen;
  QScreen* nearest = QGuiApplication::primaryScreen();
  long long best = -1;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    const QPoint c = place.center();
    long long dx = std::max({g.left() - c.x(), 0, c.x() - g.right()});
    long long dy = std::max({g.top() - c.y(), 0, c.y() - g.bottom()});
    if (best < 0 || dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = screen;
    }
  }
  return nearest;
}

// Where a top-level window asked to go at lies wholly on the available part of its screen: a
// saved position can lie off the screen, or show no more than the title bar.
QPoint OnScreen(QWidget* widget, QPoint at) {
  const QSize outer = OuterSize(widget);
  QScreen* screen = ScreenOf(QRect(at, outer));
  return screen ? KeptInside(at, outer, screen->availableGeometry()) : at;
}

// Where a dialog goes: its template position in the owner's client area, kept on the owner's
// screen.
void PlaceDialog(HWND dialog, const DialogTemplate& tpl, HWND owner) {
  if (OnWayland()) return;
  QPoint origin(0, 0);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (owner && owner->widget) {
    origin = owner->widget->geometry().topLeft();
    if (owner->widget->screen()) screen = owner->widget->screen();
  }
  QPoint at = origin + QPoint(UnitsToX(tpl.x, dialog->charWidth), UnitsToY(tpl.y, dialog->charHeight));
  if (screen) at = KeptInside(at, OuterSize(dialog->widget), screen->availableGeometry());
  dialog->widget->move(at);
}

// The class a template names: BorDlg (no procedure of its own) or one registered with
// RegisterClass; anyClass lets the picture tool show the rest. False for an unknown class.
bool FindClass(const DialogTemplate& tpl, ClassNeed need, ClassRecord* found) {
  std::string className = LowerCase(tpl.className);
  if (auto it = State().classes.find(className); it != State().classes.end()) {
    *found = it->second;
    return true;
  }
  *found = ClassRecord{};
  if (className == "bordlg" || need == ClassNeed::AnyClass) return true;
  std::fprintf(stderr, "vok: the window class %s of %s is not registered\n", tpl.className, tpl.name);
  return false;
}

// The window itself, at the template's size, without controls yet.
HWND BuildWindow(const DialogTemplate& tpl, HWND owner, Procedure proc, Kind kind, const ClassRecord& windowClass) {
  auto* record = new HWND__;
  record->kind = kind;
  record->windowProc = windowClass.proc;
  record->dialogProc = proc;
  record->owner = owner;
  record->className = LowerCase(tpl.className);
  record->templateName = tpl.name;
  record->style = tpl.style;
  record->text = Text(tpl.caption);
  record->font = TemplateFont(tpl);
  MeasureFont(record->font, &record->charWidth, &record->charHeight);
  Register(record);

  auto* widget = new TopLevel(record);
  record->widget = widget;
  SetRecordOf(widget, record);
  MakeAccessible(record);
  widget->setWindowFlags(FlagsFor(tpl.style, kind));
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  widget->setFont(record->font);
  PaintDialogColours(widget);
  widget->setWindowTitle(TitleText(record->text));
  widget->setWindowIcon(IconOf(windowClass.icon));
  widget->setFixedSize(UnitsToX(tpl.cx, record->charWidth), UnitsToY(tpl.cy, record->charHeight));
  if (kind == Kind::Window && !OnWayland()) {
    widget->move(UnitsToX(tpl.x, record->charWidth), UnitsToY(tpl.y, record->charHeight));
  }
  return record;
}

// One control of the template, placed in the window; false for a class the library lacks.
bool AddControl(HWND window, const ControlTemplate& control) {
  auto* child = new HWND__;
  child->kind = Kind::Control;
  child->owner = window;
  child->id = control.id;
  child->className = LowerCase(control.className);
  child->style = control.style;
  child->text = Text(control.text);
  child->enabled = (control.style & WS_DISABLED) == 0;
  child->labelFor = control.labelFor;
  child->font = window->font;
  child->charWidth = window->charWidth;
  child->charHeight = window->charHeight;
  QWidget* w = CreateControl(child, control, window->widget);
  if (w == nullptr) {
    std::fprintf(stderr, "vok: %s has a control of the unknown class %s\n", window->templateName.c_str(),
                 control.className);
    delete child;
    return false;
  }
  Register(child);
  child->widget = w;
  SetRecordOf(w, child);
  MakeAccessible(child);
  window->controls.push_back(child);
  w->setGeometry(UnitsToX(control.x, window->charWidth), UnitsToY(control.y, window->charHeight),
                 UnitsToX(control.cx, window->charWidth), UnitsToY(control.cy, window->charHeight));
  FinishGeometry(child);
  w->setEnabled(child->enabled);
  w->setVisible((control.style & WS_VISIBLE) != 0);
  return true;
}

// A window with an owner stays above it, as the window system is told: on Wayland too, where a
// parent is the one way a program has to keep a dialog above its window.
void AttachToOwner(HWND window, HWND owner) {
  if (!owner || !owner->widget) return;
  QWidget* widget = window->widget;
  widget->winId();
  if (widget->windowHandle() && owner->widget->window()->windowHandle()) {
    widget->windowHandle()->setTransientParent(owner->widget->window()->windowHandle());
  }
}

// Builds the window and its controls from a template: the window, its WM_CREATE (which may
// refuse it), the controls in template order, and its place over its owner.
HWND CreateFromTemplate(const DialogTemplate* tpl, HWND owner, Procedure proc, Kind kind, ClassNeed need) {
  EnsureApplication();
  ClassRecord windowClass;
  if (!FindClass(*tpl, need, &windowClass)) return nullptr;
  HWND window = BuildWindow(*tpl, owner, proc, kind, windowClass);
  if (window->windowProc && Send(window, WM_CREATE, 0, 0) == -1) {
    vokgui::DestroyWindow(window);
    return nullptr;
  }
  if (!IsLive(window)) return nullptr;
  for (const ControlTemplate& control : tpl->controls) {
    if (!AddControl(window, control)) {
      vokgui::DestroyWindow(window);
      return nullptr;
    }
  }
  GroupRadios(window);
  NameByLabels(window);
  // Panels are drawn beneath the controls they frame, whatever their place in the template.
  for (HWND control : window->controls) {
    if (control->className == "borshade") control->widget->lower();
  }
  if (kind == Kind::Dialog) PlaceDialog(window, *tpl, owner);
  AttachToOwner(window, owner);
  return window;
}

HWND CreateFromTemplate(const char* templateName, HWND owner, Procedure proc, Kind kind, ClassNeed need) {
  const DialogTemplate* tpl = templateName ? FindDialogTemplate(templateName) : nullptr;
  if (tpl == nullptr) {
    std::fprintf(stderr, "vok: no dialog template named %s\n", templateName ? templateName : "(none)");
    return nullptr;
  }
  return CreateFromTemplate(tpl, owner, proc, kind, need);
}

void SetEnabled(HWND window, bool enable) {
  window->enabled = enable;
  if (window->widget) window->widget->setEnabled(enable);
}

void Activate(HWND window) {
  if (!window || !window->widget || !window->widget->isVisible()) return;
  if (CanRaise()) window->widget->raise();
  window->widget->activateWindow();
}

void CallShownHook(HWND dialog) {
  if (!IsLive(dialog) || dialog->ended || !State().shownHook) return;
  State().shownHook(State().shownContext, dialog, dialog->templateName.c_str());
}

}  // namespace

void EnsureApplication() {
  if (QApplication::instance() != nullptr) {
    static bool prepared = false;
    if (!prepared) {
      prepared = true;
      qApp->setQuitOnLastWindowClosed(false);
      qApp->installEventFilter(new KeyFilter);
      InstallQtTranslations(qApp, TranslateInContext, CatalogueLanguage());
    }
    return;
  }
  static int argc = 1;
  static char name[] = "vok";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setApplicationName("vok");
  EnsureApplication();
}

// Every role is set, in every state: a dark desktop palette would otherwise leave some of them
// dark (a radio's dot, a scroll bar, the selection) on VOK's own light grey.
void PaintDialogColours(QWidget* widget) {
  const QColor grey(192, 192, 192);
  const QColor darkGrey(128, 128, 128);
  // Dark enough to read on the grey (five to one), light enough to tell from enabled black.
  const QColor disabledText(72, 72, 72);
  QPalette palette(Qt::black, grey, Qt::white, darkGrey, QColor(160, 160, 160), Qt::black, Qt::white, Qt::white, grey);
  palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::AlternateBase, QColor(240, 240, 240));
  palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(0, 0, 128));
  palette.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
  palette.setColor(QPalette::PlaceholderText, QColor(96, 96, 96));
  palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  palette.setColor(QPalette::ToolTipText, Qt::black);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(QPalette::Disabled, role, disabledText);
  }
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

bool IsLive(HWND window) { return window != nullptr && State().live.count(window) != 0 && window->alive; }

HWND RecordOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    QVariant v = w->property("vokWindow");
    if (v.isValid()) {
      auto record = static_cast<HWND>(v.value<void*>());
      return IsLive(record) ? record : nullptr;
    }
    if (w->isWindow()) break;
  }
  return nullptr;
}

void SetRecordOf(QWidget* widget, HWND window) { widget->setProperty("vokWindow", QVariant::fromValue<void*>(window)); }

HWND FindControl(HWND dialog, int id) {
  if (!IsLive(dialog)) return nullptr;
  for (HWND control : dialog->controls) {
    if (control->id == id) return control;
  }
  return nullptr;
}

bool CanRaise() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(window)) return 0;
  if (window->kind == Kind::Control) {
    return window->behaviour ? window->behaviour->Message(message, wParam, lParam) : 0;
  }
  const Procedure& proc = window->windowProc ? window->windowProc : window->dialogProc;
  if (!proc) return vokgui::CtlDefWindowProc(window, message, wParam, lParam);
  struct Depth {
    Depth() { ++State().procedureDepth; }
    ~Depth() { --State().procedureDepth; }
  } depth;
  return proc(window, message, wParam, lParam);
}

bool InProcedure() { return State().procedureDepth > 0; }

void Notify(HWND control, UINT code) {
  if (!IsLive(control) || !IsLive(control->owner)) return;
  Send(control->owner, WM_COMMAND, static_cast<WPARAM>(control->id & 0xFFFF), MAKELPARAM(0, static_cast<std::uint16_t>(code)));
}

QWidget* TopmostVokWindow(HWND owner) {
  for (auto it = State().modalStack.rbegin(); it != State().modalStack.rend(); ++it) {
    if (IsLive(*it) && (*it)->widget && (*it)->widget->isVisible()) return (*it)->widget;
  }
  return IsLive(owner) && owner->widget ? owner->widget->window() : nullptr;
}

// The window calls.

HWND CtlCreateDialog(HINSTANCE, const char* templateName, HWND parent, GuiMessageProc proc, void* context) noexcept {
  HWND window = CreateFromTemplate(templateName, IsLive(parent) ? parent : nullptr, Procedure{proc, context},
                                   Kind::Window, ClassNeed::Registered);
  if (window && IsDialog(window)) {
    if (Send(window, WM_INITDIALOG, 0, 0) != 0 && IsLive(window)) {
      if (HWND first = FirstTabStop(window)) first->widget->setFocus();
    }
  }
  return IsLive(window) ? window : nullptr;
}

LRESULT CtlDialogBox(HINSTANCE, const char* templateName, HWND owner, GuiMessageProc proc, void* context) noexcept {
  if (!IsLive(owner)) owner = nullptr;
  HWND dialog = CreateFromTemplate(templateName, owner, Procedure{proc, context}, Kind::Dialog, ClassNeed::Registered);
  if (dialog == nullptr) return -1;
  const bool ownerWasEnabled = owner && owner->enabled;
  // The control that had the focus gets it back when the dialog ends, as the user left it.
  QPointer<QWidget> ownerFocus = owner && owner->widget ? owner->widget->focusWidget() : nullptr;
  if (ownerWasEnabled) SetEnabled(owner, false);
  State().modalStack.push_back(dialog);
  // Modal to the window system too: the dialog stays above its owner and keeps the keyboard.
  // It blocks only its owners, never the help window.
  if (owner) dialog->widget->setWindowModality(Qt::WindowModal);

  LRESULT init = Send(dialog, WM_INITDIALOG, 0, 0);
  if (IsLive(dialog) && !dialog->ended) {
    ShowIfPending(owner);
    dialog->widget->show();
    dialog->shown = true;
    Activate(dialog);
    if (HWND first = init != 0 ? FirstTabStop(dialog) : nullptr) first->widget->setFocus(Qt::TabFocusReason);
    QMetaObject::invokeMethod(ThePoster(), [dialog] { CallShownHook(dialog); }, Qt::QueuedConnection);
    QEventLoop loop;
    dialog->loop = &loop;
    if (!dialog->ended) loop.exec();
    if (IsLive(dialog)) dialog->loop = nullptr;
  }
  LRESULT result = dialog->result;

  std::erase(State().modalStack, dialog);
  if (ownerWasEnabled && IsLive(owner)) SetEnabled(owner, true);
  if (IsLive(dialog)) vokgui::DestroyWindow(dialog);
  if (IsLive(owner)) {
    Activate(owner);
    if (ownerFocus && ownerFocus->isEnabled() && ownerFocus->isVisible()) ownerFocus->setFocus(Qt::OtherFocusReason);
  }
  return result;
}

LRESULT CtlDefWindowProc(HWND window, UINT message, WPARAM, LPARAM lParam) noexcept {
  if (!IsLive(window)) return 0;
  if (message == WM_CLOSE) vokgui::DestroyWindow(window);
  // The window's title, as the default procedure sets it.
  if (message == WM_SETTEXT && window->kind != Kind::Control && window->widget) {
    window->text = Text(reinterpret_cast<const char*>(lParam));
    window->widget->setWindowTitle(TitleText(window->text));
  }
  return 0;
}

int RegisterClass(const char* className, HICON icon, GuiMessageProc proc, void* context) noexcept {
  EnsureApplication();
  if (className == nullptr || proc == nullptr) return false;
  std::string name = LowerCase(className);
  if (name == "bordlg") return false;  // the library's own
  // Registering a class again replaces it: each test run of a window registers it anew.
  State().classes[name] = ClassRecord{Procedure{proc, context}, icon};
  return true;
}

void ShowWindow(HWND window, int showCommand) noexcept {
  if (!IsLive(window) || !window->widget) return;
  if (showCommand == SW_HIDE) {
    window->widget->hide();
    return;
  }
  // A window shown for the first time hears WM_SIZE before it goes on screen, so that it first
  // appears with its contents (the main window with its list filled). A dialog or a box that
  // this first WM_SIZE opens over it puts it on screen first.
  if (!window->shown && window->kind != Kind::Control) {
    window->shown = true;
    window->showPending = true;
    SendSize(window);
    if (!IsLive(window)) return;
  }
  window->showPending = false;
  window->widget->show();
  Activate(window);
}

void ShowIfPending(HWND window) {
  if (!IsLive(window) || !window->showPending || !window->widget) return;
  window->showPending = false;
  window->widget->show();
  Activate(window);
}

int DestroyWindow(HWND window) noexcept {
  if (!IsLive(window)) return false;
  if (window->kind != Kind::Control) {
    if (window->windowProc || window->dialogProc) Send(window, WM_DESTROY, 0, 0);
    if (!IsLive(window)) return true;  // destroyed again from its own WM_DESTROY
  }
  window->alive = false;
  for (HWND control : window->controls) control->alive = false;
  State().live.erase(window);
  for (HWND control : window->controls) State().live.erase(control);
  if (window->loop) {
    window->ended = true;
    window->loop->exit();
  }
  if (window->widget) {
    window->widget->hide();
    window->widget->deleteLater();
  }
  // The records stay allocated: a handle kept by a procedure must never lead to freed memory.
  return true;
}

int SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, unsigned flags) noexcept {
  if (!IsLive(window) || !window->widget) return false;
  QWidget* w = window->widget;
  if (!(flags & SWP_NOSIZE) && window->kind == Kind::Control) w->resize(cx, cy);
  if (!(flags & SWP_NOMOVE)) {
    if (window->kind == Kind::Control) {
      w->move(x, y);
    } else if (!OnWayland()) {
      w->move(OnScreen(w, QPoint(x, y)));
    }
  }
  if (!(flags & SWP_NOZORDER) && window->kind != Kind::Control && CanRaise()) w->raise();
  return true;
}

int GetSystemMetrics(int index) noexcept {
  QScreen* screen = QGuiApplication::primaryScreen();
  switch (index) {
    case SM_CXSCREEN:
      return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
      return screen ? screen->geometry().height() : 0;
    case SM_CYCAPTION:
      return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    case SM_CXBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    default:
      return 0;
  }
}

void PostQuitMessage(int exitCode) noexcept {
  QCoreApplication::postEvent(ThePoster(), new PostedMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0));
}

int RunMessageLoop(HWND) noexcept {
  ModuleState& state = State();
  if (!state.quitReceived) {
    QEventLoop loop;
    state.mainLoop = &loop;
    loop.exec();
    state.mainLoop = nullptr;
  }
  state.quitReceived = false;
  return state.quitCode;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return Send(window, message, wParam, lParam);
}

int PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (!IsLive(window)) return false;
  QCoreApplication::postEvent(ThePoster(), new PostedMessage(window, message, wParam, lParam));
  return true;
}

HWND GetDlgItem(HWND dialog, int id) noexcept {
  HWND control = FindControl(dialog, id);
  assert(control != nullptr || !IsLive(dialog));  // an id the template does not have
  return control;
}

int GetDlgCtrlID(HWND control) noexcept { return IsLive(control) && control->kind == Kind::Control ? control->id : 0; }

HWND GetParent(HWND window) noexcept {
  if (!IsLive(window)) return nullptr;
  return IsLive(window->owner) ? window->owner : nullptr;
}

// Like Windows, the answer is whether the window was disabled before.
int EnableWindow(HWND window, int enable) noexcept {
  if (!IsLive(window)) return false;
  bool wasDisabled = !window->enabled;
  SetEnabled(window, enable != 0);
  return wasDisabled;
}

int IsWindowEnabled(HWND window) noexcept { return IsLive(window) && window->enabled; }

HWND SetFocus(HWND window) noexcept {
  HWND previous = GetFocus();
  if (IsLive(window) && window->widget && window->enabled) window->widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

// The focused control of the active window; while no window is active (a window system that
// has not yet activated the window), that of the innermost modal dialog or the main window.
HWND GetFocus() noexcept {
  if (HWND focused = RecordOf(QApplication::focusWidget())) return focused;
  QWidget* top = nullptr;
  for (auto it = State().modalStack.rbegin(); it != State().modalStack.rend() && !top; ++it) {
    if (IsLive(*it)) top = (*it)->widget;
  }
  if (!top) {
    for (HWND window : State().live) {
      if (window->kind == Kind::Window && window->widget && window->widget->isVisible()) top = window->widget;
    }
  }
  return top ? RecordOf(top->focusWidget()) : nullptr;
}

void SetDlgItemText(HWND dialog, int id, const char* text) noexcept {
  HWND control = vokgui::GetDlgItem(dialog, id);
  if (!IsLive(control)) return;
  control->text = Text(text);
  if (control->behaviour) control->behaviour->TextChanged();
}

std::size_t GetDlgItemText(HWND dialog, int id, char* buffer, std::size_t size) noexcept {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  HWND control = vokgui::GetDlgItem(dialog, id);
  if (!IsLive(control)) return 0;
  if (control->behaviour) control->behaviour->TakeText();
  CopyOut(control->text, buffer, size);
  return std::min(control->text.size(), size - 1);
}

int CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) noexcept {
  if (!IsLive(dialog)) return false;
  for (HWND control : dialog->controls) {
    if (control->id >= firstId && control->id <= lastId) {
      Send(control, BM_SETCHECK, control->id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return true;
}

void EndDialog(HWND dialog, LRESULT result) noexcept {
  if (!IsLive(dialog) || dialog->kind != Kind::Dialog) return;
  dialog->ended = true;
  dialog->result = result;
  if (dialog->loop) dialog->loop->exit();
}

void SetDialogShownHook(GuiDialogShownProc hook, void* context) noexcept {
  State().shownHook = hook;
  State().shownContext = context;
}

// The picture tool's way in: a window from any template, its class registered or not.
HWND CreateForPicture(const char* templateName) {
  return CreateFromTemplate(templateName, nullptr, Procedure{}, Kind::Dialog, ClassNeed::AnyClass);
}

HWND CreateModelessDialog(const DialogTemplate& tpl, HWND owner, Procedure proc) {
  return CreateFromTemplate(&tpl, IsLive(owner) ? owner : nullptr, proc, Kind::Dialog, ClassNeed::Registered);
}

}  // namespace vokgui
