// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears of VOK's windows: each window and control with its role, name and
// state, through Qt's accessibility interfaces. Names are the texts the controls show.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QRadioButton>

#include <algorithm>
#include <vector>

#include "gui/button_faces.h"
#include "gui/control_texts.h"
#include "gui/gui_internal.h"

namespace vokgui {

namespace {

bool IsStaticText(HWND control) { return control->className == "static" && (control->style & 0x0F) != SS_ICON; }

// A control's text as it reads, unless the control shows its text as it is.
QString Spoken(HWND control) {
  QString text = DisplayText(control->text);
  if (control->className == "static" && (control->style & SS_NOPREFIX)) return text;
  return WithoutMnemonic(text);
}

// A label names the control it stands by: its text without the closing colon.
QString LabelName(HWND label) {
  QString name = Spoken(label).trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name.trimmed();
}

// A button's name is the label its picture shows; a button without a picture shows its text.
QString ButtonName(HWND button) {
  if (const ButtonFace* face = FindButtonFace(button->id)) {
    // A soft hyphen only says where a long label may break.
    return WithoutMnemonic(FaceLabel(*face)).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QChar::SoftHyphen);
  }
  return Spoken(button);
}

// Frames without a title, lines, icons and empty texts are decoration: a screen reader is not
// told of them, and what a frame holds belongs to the window.
bool Decorative(HWND control) {
  if (control->className == "borshade") return control->text.empty() || (control->style & 0x0F) != 1;
  if (control->className == "static") return !IsStaticText(control) || control->text.empty();
  return false;
}

bool InTree(HWND control) {
  if (control->className == "listbox") ShowAppendedItems(control);
  return IsLive(control) && control->widget && !Decorative(control) &&
         control->widget->isVisibleTo(control->widget->window());
}

bool IsGroup(HWND control) { return control->className == "borshade" && !Decorative(control); }

// The titled frame a control lies in (a group of radios and its title), if any.
HWND GroupOf(HWND control) {
  if (control->className == "borshade" || !IsLive(control->owner)) return nullptr;
  const QRect place = control->widget->geometry();
  for (HWND frame : control->owner->controls) {
    if (IsGroup(frame) && frame->widget && frame->widget->geometry().contains(place)) return frame;
  }
  return nullptr;
}

HWND LabelOf(HWND control) {
  if (!IsLive(control->owner)) return nullptr;
  for (HWND label : control->owner->controls) {
    if (label->labelFor == control->id && IsStaticText(label)) return label;
  }
  return nullptr;
}

// What a window or a group holds for a screen reader, in template order (which is the order
// the window is read in); a window also holds the widgets it has beyond its controls.
std::vector<QWidget*> ChildrenOf(HWND node) {
  std::vector<QWidget*> children;
  const HWND window = node->kind == Kind::Control ? node->owner : node;
  for (HWND control : window->controls) {
    if (!InTree(control)) continue;
    const HWND group = GroupOf(control);
    if ((node == window && group == nullptr) || (node != window && group == node)) children.push_back(control->widget);
  }
  if (node == window && window->widget) {
    for (QWidget* widget : window->widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!widget->property("vokWindow").isValid() && !widget->isWindow() && widget->isVisibleTo(window->widget)) {
        children.push_back(widget);
      }
    }
  }
  return children;
}

QAccessibleInterface* InterfaceOf(QWidget* widget) { return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr; }

QAccessible::Role RoleOf(HWND record) {
  if (record->kind == Kind::Window) return QAccessible::Window;
  if (record->kind == Kind::Dialog) return QAccessible::Dialog;
  if (record->className == "borbtn") return QAccessible::Button;
  if (record->className == "borradio") return QAccessible::RadioButton;
  if (record->className == "borshade") return QAccessible::Grouping;
  return QAccessible::StaticText;
}

// A window, or one of the controls that paint themselves (picture buttons, radios, panels,
// texts). Lists and the name box keep Qt's own interfaces, named by their labels.
class VokInterface : public QAccessibleWidget {
 public:
  VokInterface(QWidget* widget, HWND record) : QAccessibleWidget(widget, RoleOf(record)), record_(record) {}

