// The dialog "Search and Replace Foldernames": a search text, a replacement text and "Replace
// only once". Created once and reused, so it keeps its texts between uses.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace korvisto::gui {

class SuchenErsetzenForm : public QDialog {
  Q_OBJECT

 public:
  // The result of Help, which closes the dialog as neither OK nor Cancel.
  static constexpr int kHelpResult = 2;

  explicit SuchenErsetzenForm(QWidget* parent = nullptr);

  QLineEdit* Suchen;
  QLineEdit* Ersetzen;
  QCheckBox* Replaceonce;
};

}  // namespace korvisto::gui
