// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of long work: the name under way, how much is done, a gauge and Cancel.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <string>
#include <string_view>

#include "gui/gui_internal.h"
#include "gui/translated.h"
#include "platform/text.h"
#include "resources/ids.h"
#include "resources/texts.h"

namespace vokgui {

namespace {

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

constexpr ControlTemplate kProgressControls[] = {
    {IDC_PROGRESS_NAME, "STATIC", "", kChild | SS_LEFT | SS_NOPREFIX, 9, 8, 182, 10},
    {IDC_PROGRESS_AMOUNT, "STATIC", "", kChild | SS_LEFT | SS_NOPREFIX, 9, 19, 182, 10},
    {IDC_PROGRESS_FRAME, "BorShade", "", kChild | 1, 5, 4, 190, 43},
    {IDC_CANCEL, "BorBtn", kFaceMnemonic, kChild | WS_TABSTOP | BS_PUSHBUTTON, 82, 50, 36, 24},
};

// The gauge lies inside the frame, under the two lines of text.
constexpr int kGaugeX = 9, kGaugeY = 31, kGaugeWidth = 182, kGaugeHeight = 11;

// Laid out like VOK's other dialogs, in their font; the caption is the work's title.
constexpr DialogTemplate kProgressTemplate = {
    "VOKPROGRESS", 0, "BorDlg", "", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 200, 78, "Helv", 8,
    kProgressControls};

const QColor kFill(0, 0, 128);  // the caption bar's blue

// The share done as the user's language writes a percentage ("42%", "42 %").
QString PercentText(int percent) { return QString::fromUtf8(FormatText(Translate(kFmtPercent), percent)); }

// A sunken bar filled from the left, the share done written across it in the colour that
// reads on either side of the fill's edge.
class Gauge : public QWidget {
 public:
  explicit Gauge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gauge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void Show(int permille) {
    permille = std::clamp(permille, 0, 1000);
    if (permille == permille_) return;
    permille_ = permille;
    update();
    QAccessibleValueChangeEvent changed(this, permille_ / 10);
    QAccessible::updateAccessibility(&changed);
  }
  int Permille() const { return permille_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect outer = rect();
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
    const QRect inside = outer.adjusted(1, 1, -1, -1);
    const QRect done(inside.left(), inside.top(), inside.width() * permille_ / 1000, inside.height());
    const QString percent = PercentText(permille_ / 10);
    painter.fillRect(inside, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, percent);
    painter.fillRect(done, kFill);
    painter.setClipRect(done);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, percent);
  }

 private:
  int permille_ = 0;
};

// A screen reader hears the gauge as a progress bar with the share done, in percent.
class GaugeInterface : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GaugeInterface(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar), gauge_(gauge) {}
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                               : QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    // Named as its window is, by the work under way.
    if (kind == QAccessible::Name) return gauge_->window()->windowTitle();
    if (kind == QAccessible::Value) return PercentText(gauge_->Permille() / 10);
    return QAccessibleWidget::text(kind);
  }
  QVariant currentValue() const override { return gauge_->Permille() / 10; }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  Gauge* gauge_;
};

struct ProgressData {
  GuiCancelProc cancel = nullptr;
  void* context = nullptr;
  bool cancelled = false;
  Gauge* gauge = nullptr;
};

// Cancel once: the button goes grey, since the work stops only after the file under way.
void Cancel(HWND window, ProgressData* data) {
  if (data->cancelled) return;
  data->cancelled = true;
  vokgui::EnableWindow(vokgui::GetDlgItem(window, IDC_CANCEL), false);
  if (data->cancel) data->cancel(data->context);
}

// The close box and Escape come as IDCANCEL too (IDC_CANCEL's value); Enter on no button asks
// for IDOK, which means nothing here.
LRESULT ProgressProc(void* context, HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == IDC_CANCEL) {
    Cancel(window, static_cast<ProgressData*>(context));
  }
  return 0;
}

