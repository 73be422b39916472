/*
 * Turns a dialog's widgets into a flat list of adapters through which the core store reads and
 * writes values. Collect() walks the object tree and Recognise() picks the adapter class for an
 * object; saving and loading both build the list afresh and pass the store plain pointers to it.
 * The adapters only refer to the widgets, so a list must not be used after its form is gone.
 */
#include "gui/form_state_adapter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QSlider>

#include "core/base/date_time.h"
#include "gui/controls.h"
#include "gui/path_edit.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

// One adapter per kind: the object and the accessors of its values.
template <typename Widget>
class Stored : public StoredControl {
 public:
  Stored(Widget& widget, ControlKind kind) : widget_(widget), kind_(kind) {}
  std::string Name() const override { return ToStd(widget_.objectName()); }
  ControlKind Kind() const override { return kind_; }

 protected:
  Widget& widget_;

 private:
  ControlKind kind_;
};

class StoredNumeric : public Stored<NumericEdit> {
 public:
  using Stored::Stored;
  std::string Text() const override { return ToStd(widget_.text()); }
  double Number() const override { return widget_.Value(); }
  void SetNumber(double value) override { widget_.SetValue(value); }
};

template <typename Widget>
class StoredText : public Stored<Widget> {
 public:
  using Stored<Widget>::Stored;
  // `this->` is required: the base depends on Widget, so its members are not found by an
  // unqualified name.
  std::string Text() const override { return ToStd(this->widget_.text()); }
  void SetText(const std::string& text) override { this->widget_.setText(FromStd(text)); }
};

class StoredPath : public Stored<PathEdit> {
 public:
  using Stored::Stored;
  std::string Text() const override { return ToStd(widget_.path()); }
  void SetText(const std::string& text) override { widget_.setPath(FromStd(text)); }
};

class StoredCombo : public Stored<QComboBox> {
 public:
  using Stored::Stored;
  std::string Text() const override { return ToStd(widget_.currentText()); }
  void SetText(const std::string& text) override {
    // An editable box takes any text. A fixed one takes a text that is among its items and
    // otherwise keeps its current choice, so an item that has since disappeared does not blank it.
    if (widget_.isEditable()) {
      widget_.setEditText(FromStd(text));
    } else if (const int index = widget_.findText(FromStd(text)); index >= 0) {
      widget_.setCurrentIndex(index);
    }
  }
  int32_t Index() const override { return widget_.currentIndex(); }
  void SetIndex(int32_t index) override { widget_.setCurrentIndex(index); }
};

// Serves check boxes and checkable menu actions alike, which both offer isChecked() and
// setChecked() but share no base class that has them.
template <typename Widget>
class StoredTick : public Stored<Widget> {
 public:
  using Stored<Widget>::Stored;
  bool Checked() const override { return this->widget_.isChecked(); }
  void SetChecked(bool checked) override { this->widget_.setChecked(checked); }
};

class StoredRadio : public Stored<RadioGroup> {
 public:
  using Stored::Stored;
  int32_t Index() const override { return widget_.ItemIndex(); }
  // An index with no button, -1 included, clears the choice, so what Index() returns for an empty
  // choice can be set again.
  void SetIndex(int32_t index) override { widget_.SetItemIndex(index); }
};

class StoredList : public Stored<QListWidget> {
 public:
  using Stored::Stored;
  int32_t Index() const override { return widget_.currentRow(); }
  void SetIndex(int32_t index) override { widget_.setCurrentRow(index); }
};

class StoredCheckList : public Stored<CheckListBox> {
 public:
  using Stored::Stored;
  int32_t ItemCount() const override { return widget_.count(); }
  bool ItemChecked(int32_t i) const override {
    // item() is null outside the list, so `i` must stay from 0 to ItemCount() - 1, here and in
    // SetItemChecked().
    return widget_.item(i)->checkState() == Qt::Checked;
  }
  void SetItemChecked(int32_t i, bool checked) override {
    widget_.item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
};

class StoredDateTime : public Stored<QDateTimeEdit> {
 public:
  using Stored::Stored;
  double Number() const override {
    // The fields are passed on as the widget holds them, including seconds and milliseconds that
    // its display format may leave out.
    const QDateTime moment = widget_.dateTime();
    const QDate date = moment.date();
    const QTime time = moment.time();
    return EncodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(),
                           time.second(), time.msec()});
  }
  void SetNumber(double value) override {
    const DateTimeParts parts = DecodeDateTime(value);
    widget_.setDateTime(
        QDateTime(QDate(parts.year, parts.month, parts.day),
                  QTime(parts.hour, parts.minute, parts.second, parts.millisecond)));
  }
};

