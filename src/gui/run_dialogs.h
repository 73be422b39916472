// The option dialogs of the runs that change files: Restore (mode and root folder), Selective
// restore (mode and folder, stored between program runs) and Clean (root folder). Each is
// created once and keeps its values from one use to the next.
#pragma once

#include <QDialog>
#include <string>

#include "core/base/locale_formats.h"

namespace korvisto::gui {

class LabeledEdit;
class PathEdit;
class Prompter;
class RadioGroup;

// The restore modes, in the order of the restore mode numbers.
QStringList RestoreModeItems();

class RestoreForm : public QDialog {
  Q_OBJECT

 public:
  // `prompter` chooses the root folder for the field's button; it must outlive the dialog.
  explicit RestoreForm(Prompter& prompter, QWidget* parent = nullptr);

  RadioGroup* Optionen;
  PathEdit* Ziel;  // the root folder; a blank one becomes "/" on OK

 signals:
  void helpRequested(int context);
};

class SelectiveRestoreForm : public QDialog {
  Q_OBJECT

 public:
  // `backup_folder` gives the target folder of the main window; `ignore_prefix` its current
  // prefix. Starts with the design values; every close stores the values into `config_file`.
  SelectiveRestoreForm(Prompter& prompter, std::function<std::string()> backup_folder,
                       std::function<std::string()> ignore_prefix, std::string config_file,
                       Locale locale, QWidget* parent = nullptr);

  RadioGroup* Optionen;
  PathEdit* Restorepath;
  // The root folder that the last OK's question chose ("/": where the folder came from).
  std::string root() const { return root_; }
  // Takes the values stored in `file`. Throws what the store throws (form_state_adapter.h).
  void LoadFrom(const std::string& file);

 signals:
  void helpRequested(int context);

 protected:
  void done(int result) override;

 private:
  void OkbutClick();

  Prompter& prompter_;
  std::function<std::string()> backup_folder_;
  std::function<std::string()> ignore_prefix_;
  std::string config_file_;
  Locale locale_;
  std::string root_ = "/";
};

class BereinigenForm : public QDialog {
  Q_OBJECT

 public:
  explicit BereinigenForm(QWidget* parent = nullptr);

  LabeledEdit* Ziel;  // the root folder below which the sources are looked for

 signals:
  void helpRequested(int context);
};

}  // namespace korvisto::gui
