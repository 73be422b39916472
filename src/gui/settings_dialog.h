// The settings dialog: start delay and interval of the automatic mode, the pause after each
// copied file, the prefix of ignored folders, the verbose log, closing after a backup, the
// content check, the versions folder and its days, and the autostart entry. Created once at start;
// every close stores its values in the default configuration file.
#pragma once

#include <QDialog>
#include <string>

#include "core/base/locale_formats.h"
#include "core/config/settings.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace korvisto::gui {

class LabeledEdit;
class NumericEdit;
class Prompter;

class Einstellungenformular : public QDialog {
  Q_OBJECT

 public:
  // Starts with the design values; LoadFrom(config_file) takes the stored ones (the main window
  // does, with the rest of the default configuration, and then takes the automatic decision).
  // Every close stores the values into `config_file`.
  Einstellungenformular(Prompter& prompter, std::string config_file, Locale locale,
                        QWidget* parent = nullptr);
  ~Einstellungenformular() override;

  NumericEdit* Startminuten;
  NumericEdit* Sekunden;
  NumericEdit* Tage;
  QCheckBox* Ausfuehrlich;
  QCheckBox* Closeafterbackup;
  LabeledEdit* Prefix;
  QCheckBox* Hash;
  LabeledEdit* Versionen;
  NumericEdit* Versionstage;
  QCheckBox* Lowpriority;
  QCheckBox* Backuponconnect;

  // The values the runs read, with IgnorePrefix derived from Prefix.
  Settings Values() const;
  std::string IgnorePrefix() const;

  // The store, with this dialog's file or another one. Throw what the store throws
  // (form_state_adapter.h).
  void LoadFrom(const std::string& file);
  void SaveTo(const std::string& file);

 signals:
  void helpRequested(int context);
  // Every close stored the values: the runs take them over.
  void stored();

 protected:
  void done(int result) override;

 private:
  // The steps of the constructor, in this order: each uses what the ones before it built.
  void BuildNumberFields();
  void BuildOptionFields();
  void BuildButtons();
  void BuildLabels();
  void SetTimingToolTips();
  void SetOptionToolTips();
  void LayOut();
  void SetTabOrder();
  void ConnectSignals();

  // Whether `field` holds a number; when not, it gets back its last number, and the user is told.
  bool RefuseNonNumber(NumericEdit& field);
  void StartminutenExit();
  void StartbutClick();
  // Makes the versions folder that the field names when it is new (JudgeFolder: every drive on
  // its way mounted), so that no backup has to ask about it; a failure is said.
  void MakeVersionsFolder();

  Prompter& prompter_;
  std::string config_file_;
  Locale locale_;
  QPushButton* startbut_ = nullptr;
  QPushButton* okbut_ = nullptr;
  QPushButton* helpbut_ = nullptr;
  QLabel* start_label_ = nullptr;
  QLabel* minutes_label_ = nullptr;
  QLabel* pause_label_ = nullptr;
  QLabel* days_label_ = nullptr;
  QLabel* pause_note_ = nullptr;
};

}  // namespace korvisto::gui
