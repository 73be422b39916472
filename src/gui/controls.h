// The small input controls that the dialogs are built from, beside Qt's own: a numeric field,
// an edit field with its caption, a radio group and a list of check boxes. The form state store
// recognises them by class (form_state_adapter.h).
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace korvisto::gui {

// A right-aligned number field. Only digits, a leading minus and one decimal separator can be
// typed; the point and the comma both separate decimals, whatever the locale, and no group
// separators are shown or read. Value() is the exact number typed or set, ValueInt() its whole
// part. A whole number shows without decimal places. Text that is no number (empty, "-", ",")
// counts as 0: HasNumber() tells it apart, and Revert() puts back the last number the field held.
class NumericEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumericEdit(QWidget* parent = nullptr);

  double Value() const;
  int ValueInt() const;
  void SetValue(double value);
  bool HasNumber() const;
  void Revert();

 signals:
  // The focus left the field.
  void exited();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  double last_number_ = 0;
};

// An edit field with its caption above it. Only the field takes the focus: a focus proxy would
// make Tab jump to the field from where the frame stands in the focus chain, passing over the
// controls between the two.
class LabeledEdit : public QWidget {
  Q_OBJECT

 public:
  LabeledEdit(const QString& caption, QWidget* parent = nullptr);

  QString text() const { return edit_->text(); }
  void setText(const QString& text) { edit_->setText(text); }
  QLineEdit* lineEdit() const { return edit_; }

 private:
  QLineEdit* edit_;
};

// A captioned group of radio buttons, one per item; ItemIndex() is -1 when none is chosen.
class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const;
  void SetItemIndex(int index);

 private:
  QButtonGroup* buttons_;
};

// A list whose items carry check boxes.
class CheckListBox : public QListWidget {
  Q_OBJECT

 public:
  using QListWidget::QListWidget;
};

// F1 anywhere in the window of `help_button` (a dialog's Help) clicks it, so that the key opens
// the page that the button opens.
void ClickOnF1(QAbstractButton& help_button);

}  // namespace korvisto::gui
