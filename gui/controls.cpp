// SPDX-License-Identifier: GPL-3.0-or-later
// The control classes the templates name: BorBtn, BorShade, borradio, LISTBOX, STATIC and EDIT.
#include <QAbstractButton>
#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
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
#include <string_view>
#include <tuple>

#include "gui/button_faces.h"
#include "gui/control_texts.h"
#include "gui/gui_internal.h"
#include "gui/text_fitting.h"

namespace vokgui {

namespace {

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

// The items of a list box, byte for byte, with what DlgDirSelect gives for a directory entry.
// All bytes lie in one buffer: a list of a hundred thousand paths costs no allocation per item,
// and an item becomes a text on screen only when a row that shows it is drawn. Items appended
// at the end are told to the view together (Announce), not one by one: a refresh hands over
// every item before anything draws or reads the list.
class ListItems : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : announced_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= announced_) return {};
    if (role != Qt::DisplayRole) return {};
    return DisplayText(Bytes(index.row()));
  }

  int Count() const { return static_cast<int>(items_.size()); }
  std::string_view Bytes(int row) const {
    const Item& item = items_[static_cast<std::size_t>(row)];
    return std::string_view(bytes_).substr(item.at, item.length);
  }
  // What DlgDirSelect gives for the item: its value, or its text when it has none.
  std::string_view Value(int row) const {
    const Item& item = items_[static_cast<std::size_t>(row)];
    if (item.valueLength == kNoValue) return Bytes(row);
    return std::string_view(bytes_).substr(item.at + item.length, item.valueLength);
  }

  void Clear() {
    beginResetModel();
    items_.clear();
    bytes_.clear();
    bytes_.shrink_to_fit();
    announced_ = 0;
    endResetModel();
  }
  // An item at the end, told to the view at the next Announce.
  void Append(std::string_view text, const std::string_view* value = nullptr) {
    items_.push_back(Stored(text, value));
  }
  // An item anywhere, told to the view at once (what was appended before it first).
  void Insert(int row, std::string_view text) {
    Announce();
    beginInsertRows(QModelIndex(), row, row);
    items_.insert(items_.begin() + row, Stored(text, nullptr));
    ++announced_;
    endInsertRows();
  }
  // The last item, taken out at once.
  void RemoveLast() {
    Announce();
    if (items_.empty()) return;
    beginRemoveRows(QModelIndex(), announced_ - 1, announced_ - 1);
    items_.pop_back();
    --announced_;
    endRemoveRows();
  }
  bool Pending() const { return announced_ < Count(); }
  // The items appended since the view last heard, told to it in one insertion.
  void Announce() {
    if (!Pending()) return;
    const int first = announced_;
    const int last = Count() - 1;
    beginInsertRows(QModelIndex(), first, last);
    announced_ = Count();
    endInsertRows();
  }

 private:
  static constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;
  struct Item {
    std::size_t at;            // where its text begins in bytes_; its value follows it
    std::uint32_t length;
    std::uint32_t valueLength;  // kNoValue: none
  };

  Item Stored(std::string_view text, const std::string_view* value) {
    Item item{bytes_.size(), static_cast<std::uint32_t>(text.size()), kNoValue};
    bytes_.append(text);
    if (value != nullptr) {
      item.valueLength = static_cast<std::uint32_t>(value->size());
      bytes_.append(*value);
    }
    return item;
  }

  std::vector<Item> items_;
  std::string bytes_;
  int announced_ = 0;  // the items the view knows of: the first ones
};

