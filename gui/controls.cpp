// SPDX-License-Identifier: GPL-3.0-or-later
// The control classes the templates name: BorBtn, BorShade, borradio, LISTBOX, STATIC and EDIT.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

#include "gui/button_faces.h"
#include "gui/control_texts.h"
#include "gui/gui_internal.h"
#include "gui/text_fitting.h"

namespace vokgui {

namespace {

constexpr int kItemBytes = Qt::UserRole;      // the item's text, byte for byte
constexpr int kItemValue = Qt::UserRole + 1;  // what DlgDirSelect gives for a directory entry
constexpr UINT BN_CLICKED = 0;
constexpr std::uint32_t kNoIntegralHeight = 0x0100;

// A push button that shows a picture face: raised, sunken while pressed, framed with the focus.
class BorButton : public QAbstractButton, public ControlBehaviour {
 public:
  BorButton(HWND record, QWidget* parent) : QAbstractButton(parent), record_(record) {
    record->behaviour = this;
    setFocusPolicy((record->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    connect(this, &QAbstractButton::clicked, this, [record] { Notify(record, BN_CLICKED); });
  }

  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case BM_SETSTYLE:
        record_->style = (record_->style & ~0x0Fu) | (static_cast<std::uint32_t>(wParam) & 0x0Fu);
        if (lParam != 0) UpdateButtons();
        return 0;
      case BM_CLICK:
        click();
        return 0;
      default:
        return 0;
    }
  }
  void TextChanged() override { update(); }
  // The label as the normal face sets it at the button's size.
  ShownWords Words() const override {
    FaceFit fit;
    ComposeFace(record_->id, record_->text, FaceKind::Normal, size(), font(),
                {.isDefault = ButtonForEnter(record_->owner) == record_, .enabled = true, .scale = 1}, &fit);
    const ButtonFace* face = FindButtonFace(record_->id);
    return {face ? FaceLabel(*face) : DisplayText(record_->text), {}, fit.whole, fit.points, fit.picture};
  }

 protected:
  // Which button Enter presses follows the focus: every button of the window shows it anew.
  void focusInEvent(QFocusEvent* event) override {
    QAbstractButton::focusInEvent(event);
    UpdateButtons();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QAbstractButton::focusOutEvent(event);
    UpdateButtons();
  }
  void UpdateButtons() {
    if (!IsLive(record_->owner)) return;
    for (HWND control : record_->owner->controls) {
      if (control->className == "borbtn" && control->widget) control->widget->update();
    }
  }

  void paintEvent(QPaintEvent*) override {
    FaceKind kind = isDown() ? FaceKind::Pressed : hasFocus() ? FaceKind::Focused : FaceKind::Normal;
    // The thick frame is on the button that Enter presses now.
    bool isDefault = ButtonForEnter(record_->owner) == record_;
    bool enabled = isEnabled();
    qreal ratio = devicePixelRatioF();
    QSize pixels = (QSizeF(size()) * ratio).toSize();
    auto key = std::make_tuple(static_cast<int>(kind), isDefault, enabled, pixels.width(), pixels.height());
    auto it = faces_.find(key);
    if (it == faces_.end()) {
      QFont font = this->font();
      if (ratio != 1.0) font.setPointSizeF(font.pointSizeF() * ratio);
      QImage face =
          ComposeFace(record_->id, record_->text, kind, pixels, font,
                      {.isDefault = isDefault, .enabled = enabled, .scale = ratio});
      face.setDevicePixelRatio(ratio);
      it = faces_.emplace(key, face).first;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), it->second);
  }