class StoredSlider : public Stored<QSlider> {
 public:
  using Stored::Stored;
  int32_t Index() const override { return widget_.value(); }
  void SetIndex(int32_t index) override { widget_.setValue(index); }
};

// The first match wins, so a derived class must be tested before its base: NumericEdit before
// QLineEdit, CheckListBox before QListWidget. The other way round, a numeric field would be stored
// as plain text. Null means that the object is not a stored control, and Collect() then searches
// inside it.
std::unique_ptr<StoredControl> Recognise(QObject& object) {
  if (auto* w = qobject_cast<NumericEdit*>(&object)) {
    return std::make_unique<StoredNumeric>(*w, ControlKind::kNumericEdit);
  }
  if (auto* w = qobject_cast<LabeledEdit*>(&object)) {
    return std::make_unique<StoredText<LabeledEdit>>(*w, ControlKind::kLabeledEdit);
  }
  if (auto* w = qobject_cast<PathEdit*>(&object)) {
    return std::make_unique<StoredPath>(*w, ControlKind::kPathEdit);
  }
  if (auto* w = qobject_cast<QLineEdit*>(&object)) {
    return std::make_unique<StoredText<QLineEdit>>(*w, ControlKind::kEdit);
  }
  if (auto* w = qobject_cast<QComboBox*>(&object)) {
    return std::make_unique<StoredCombo>(*w, ControlKind::kComboBox);
  }
  if (auto* w = qobject_cast<QCheckBox*>(&object)) {
    return std::make_unique<StoredTick<QCheckBox>>(*w, ControlKind::kCheckBox);
  }
  if (auto* w = qobject_cast<RadioGroup*>(&object)) {
    return std::make_unique<StoredRadio>(*w, ControlKind::kRadioGroup);
  }
  if (auto* w = qobject_cast<CheckListBox*>(&object)) {
    return std::make_unique<StoredCheckList>(*w, ControlKind::kCheckListBox);
  }
  if (auto* w = qobject_cast<QListWidget*>(&object)) {
    return std::make_unique<StoredList>(*w, ControlKind::kListBox);
  }
  // An action that cannot be checked holds no state to store; it falls through to null.
  if (auto* w = qobject_cast<QAction*>(&object); w != nullptr && w->isCheckable()) {
    return std::make_unique<StoredTick<QAction>>(*w, ControlKind::kMenuItem);
  }
  if (auto* w = qobject_cast<QDateTimeEdit*>(&object)) {
    return std::make_unique<StoredDateTime>(*w, ControlKind::kDateTimePicker);
  }
  if (auto* w = qobject_cast<QSlider*>(&object)) {
    return std::make_unique<StoredSlider>(*w, ControlKind::kTrackBar);
  }
  return nullptr;
}

// Goes depth first in the order of children(), so the controls inside a container come before
// those of its later siblings.
void Collect(QObject& parent, std::vector<std::unique_ptr<StoredControl>>& controls) {
  for (QObject* child : parent.children()) {
    // Qt's own parts of composite widgets carry names beginning with "qt_".
    if (child->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (std::unique_ptr<StoredControl> control = Recognise(*child)) {
      // A recognised control without a name is dropped together with its parts: an unnamed
      // LabeledEdit must not let its inner QLineEdit in as a control.
      if (!child->objectName().isEmpty()) controls.push_back(std::move(control));
      continue;  // the parts of a control are not controls of their own
    }
    Collect(*child, controls);
  }
}

std::vector<StoredControl*> Pointers(const std::vector<std::unique_ptr<StoredControl>>& owned) {
  std::vector<StoredControl*> pointers;
  for (const auto& control : owned) pointers.push_back(control.get());
  return pointers;
}

}  // namespace

std::vector<std::unique_ptr<StoredControl>> StoredControlsOf(QWidget& form) {
  std::vector<std::unique_ptr<StoredControl>> controls;
  Collect(form, controls);
  return controls;
}

void SaveFormState(QWidget& form, const std::string& file, const Locale& locale) {
  const auto controls = StoredControlsOf(form);
  // The adapters stay owned by `controls` for the whole call, as the store gets bare pointers. The
  // qualified name selects the core function, which takes a section name and controls instead of a
  // form.
  korvisto::SaveFormState(ToStd(form.objectName()), Pointers(controls), file, locale);
}

void LoadFormState(QWidget& form, const std::string& file, const Locale& locale) {
  const auto controls = StoredControlsOf(form);
  // Slots connected to the widgets can run during this call, since the adapters use the ordinary
  // setters.
  korvisto::LoadFormState(ToStd(form.objectName()), Pointers(controls), file, locale);
}

}  // namespace korvisto::gui