  QString text(QAccessible::Text kind) const override {
    if (!IsLive(record_)) return {};
    switch (kind) {
      case QAccessible::Name:
        return Name();
      case QAccessible::Accelerator:
        return Accelerator();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (!IsLive(record_)) return state;
    if (record_->className == "borbtn") {
      state.defaultButton = ButtonForEnter(record_->owner) == record_;
      state.pressed = static_cast<QAbstractButton*>(widget())->isDown();
    } else if (record_->className == "borradio") {
      state.checkable = true;
      state.checked = static_cast<QAbstractButton*>(widget())->isChecked();
    } else if (record_->kind == Kind::Dialog) {
      state.modal = widget()->isModal();
    }
    return state;
  }

  QAccessibleInterface* parent() const override {
    if (!IsLive(record_) || record_->kind != Kind::Control) return QAccessibleWidget::parent();
    if (HWND group = GroupOf(record_)) return InterfaceOf(group->widget);
    return InterfaceOf(record_->owner->widget);
  }
  int childCount() const override { return IsLive(record_) ? static_cast<int>(ChildrenOf(record_).size()) : 0; }
  QAccessibleInterface* child(int index) const override {
    if (!IsLive(record_)) return nullptr;
    const std::vector<QWidget*> children = ChildrenOf(record_);
    return index >= 0 && index < static_cast<int>(children.size()) ? InterfaceOf(children[static_cast<std::size_t>(index)])
                                                                    : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!IsLive(record_) || child == nullptr) return -1;
    const std::vector<QWidget*> children = ChildrenOf(record_);
    const auto at = std::find(children.begin(), children.end(), child->object());
    return at == children.end() ? -1 : static_cast<int>(at - children.begin());
  }

  // A label and what it names; a radio and the title of its group.
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found;
    if (!IsLive(record_)) return found;
    auto add = [&](HWND other, QAccessible::Relation relation) {
      if (other && other->widget && (match & relation)) found.append({InterfaceOf(other->widget), relation});
    };
    if (record_->labelFor != 0) add(FindControl(record_->owner, record_->labelFor), QAccessible::Labelled);
    if (record_->kind == Kind::Control) {
      add(LabelOf(record_), QAccessible::Label);
      add(GroupOf(record_), QAccessible::Label);
    }
    return found;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Pressable() && widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && Pressable() && IsLive(record_) && record_->enabled) {
      PressButton(record_);
      return;
    }
    QAccessibleWidget::doAction(name);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == pressAction() && !Accelerator().isEmpty()) return {Accelerator()};
    return QAccessibleWidget::keyBindingsForAction(name);
  }

 private:
  bool Pressable() const { return record_->className == "borbtn" || record_->className == "borradio"; }

  QString Name() const {
    if (record_->kind != Kind::Control) {
      if (!record_->text.empty()) return DisplayText(record_->text);
      // A dialog without a caption goes by its first text.
      for (HWND control : record_->controls) {
        if (IsStaticText(control) && !control->text.empty()) return LabelName(control);
      }
      return {};
    }
    if (record_->className == "borbtn") return ButtonName(record_);
    return Spoken(record_);
  }

  // Alt and the letter of the control's mnemonic.
  QString Accelerator() const {
    if (record_->kind != Kind::Control || !Pressable()) return {};
    const char32_t letter = MnemonicOf(record_->text);
    if (letter == 0) return {};
    const auto key = static_cast<Qt::Key>(QChar::toUpper(letter));
    return QKeySequence(QKeyCombination(Qt::AltModifier, key)).toString(QKeySequence::NativeText);
  }

  HWND record_;
};

}  // namespace

void MakeAccessible(HWND record) {
  if (!record->widget) return;
  const std::string& kind = record->className;
  if (record->kind != Kind::Control || kind == "borbtn" || kind == "borradio" || kind == "borshade" || kind == "static") {
    QAccessible::registerAccessibleInterface(new VokInterface(record->widget, record));
  }
}

// A list and the name box keep Qt's interfaces, named by the labels that stand by them.
void NameByLabels(HWND window) {
  for (HWND label : window->controls) {
    if (label->labelFor == 0 || !IsStaticText(label)) continue;
    HWND named = FindControl(window, label->labelFor);
    if (named && named->widget && (named->className == "listbox" || named->className == "edit")) {
      named->widget->setAccessibleName(LabelName(label));
    }
  }
}

}  // namespace vokgui