 private:
  HWND record_;
  std::map<std::tuple<int, bool, bool, int, int>, QImage> faces_;
};

// A panel without behaviour: style 1 a frame round a group (its text the group's title),
// style 4 a horizontal line.
class Shade : public QWidget, public ControlBehaviour {
 public:
  Shade(HWND record, QWidget* parent) : QWidget(parent), record_(record) {
    record->behaviour = this;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  LRESULT Message(UINT, WPARAM, LPARAM) override { return 0; }
  void TextChanged() override { update(); }
  ShownWords Words() const override {
    const FittedText title = Title();
    return {DisplayText(record_->text), title.shown, title.whole, title.font.pointSizeF()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor dark(128, 128, 128);
    const QColor light(255, 255, 255);
    if ((record_->style & 0x0F) == 4) {
      int y = height() / 2;
      painter.setPen(dark);
      painter.drawLine(0, y, width() - 1, y);
      painter.setPen(light);
      painter.drawLine(0, y + 1, width() - 1, y + 1);
      return;
    }
    const FittedText title = Title();
    QFontMetrics metrics(title.font);
    int top = title.shown.isEmpty() ? 0 : metrics.height() / 2;
    QRect frame = rect().adjusted(0, top, -2, -2);
    painter.setPen(dark);
    painter.drawRect(frame);
    painter.setPen(light);
    painter.drawRect(frame.translated(1, 1));
    if (title.shown.isEmpty()) return;
    const QRect needed = metrics.boundingRect(QRect(), kTitleFlags, title.shown);
    QRect titleRect(kTitleLeft, 0, needed.width() + 2 * kTitlePadding, metrics.height());
    painter.fillRect(titleRect, palette().color(QPalette::Window));
    painter.setPen(Qt::black);
    painter.setFont(title.font);
    painter.drawText(titleRect, Qt::AlignCenter | kTitleFlags, title.shown);
  }

 private:
  static constexpr int kTitleFlags = Qt::TextShowMnemonic;
  static constexpr int kTitleLeft = 6;
  static constexpr int kTitlePadding = 3;

  // The title where it breaks the frame's top edge, which it must leave showing at the right.
  FittedText Title() const {
    const int room = width() - 2 * kTitleLeft - 2 * kTitlePadding;
    return FitOnOneLine(font(), DisplayText(record_->text), room, kTitleFlags);
  }

  HWND record_;
};

// An automatic radio button; its group is the run of controls from one WS_GROUP to the next.
class Radio : public QRadioButton, public ControlBehaviour {
 public:
  Radio(HWND record, QWidget* parent) : QRadioButton(parent), record_(record) {
    record->behaviour = this;
    setAutoExclusive(false);
    // Every radio takes the focus, by the arrow keys within its group; Tab reaches a group at its
    // checked radio (the dialog's key handling chooses it).
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [record] { Notify(record, BN_CLICKED); });
  }

  LRESULT Message(UINT message, WPARAM wParam, LPARAM) override {
    switch (message) {
      case BM_GETCHECK:
        return isChecked() ? BST_CHECKED : BST_UNCHECKED;
      case BM_SETCHECK: {
        QButtonGroup* group = this->group();
        bool exclusive = group && group->exclusive();
        if (exclusive && wParam == BST_UNCHECKED) group->setExclusive(false);
        setChecked(wParam == BST_CHECKED);
        if (exclusive) group->setExclusive(true);
        return 0;
      }
      case BM_CLICK:
        click();
        return 0;
      default:
        return 0;
    }
  }
  void TextChanged() override { Fit(); }
  ShownWords Words() const override {
    return {DisplayText(record_->text), fitted_.shown, fitted_.whole, fitted_.font.pointSizeF()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QRadioButton::resizeEvent(event);
    Fit();
  }
  // As a dialog's radio takes it, a click anywhere in its box, not only on its words.
  bool hitButton(const QPoint& at) const override { return rect().contains(at); }

 private:
  // The label beside the dot, condensed or cut short to the room the button leaves it.
  void Fit() {
    const int room = width() - style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) -
                     style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this) - kEdge;
    fitted_ = FitOnOneLine(record_->font, DisplayText(record_->text), room, Qt::TextShowMnemonic);
    setFont(fitted_.font);
    setText(fitted_.shown);
  }

  // What the style draws round the label (its focus frame) beyond its words.
  static constexpr int kEdge = 4;

