// The dialog "Search and Replace Foldernames": a search text, a replacement text and "Replace
// only once". Created once and reused, so it keeps its texts between uses. Help leaves it open.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace korvisto::gui {

class SuchenErsetzenForm : public QDialog {
  Q_OBJECT

 public:
  explicit SuchenErsetzenForm(QWidget* parent = nullptr);

  QLineEdit* Suchen;
  QLineEdit* Ersetzen;
  QCheckBox* Replaceonce;

 signals:
  void helpRequested(int context);
};

}  // namespace korvisto::gui