// A list box. Its items keep their bytes exactly as given; what is shown is the best reading
// of them. A sorted list orders its items by those bytes.
class ListBox : public QListView, public ControlBehaviour {
 public:
  ListBox(HWND record, QWidget* parent) : QListView(parent), record_(record) {
    record->behaviour = this;
    items_ = new ListItems;
    items_->setParent(this);
    setModel(items_);
    bool multiple = (record->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    // Appended items reach the view before the event loop next draws or reads it.
    announce_.setSingleShot(true);
    connect(&announce_, &QTimer::timeout, this, [this] { Announce(); });
    if (record->style & LBS_NOTIFY) {
      connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (quiet_ == 0) Notify(record_, LBN_SELCHANGE);
      });
      connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (quiet_ == 0 && index.isValid()) Notify(record_, LBN_DBLCLK);
      });
    }
  }

  bool Multiple() const { return selectionMode() != QAbstractItemView::SingleSelection; }

  // A list of one choice that tells its dialog of double clicks (a directory list), with an
  // entry highlighted.
  bool OffersEntry() {
    Announce();
    return !Multiple() && (record_->style & LBS_NOTIFY) && selectionModel()->hasSelection();
  }

  // A list shows whole items only: its height is cut to a whole number of rows, as a list box
  // without LBS_NOINTEGRALHEIGHT is.
  void FitWholeRows() {
    if (record_->style & kNoIntegralHeight) return;
    const bool empty = items_->Count() == 0;
    if (empty) {
      items_->Append("X");
      items_->Announce();
    }
    int row = sizeHintForRow(0);
    if (empty) items_->RemoveLast();
    int frame = frameWidth() * 2;
    if (row <= 0 || height() - frame < row) return;
    resize(width(), frame + (height() - frame) / row * row);
  }

  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override {
    Quiet quiet(this);  // what a message changes is no user's doing: no notification
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
      case LB_ADDSTRING:
        return Add(lParam ? std::string_view(reinterpret_cast<const char*>(lParam)) : std::string_view());
      case LB_GETCOUNT:
        return items_->Count();
      case LB_GETTEXTLEN:
        return ValidIndex(index) ? static_cast<LRESULT>(items_->Bytes(index).size()) : LB_ERR;
      case LB_GETTEXT: {
        if (!ValidIndex(index) || lParam == 0) return LB_ERR;
        const std::string_view bytes = items_->Bytes(index);
        std::memcpy(reinterpret_cast<char*>(lParam), bytes.data(), bytes.size());
        reinterpret_cast<char*>(lParam)[bytes.size()] = '\0';
        return static_cast<LRESULT>(bytes.size());
      }
      default:
        // Every other message works on the view, which hears of the appended items first.
        Announce();
        return ViewMessage(message, index, wParam, lParam);
    }
  }

  // Adds an item in its sorted place (or at the end of an unsorted list); returns its index.
  int Add(std::string_view bytes) {
    int at = items_->Count();
    // A text that sorts after the last one goes at the end: a refresh hands its texts in order.
    if ((record_->style & LBS_SORT) && at > 0 && !(items_->Bytes(at - 1) <= bytes)) {
      int low = 0;
      int high = at;
      while (low < high) {
        int middle = (low + high) / 2;
        if (items_->Bytes(middle) <= bytes) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      items_->Insert(low, bytes);
      return low;
    }
    items_->Append(bytes);
    if (!announce_.isActive()) announce_.start(0);
    return at;
  }

  // Fills the list in the given order, whatever its sorting, as a directory listing comes.
  void Fill(const std::vector<ListEntry>& entries) {
    Quiet quiet(this);
    items_->Clear();
    for (const ListEntry& entry : entries) {
      const std::string_view value = entry.value;
      items_->Append(entry.text, entry.value.empty() ? nullptr : &value);
    }
    items_->Announce();
  }

  bool SelectedValue(std::string* value) {
    Announce();
    const std::vector<int> chosen = SelectedRows();
    if (chosen.empty()) return false;
    int row = chosen.front();
    const QModelIndex current = currentIndex();
    if (Multiple() && current.isValid() && selectionModel()->isSelected(current)) row = current.row();
    *value = std::string(items_->Value(row));
    return true;
  }

  // Brings the view up to the items appended since it last heard of them.
  void Announce() {
    if (items_ == nullptr || !items_->Pending()) return;
    Quiet quiet(this);
    announce_.stop();
    items_->Announce();
  }

 protected:
  // Whatever reaches the list (a paint, a key, the mouse, a look by a screen reader through
  // its events) finds every item there.
  bool event(QEvent* event) override {
    Announce();
    return QListView::event(event);
  }

  // Every entry's whole text in its tooltip: a long one is shown cut short.
  bool viewportEvent(QEvent* event) override {
    Announce();
    if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex entry = indexAt(help->pos());
    if (entry.isValid()) {
      QToolTip::showText(help->globalPos(), PlainToolTip(entry.data().toString()), viewport(), visualRect(entry));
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

  LRESULT ViewMessage(UINT message, int index, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case LB_RESETCONTENT:
        announce_.stop();
        items_->Clear();
        return 0;
      case LB_GETSELCOUNT:
        return Multiple() ? static_cast<LRESULT>(SelectedRows().size()) : LB_ERR;
      case LB_GETSELITEMS:
        return SelectedIndices(static_cast<int>(wParam), reinterpret_cast<int*>(lParam));
      case LB_GETSEL:
        return ValidIndex(index) ? (selectionModel()->isSelected(Row(index)) ? 1 : 0) : LB_ERR;
      case LB_SETSEL:
        return SetSelected(wParam != 0, static_cast<int>(lParam));
      case LB_GETCURSEL: {
        if (Multiple()) return currentIndex().isValid() ? currentIndex().row() : LB_ERR;
        const std::vector<int> chosen = SelectedRows();
        return chosen.empty() ? LB_ERR : chosen.front();
      }
      case LB_GETCARETINDEX:
        return currentIndex().isValid() ? currentIndex().row() : LB_ERR;
      case LB_SETCARETINDEX:
        if (!ValidIndex(index)) return LB_ERR;
        selectionModel()->setCurrentIndex(Row(index), QItemSelectionModel::NoUpdate);
        return 0;
      case LB_GETTOPINDEX: {
        const QModelIndex top = indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
      }
      case LB_SETTOPINDEX:
        if (!ValidIndex(index)) return LB_ERR;
        scrollTo(Row(index), QAbstractItemView::PositionAtTop);
        return 0;
      case LB_SETCURSEL:
        if (Multiple()) return LB_ERR;
        if (!ValidIndex(index)) {
          clearSelection();
          return index == -1 ? 0 : LB_ERR;
        }
        selectionModel()->setCurrentIndex(Row(index), QItemSelectionModel::ClearAndSelect);
        return index;
      default:
        return 0;
    }
  }

  bool ValidIndex(int index) const { return index >= 0 && index < items_->Count(); }
  QModelIndex Row(int index) const { return items_->index(index, 0); }

  // The selected rows in ascending order, each once, from the selection's ranges.
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
      for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
  }

  LRESULT SelectedIndices(int room, int* out) const {
    if (!Multiple()) return LB_ERR;
    const std::vector<int> rows = SelectedRows();
    const int written = std::min(room, static_cast<int>(rows.size()));
    if (out) std::copy(rows.begin(), rows.begin() + std::max(written, 0), out);
    return std::max(written, 0);
  }

  LRESULT SetSelected(bool select, int index) {
    if (!Multiple()) return LB_ERR;
    const QItemSelectionModel::SelectionFlags how = select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    if (index == -1) {
      if (items_->Count() > 0) selectionModel()->select(QItemSelection(Row(0), Row(items_->Count() - 1)), how);
      return 0;
    }
    if (!ValidIndex(index)) return LB_ERR;
    selectionModel()->select(Row(index), how);
    return 0;
  }

  HWND record_;
  ListItems* items_ = nullptr;
  QTimer announce_;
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

QString DisplayText(std::string_view bytes) {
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

void ShowAppendedItems(HWND list) {
  if (auto* box = IsLive(list) ? dynamic_cast<ListBox*>(list->behaviour) : nullptr) box->Announce();
}

bool SelectedDirectoryEntry(HWND list, std::string* value) {
  auto* box = dynamic_cast<ListBox*>(list->behaviour);
  return box != nullptr && box->SelectedValue(value);
}

}  // namespace vokgui
