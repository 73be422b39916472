/*
 * Implements the input fields over plain Qt widgets. NumericEdit keeps its value as text, which
 * ReadNumber() parses for each query, while a textChanged handler remembers the last number that
 * parsed so that Revert() can restore it. RadioGroup uses item positions as button ids, so the
 * button group itself holds the choice.
 */
#include "gui/controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace korvisto::gui {

namespace {

// The number in `text`, with "." or "," as decimal separator; nullopt when it holds none.
std::optional<double> ReadNumber(QString text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight);
  setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("-?[0-9]{0,10}([.,][0-9]{0,10})?")), this));
  // Connected before SetValue(0), so that last_number_ follows typed and set text alike. Clearing
  // "12" in one step leaves 12 for Revert(); deleting it digit by digit leaves 1, the last text
  // that parsed.
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (const std::optional<double> value = ReadNumber(text())) last_number_ = *value;
  });
  SetValue(0);
}

double NumericEdit::Value() const { return ReadNumber(text()).value_or(0); }

bool NumericEdit::HasNumber() const { return ReadNumber(text()).has_value(); }

void NumericEdit::Revert() { SetValue(last_number_); }

int NumericEdit::ValueInt() const {
  const double value = std::trunc(Value());
  // Ten digits can exceed an int, and casting such a double is undefined: 3000000000 becomes
  // 2147483647, while -2.7 has been cut to -2.
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

void NumericEdit::SetValue(double value) {
  // The user's decimal separator, without the group separators that would read as one.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Whole values use 'f', since 'g' would switch to an exponent for very large ones. Fifteen
  // digits hide binary noise, so 0.1 + 0.2 shows as 0.3.
  setText(value == std::trunc(value) ? locale.toString(value, 'f', 0)
                                     : locale.toString(value, 'g', 15));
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
  // button() is null for -1 and for an index past the last item; both end in the clearing below.
  if (QAbstractButton* button = buttons_->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item: clear the choice, which an exclusive group does not allow directly.
  buttons_->setExclusive(false);
  for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
  buttons_->setExclusive(true);
}

void ClickOnF1(QAbstractButton& help_button) {
  // The button must already sit in its final window, as window() is evaluated once, here. click()
  // does nothing while the button is disabled.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), help_button.window());
  QObject::connect(f1, &QShortcut::activated, &help_button, &QAbstractButton::click);
}

}  // namespace korvisto::gui