  HWND record_;
  FittedText fitted_;
};

// A list box. Its items keep their bytes exactly as given; what is shown is the best reading
// of them. A sorted list orders its items by those bytes.
class ListBox : public QListWidget, public ControlBehaviour {
 public:
  ListBox(HWND record, QWidget* parent) : QListWidget(parent), record_(record) {
    record->behaviour = this;
    bool multiple = (record->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setFocusPolicy((record->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    setVerticalScrollBarPolicy((record->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A list of several choices is the list of files, whose texts are paths: cut from the
    // left, each keeps its file's name in sight.
    setTextElideMode(multiple ? Qt::ElideLeft : Qt::ElideMiddle);
    setUniformItemSizes(true);
    setFrameShape((record->style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
    if (record->style & LBS_NOTIFY) {
      connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (quiet_ == 0) Notify(record_, LBN_SELCHANGE);
      });
      connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        if (quiet_ == 0) Notify(record_, LBN_DBLCLK);
      });
    }
  }

  bool Multiple() const { return selectionMode() != QAbstractItemView::SingleSelection; }

  // A list of one choice that tells its dialog of double clicks (a directory list), with an
  // entry highlighted.
  bool OffersEntry() const { return !Multiple() && (record_->style & LBS_NOTIFY) && !selectedItems().isEmpty(); }

  // A list shows whole items only: its height is cut to a whole number of rows, as a list box
  // without LBS_NOINTEGRALHEIGHT is.
  void FitWholeRows() {
    if (record_->style & kNoIntegralHeight) return;
    addItem(QStringLiteral("X"));
    int row = sizeHintForRow(0);
    delete takeItem(0);
    int frame = frameWidth() * 2;
    if (row <= 0 || height() - frame < row) return;
    resize(width(), frame + (height() - frame) / row * row);
  }

  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override {
    Quiet quiet(this);  // what a message changes is no user's doing: no notification
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
      case LB_RESETCONTENT:
        clear();
        return 0;
      case LB_ADDSTRING:
        return Add(QByteArray(lParam ? reinterpret_cast<const char*>(lParam) : ""), {});
      case LB_GETCOUNT:
        return count();
      case LB_GETTEXTLEN:
        return ValidIndex(index) ? BytesAt(index).size() : LB_ERR;
      case LB_GETTEXT: {
        if (!ValidIndex(index) || lParam == 0) return LB_ERR;
        QByteArray bytes = BytesAt(index);
        std::memcpy(reinterpret_cast<char*>(lParam), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        reinterpret_cast<char*>(lParam)[bytes.size()] = '\0';
        return bytes.size();
      }
      case LB_GETSELCOUNT:
        return Multiple() ? static_cast<LRESULT>(selectedItems().size()) : LB_ERR;
      case LB_GETSELITEMS:
        return SelectedIndices(static_cast<int>(wParam), reinterpret_cast<int*>(lParam));
      case LB_GETSEL:
        return ValidIndex(index) ? (item(index)->isSelected() ? 1 : 0) : LB_ERR;
      case LB_SETSEL:
        return SetSelected(wParam != 0, static_cast<int>(lParam));
      case LB_GETCURSEL:
        if (Multiple()) return currentRow() >= 0 ? currentRow() : LB_ERR;
        return selectedItems().isEmpty() ? LB_ERR : row(selectedItems().front());
      case LB_GETCARETINDEX:
        return currentRow() >= 0 ? currentRow() : LB_ERR;
      case LB_SETCARETINDEX:
        if (!ValidIndex(index)) return LB_ERR;
        selectionModel()->setCurrentIndex(model()->index(index, 0), QItemSelectionModel::NoUpdate);
        return 0;
      case LB_GETTOPINDEX: {
        QListWidgetItem* top = itemAt(QPoint(1, 1));
        return top ? row(top) : 0;
      }
      case LB_SETTOPINDEX:
        if (!ValidIndex(index)) return LB_ERR;
        scrollToItem(item(index), QAbstractItemView::PositionAtTop);
        return 0;
      case LB_SETCURSEL:
        if (Multiple()) return LB_ERR;
        if (!ValidIndex(index)) {
          clearSelection();
          return index == -1 ? 0 : LB_ERR;
        }
        setCurrentRow(index);
        return index;
      default:
        return 0;
    }
  }

  // Adds an item in its sorted place (or at the end of an unsorted list); returns its index.
  int Add(const QByteArray& bytes, const QByteArray& value) {
    int at = count();
    // A text that sorts after the last one goes at the end: a refresh hands its texts in order.
    if ((record_->style & LBS_SORT) && at > 0 && !(BytesAt(at - 1) <= bytes)) {
      int low = 0;
      int high = count();
      while (low < high) {
        int middle = (low + high) / 2;
        if (BytesAt(middle) <= bytes) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      at = low;
    }
    InsertAt(at, bytes, value);
    return at;
  }

  void InsertAt(int at, const QByteArray& bytes, const QByteArray& value) {
    auto* entry = new QListWidgetItem(DisplayText(bytes.toStdString()));
    entry->setData(kItemBytes, bytes);
    if (!value.isNull()) entry->setData(kItemValue, value);
    insertItem(at, entry);
  }

  // Fills the list in the given order, whatever its sorting, as a directory listing comes.
  void Fill(const std::vector<ListEntry>& entries) {
    Quiet quiet(this);
    clear();
    for (const ListEntry& entry : entries) {
      InsertAt(count(), QByteArray::fromStdString(entry.text), QByteArray::fromStdString(entry.value));
    }
  }

  bool SelectedValue(std::string* value) {
    QList<QListWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty()) return false;
    QListWidgetItem* entry = chosen.front();
    if (Multiple() && currentItem() && currentItem()->isSelected()) entry = currentItem();
    QVariant stored = entry->data(kItemValue);
    *value = stored.isValid() ? stored.toByteArray().toStdString() : entry->data(kItemBytes).toByteArray().toStdString();
    return true;
  }

 protected:
  // Every entry's whole text in its tooltip: a long one is shown cut short.
  bool viewportEvent(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    if (QListWidgetItem* entry = itemAt(help->pos())) {
      QToolTip::showText(help->globalPos(), PlainToolTip(entry->text()), viewport(), visualItemRect(entry));
    } else {
      QToolTip::hideText();
    }
    return true;
  }

 private:
  struct Quiet {
    explicit Quiet(ListBox* list) : list_(list) { ++list_->quiet_; }
    ~Quiet() { --list_->quiet_; }
    ListBox* list_;
  };

  bool ValidIndex(int index) const { return index >= 0 && index < count(); }
  QByteArray BytesAt(int index) const { return item(index)->data(kItemBytes).toByteArray(); }

  LRESULT SelectedIndices(int room, int* out) {
    if (!Multiple()) return LB_ERR;
    int written = 0;
    for (int i = 0; i < count() && written < room; ++i) {
      if (item(i)->isSelected()) {
        if (out) out[written] = i;
        ++written;
      }
    }
    return written;
  }

  LRESULT SetSelected(bool select, int index) {
    if (!Multiple()) return LB_ERR;
    if (index == -1) {
      for (int i = 0; i < count(); ++i) item(i)->setSelected(select);
      return 0;
    }
    if (!ValidIndex(index)) return LB_ERR;
    item(index)->setSelected(select);
    return 0;
  }

  HWND record_;
  int quiet_ = 0;
};

// Static text: left, centred or right. A box one line high shows its text on one line,
// shortened in the middle when it is too long (a long path keeps both its ends), with the whole
// text in its tooltip; a taller box wraps the text, and ends its last line in an ellipsis when
// there is more. An '&' marks a mnemonic unless the style says SS_NOPREFIX (a path or a name
// that the program shows).
class StaticText : public QWidget, public ControlBehaviour {
 public:
  StaticText(HWND record, QWidget* parent) : QWidget(parent), record_(record) {
    record->behaviour = this;
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  LRESULT Message(UINT, WPARAM, LPARAM) override { return 0; }
  void TextChanged() override {
    Fit();
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
  // A name or a path the program shows may be cut short (a long path keeps both its ends); only
  // VOK's own words must fit.
  ShownWords Words() const override {
    const bool words = !(record_->style & SS_NOPREFIX);
    return {DisplayText(record_->text), shown_, whole_ || !words, fitted_.pointSizeF()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(fitted_);
    painter.drawText(TextRect(), Flags(), shown_);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Fit();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) Fit();
  }

 private:
  bool OneLine() const { return height() < 2 * QFontMetrics(font()).lineSpacing(); }

  int Flags() const {
    Qt::Alignment align = Qt::AlignTop;
    switch (record_->style & 0x0F) {
      case SS_CENTER:
        align |= Qt::AlignHCenter;
        break;
      case SS_RIGHT:
        align |= Qt::AlignRight;
        break;
      default:
        align |= Qt::AlignLeft;
        break;
    }
    const int mnemonic = (record_->style & SS_NOPREFIX) || cutLines_ ? 0 : Qt::TextShowMnemonic;
    return static_cast<int>(align) | mnemonic | (OneLine() ? 0 : Qt::TextWordWrap);
  }

  // The text keeps off a frame drawn round it: a little room on the side it is aligned to.
  QRect TextRect() const {
    switch (record_->style & 0x0F) {
      case SS_CENTER:
        return rect();
      case SS_RIGHT:
        return rect().adjusted(0, 0, -kTextInset, 0);
      default:
        return rect().adjusted(kTextInset, 0, 0, 0);
    }
  }

  // A text a little too long for its box is set a little narrower; a much longer one (a long
  // path) is shortened in the middle instead, and the whole of it goes in the tooltip. A text of
  // several lines keeps the lines that fit, in the narrowest face, and the last of them ends in
  // an ellipsis.
  void Fit() {
    const QString text = DisplayText(record_->text);
    shown_ = text;
    fitted_ = font();
    cutLines_ = false;
    for (int stretch : kStretches) {
      fitted_.setStretch(stretch);
      if (Fits(fitted_, text)) {
        ShowWhole(true);
        return;
      }
    }
    if (OneLine()) {
      fitted_ = font();
      shown_ = QFontMetrics(fitted_).elidedText(text, Qt::ElideMiddle, TextRect().width());
    } else {
      cutLines_ = true;
      shown_ = ElidedLines(text, fitted_, TextRect());
    }
    ShowWhole(shown_ == text);
  }

  void ShowWhole(bool whole) {
    whole_ = whole;
    setToolTip(whole ? QString() : PlainToolTip(DisplayText(record_->text)));
    // Only a shortened text takes the mouse, for its tooltip; other texts let clicks through.
    setAttribute(Qt::WA_TransparentForMouseEvents, whole);
  }

  bool Fits(const QFont& font, const QString& text) const {
    const QRect room = TextRect();
    QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 10000), Flags(), text);
    return needed.width() <= room.width() && needed.height() <= room.height();
  }

  static constexpr int kTextInset = 2;

  HWND record_;
  QString shown_;
  QFont fitted_;
  bool whole_ = true;
  bool cutLines_ = false;  // lines left out: the text shown has lost its mnemonic's mark
};

// A static icon: the named icon, square, in the middle of its box.
class IconStatic : public QWidget, public ControlBehaviour {
 public:
  IconStatic(HWND record, QWidget* parent) : QWidget(parent), record_(record) {
    record->behaviour = this;
    setFocusPolicy(Qt::NoFocus);
  }
  LRESULT Message(UINT, WPARAM, LPARAM) override { return 0; }
  void TextChanged() override { update(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    int side = std::min(width(), height());
    qreal ratio = devicePixelRatioF();
    QImage picture = RenderIcon(record_->text.c_str(), QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPoint((width() - side) / 2, (height() - side) / 2), picture);
  }

 private:
  HWND record_;
};

// Refuses any text wider than the edit box shows: the box does not scroll sideways. Once a
// letter has been refused the box is full and refuses every longer text, however narrow its
// letters, until the user makes room by deleting: otherwise a long name would come out as
// whichever of its later letters happened to fit. The box is told of every refusal.
class FitsBox : public QValidator {
 public:
  FitsBox(QLineEdit* edit, std::function<void()> refused)
      : QValidator(edit), edit_(edit), refused_(std::move(refused)) {}

  // The box holds its new text already while it asks, so what it showed before is kept here.
  State validate(QString& input, int&) const override {
    if (input == shown_) return Acceptable;
    const bool longer = input.size() > shown_.size();
    if ((longer && full_) || !Fits(input)) {
      if (longer) full_ = true;
      refused_();
      return Invalid;
    }
    return Acceptable;
  }

  // What the box now shows; a shorter text is room made.
  void Shown(const QString& text) {
    if (text.size() < shown_.size()) full_ = false;
    shown_ = text;
  }
  // A text set by the program starts afresh.
  void Reset() { full_ = false; }

 private:
  bool Fits(const QString& text) const {
    QMargins margins = edit_->textMargins();
    int room = edit_->width() - margins.left() - margins.right() -
               2 * edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 6;
    return edit_->fontMetrics().horizontalAdvance(text) <= room;
  }

  QLineEdit* edit_;
  std::function<void()> refused_;
  QString shown_;
  mutable bool full_ = false;
};

class Edit : public QLineEdit, public ControlBehaviour {
 public:
  Edit(HWND record, QWidget* parent) : QLineEdit(parent), record_(record) {
    record->behaviour = this;
    setFocusPolicy((record->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    setFrame((record->style & WS_BORDER) != 0);
    if (!(record->style & ES_AUTOHSCROLL)) {
      fits_ = new FitsBox(this, [this] { ShowRefusal(); });
      setValidator(fits_);
      connect(this, &QLineEdit::textChanged, fits_, &FitsBox::Shown);
    }
    SetBase(Qt::white);
    cue_.setSingleShot(true);
    connect(&cue_, &QTimer::timeout, this, [this] { SetBase(Qt::white); });
    setText(DisplayText(record->text));
  }
  LRESULT Message(UINT, WPARAM, LPARAM) override { return 0; }
  void TextChanged() override {
    if (fits_) fits_->Reset();
    setText(DisplayText(record_->text));
  }
  void TakeText() override { record_->text = text().toLocal8Bit().toStdString(); }

 private:
  // A beep, and the box blushes for a moment, so a refused letter is never silently lost.
  void ShowRefusal() {
    QApplication::beep();
    SetBase(kRefusedBase);
    cue_.start(kCueMilliseconds);
  }

  void SetBase(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colour);
    setPalette(palette);
  }

  static constexpr int kCueMilliseconds = 250;
  static inline const QColor kRefusedBase{255, 200, 200};

  HWND record_;
  FitsBox* fits_ = nullptr;
  QTimer cue_;
};

}  // namespace

std::string LowerCase(const char* text) {
  std::string lower = Text(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

QString DisplayText(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A tooltip takes text that looks like markup as rich text: escaped, every name shows as it is.
QString PlainToolTip(const QString& text) {
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// Qt shows "[*][*]" in a title as "[*]".
QString TitleText(const std::string& bytes) {
  return DisplayText(bytes).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QWidget* CreateControl(HWND record, const ControlTemplate& control, QWidget* parent) {
  const std::string& name = record->className;
  if (name == "borbtn") return new BorButton(record, parent);
  if (name == "borshade") return new Shade(record, parent);
  if (name == "borradio") return new Radio(record, parent);
  if (name == "listbox") return new ListBox(record, parent);
  if (name == "edit") return new Edit(record, parent);
  if (name == "static") {
    if ((control.style & 0x0F) == SS_ICON) return new IconStatic(record, parent);
    return new StaticText(record, parent);
  }
  return nullptr;
}

void GroupRadios(HWND dialog) {
  QButtonGroup* group = nullptr;
  for (HWND control : dialog->controls) {
    if (control->style & WS_GROUP) group = nullptr;
    auto* radio = dynamic_cast<Radio*>(control->behaviour);
    if (radio == nullptr) continue;
    if (group == nullptr) group = new QButtonGroup(dialog->widget);
    group->addButton(radio);
  }
}

HWND ButtonForEnter(HWND window) {
  if (!IsLive(window) || !window->widget) return nullptr;
  HWND focused = RecordOf(window->widget->focusWidget());
  if (focused && focused->owner == window && focused->className == "borbtn") return focused;
  for (HWND control : window->controls) {
    if (control->className == "borbtn" && (control->style & 0x0F) == BS_DEFPUSHBUTTON) return control;
  }
  return nullptr;
}

void FinishGeometry(HWND control) {
  if (auto* list = dynamic_cast<ListBox*>(control->behaviour)) list->FitWholeRows();
}

void PressButton(HWND button) {
  if (auto* pressable = qobject_cast<QAbstractButton*>(button->widget.data())) pressable->click();
}

bool OpenEntryOnEnter(HWND list) {
  auto* box = IsLive(list) ? dynamic_cast<ListBox*>(list->behaviour) : nullptr;
  if (box == nullptr || !box->OffersEntry()) return false;
  Notify(list, LBN_DBLCLK);
  return true;
}

void FillDirectoryList(HWND list, const std::vector<ListEntry>& entries) {
  if (auto* box = dynamic_cast<ListBox*>(list->behaviour)) box->Fill(entries);
}

bool SelectedDirectoryEntry(HWND list, std::string* value) {
  auto* box = dynamic_cast<ListBox*>(list->behaviour);
  return box != nullptr && box->SelectedValue(value);
}

}  // namespace vokgui
