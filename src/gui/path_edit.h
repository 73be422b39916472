// A folder path field: a line edit with a button that opens a folder selection dialog (through
// the prompter) at the folder the field holds.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace korvisto::gui {

class Prompter;

class PathEdit : public QWidget {
  Q_OBJECT

 public:
  PathEdit(Prompter& prompter, QWidget* parent = nullptr);

  QString path() const;
  void setPath(const QString& path);
  QLineEdit* lineEdit() const { return edit_; }
  // Names the field `name` for screen readers and gives it the tooltip of `hint` (hint.h); the
  // line edit, which takes the focus and so is what a screen reader reads, carries both.
  void Describe(const QString& name, const QString& hint);

 signals:
  // The path changed, typed or chosen.
  void pathChanged(const QString& path);
  // The user clicked into the field or on its button.
  void clicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Browse();

  Prompter& prompter_;
  QLineEdit* edit_;
  QToolButton* browse_;
};

}  // namespace korvisto::gui
