#include "gui/controls.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace korvisto::gui {

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight);
  SetValue(0);
}

double NumericEdit::Value() const {
  bool ok = false;
  const double value = QLocale().toDouble(text(), &ok);
  if (ok) return value;
  const double c_value = QLocale::c().toDouble(text(), &ok);
  return ok ? c_value : 0;
}

int NumericEdit::ValueInt() const {
  const double value = std::trunc(Value());
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

void NumericEdit::SetValue(double value) {
  setText(value == std::trunc(value) ? QLocale().toString(value, 'f', 0)
                                     : QLocale().toString(value, 'g', 15));
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit exited();
}

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(caption, this);
  label->setBuddy(edit_);
  layout->addWidget(label);
  layout->addWidget(edit_);
  setFocusProxy(edit_);
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* button = buttons_->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item: clear the choice, which an exclusive group does not allow directly.
  buttons_->setExclusive(false);
  for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
  buttons_->setExclusive(true);
}

}  // namespace korvisto::gui