ProgressData* DataOf(HWND progress) {
  if (!IsLive(progress) || progress->dialogProc.call != ProgressProc) return nullptr;
  return static_cast<ProgressData*>(progress->dialogProc.context);
}

// In the middle of its owner, or of the screen in a drop run; Wayland places it itself.
void Place(QWidget* widget, HWND owner) {
  if (OnWayland()) return;
  QRect area;
  if (IsLive(owner) && owner->widget) {
    area = owner->widget->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isValid()) widget->move(area.center() - QRect(QPoint(), widget->frameGeometry().size()).center());
}

// The name on one line, whatever it holds: a control character shows as its symbol (a line feed
// as U+240A), and a C1 control or a line or paragraph separator, which would break the line or
// show nothing, as U+FFFD.
std::string OneLine(const char* name) {
  const std::string_view text = name ? name : "";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    const auto third = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 2]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      const unsigned symbol = byte == 0x7F ? 0x2421 : 0x2400 + byte;
      shown += {'\xE2', static_cast<char>(0x80 | ((symbol >> 6) & 0x3F)), static_cast<char>(0x80 | (symbol & 0x3F))};
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      shown += "\xEF\xBF\xBD";
      at += 1;
    } else if (byte == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {
      shown += "\xEF\xBF\xBD";
      at += 2;
    } else {
      shown.push_back(text[at]);
    }
  }
  return shown;
}

void SetTextIfChanged(HWND window, int id, const char* text) {
  HWND control = FindControl(window, id);
  if (control && control->text != Text(text)) vokgui::SetDlgItemText(window, id, text);
}

}  // namespace

// Window-modal over its owner: a click there would start a command in the middle of the work, so
// the owner takes no input while it runs, yet keeps its look, and a question the work asks over
// it still takes its answer.
HWND OpenProgress(HWND owner, const char* title, GuiCancelProc cancel, void* context) noexcept {
  EnsureApplication();
  ShowIfPending(owner);
  auto* data = new ProgressData{cancel, context};
  HWND window = CreateModelessDialog(kProgressTemplate, owner, Procedure{ProgressProc, data});
  if (window == nullptr) {
    delete data;
    return nullptr;
  }
  QWidget* widget = window->widget;
  window->text = Text(title);
  widget->setWindowTitle(TitleText(window->text));
  data->gauge = new Gauge(widget);
  QAccessible::registerAccessibleInterface(new GaugeInterface(data->gauge));
  data->gauge->setGeometry(UnitsToX(kGaugeX, window->charWidth), UnitsToY(kGaugeY, window->charHeight),
                           UnitsToX(kGaugeWidth, window->charWidth), UnitsToY(kGaugeHeight, window->charHeight));
  Place(widget, owner);
  if (IsLive(owner)) widget->setWindowModality(Qt::WindowModal);
  widget->show();
  window->shown = true;
  // The window takes the focus, on its Cancel, so that the keyboard can stop the work too
  // (Space, Enter or Escape).
  if (CanRaise()) widget->raise();
  widget->activateWindow();
  vokgui::GetDlgItem(window, IDC_CANCEL)->widget->setFocus(Qt::OtherFocusReason);
  return window;
}

void UpdateProgress(HWND progress, const char* name, const char* amount, int permille) noexcept {
  ProgressData* data = DataOf(progress);
  if (data == nullptr) return;
  SetTextIfChanged(progress, IDC_PROGRESS_NAME, OneLine(name).c_str());
  SetTextIfChanged(progress, IDC_PROGRESS_AMOUNT, amount);
  data->gauge->Show(permille);
  QCoreApplication::processEvents();
}

// What the user did meanwhile stays queued for the loop that runs once the work is over: it
// would otherwise run in the middle of the caller's work.
void CloseProgress(HWND progress) noexcept {
  ProgressData* data = DataOf(progress);
  if (data == nullptr) return;
  vokgui::DestroyWindow(progress);
  delete data;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vokgui
