/*
 * Lets the user edit the settings and carries them between the controls and a configuration file.
 * The constructor creates the controls with their defaults and names them after the store's keys;
 * LoadFrom and SaveTo then hand the whole dialog to the form state store. Number fields are
 * checked when they are left and once more in done, which closes the dialog, saves, and then emits
 * stored so that listeners can fetch the new state through Values. The controls are the only place
 * where the settings live here, so Values and IgnorePrefix give whatever they show at that moment,
 * saved or not.
 */
#include "gui/settings_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "core/config/autostart.h"
#include "core/config/config_schema.h"
#include "core/config/version_keeping.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "core/runs/folder_presence.h"
#include "gui/application.h"
#include "gui/controls.h"
#include "gui/form_state_adapter.h"
#include "gui/help_contexts.h"
#include "gui/hint.h"
#include "gui/prompter.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

namespace stored = schema::einstellungen;

}  // namespace

// Keeps a reference to `prompter`, which must therefore outlive the dialog. The configuration file
// is not read here, only its path is kept.
Einstellungenformular::Einstellungenformular(Prompter& prompter, std::string config_file,
                                             Locale locale, QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      config_file_(std::move(config_file)),
      locale_(std::move(locale)) {
  // The form state store keeps the dialog in the section named after it, and each control under
  // its name.
  setObjectName(FromStd(stored::kSection));
  setWindowTitle(tr("Settings"));
  // Window-modal: it blocks the main window, not the help window, which has no parent, so help
  // opened from here can be read and closed while the dialog stays open.
  setWindowModality(Qt::WindowModal);

  // BuildLabels makes number fields the buddies of its labels, and the tool tips go to fields,
  // buttons and labels alike, so the four Build steps have to come first.
  BuildNumberFields();
  BuildOptionFields();
  BuildButtons();
  BuildLabels();
  SetTimingToolTips();
  SetOptionToolTips();
  LayOut();
  SetTabOrder();
  // Measured after LayOut, because the size hint comes from the filled grid.
  setFixedSize(sizeHint());
  ConnectSignals();
}

// Created in the order in which the store writes them (with BuildOptionFields); laid out top to
// bottom by LayOut.
void Einstellungenformular::BuildNumberFields() {
  Startminuten = new NumericEdit(this);
  // The signal stored() does not hide the namespace alias of the same name: before "::" the
  // compiler looks only for namespaces and types. The object name is the key in the store, so a
  // changed name would no longer find the value saved under the old one.
  Startminuten->setObjectName(FromStd(stored::kStartminuten));
  Startminuten->SetValue(stored::kStartminutenDefault);
  Sekunden = new NumericEdit(this);
  Sekunden->setObjectName(FromStd(stored::kSekunden));
  Sekunden->SetValue(stored::kSekundenDefault);
  Tage = new NumericEdit(this);
  Tage->setObjectName(FromStd(stored::kTage));
  Tage->SetValue(stored::kTageDefault);
}

// A new setting needs more than its control here: a row in LayOut, a place in SetTabOrder, a hint,
// and a line in Values if the runs read it. A new NumericEdit also belongs in the field lists of
// ConnectSignals, the destructor and done, or its input goes unchecked.
void Einstellungenformular::BuildOptionFields() {
  Ausfuehrlich = new QCheckBox(tr("Include copied Files in the Protokoll"), this);
  Ausfuehrlich->setObjectName(FromStd(stored::kAusfuehrlich));
  Ausfuehrlich->setChecked(stored::kAusfuehrlichDefault);
  Closeafterbackup = new QCheckBox(tr("Close Korvisto after automatic Backup"), this);
  Closeafterbackup->setObjectName(FromStd(stored::kCloseafterbackup));
  Closeafterbackup->setChecked(stored::kCloseafterbackupDefault);
  Prefix = new LabeledEdit(tr("Prefix for ignored Folders"), this);
  Prefix->setObjectName(FromStd(stored::kPrefix));
  Prefix->setText(FromStd(stored::kPrefixDefault));
  Hash = new QCheckBox(tr("Check Content with 32-Bit Hash"), this);
  Hash->setObjectName(FromStd(stored::kHash));
  Hash->setChecked(stored::kHashDefault);
  Versionen = new LabeledEdit(tr("Keep replaced and deleted files in"), this);
  Versionen->setObjectName(FromStd(stored::kVersionen));
  Versionen->setText(FromStd(stored::kVersionenDefault));
  Versionstage = new NumericEdit(this);
  Versionstage->setObjectName(FromStd(stored::kVersionstage));
  Versionstage->SetValue(stored::kVersionstageDefault);
  Lowpriority = new QCheckBox(tr("Run automatic Backups at low Priority"), this);
  Lowpriority->setObjectName(FromStd(stored::kLowpriority));
  Lowpriority->setChecked(stored::kLowpriorityDefault);
  Backuponconnect = new QCheckBox(tr("Back up when the Target Drive is connected"), this);
  Backuponconnect->setObjectName(FromStd(stored::kBackuponconnect));
  Backuponconnect->setChecked(stored::kBackuponconnectDefault);
}

void Einstellungenformular::BuildButtons() {
  startbut_ = new QPushButton(tr("Install"), this);
  startbut_->setObjectName(QStringLiteral("Startbut"));
  okbut_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"), this);
  okbut_->setObjectName(QStringLiteral("Okbut"));
  okbut_->setDefault(true);
  helpbut_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), tr("Help"), this);
  helpbut_->setObjectName(QStringLiteral("Helpbut"));
}

void Einstellungenformular::BuildLabels() {
  start_label_ = new QLabel(tr("Install in the Autostartmenu:"), this);
  minutes_label_ = new QLabel(tr("Backup starts automatic after xx Minutes:"), this);
  pause_label_ = new QLabel(tr("Pause after every copied file:"), this);
  days_label_ = new QLabel(tr("Exceute every"), this);
  // The texts have no "&" shortcut, so what the buddy gives here is the tie between label and
  // field that screen readers use.
  minutes_label_->setBuddy(Startminuten);
  pause_label_->setBuddy(Sekunden);
  days_label_->setBuddy(Tage);
  pause_note_ = new QLabel(
      tr("0 is full speed; a pause leaves the disk to other programs between files."), this);
  pause_note_->setObjectName(QStringLiteral("Pausenote"));
  pause_note_->setWordWrap(true);
  // Takes the text from the label, so that the note on screen and the spoken description stay the
  // same in every translation.
  Sekunden->setAccessibleDescription(pause_note_->text());
}

void Einstellungenformular::SetTimingToolTips() {
  SetHint(*start_label_, tr("Autostart|Install Korvisto in the Autostart menu."));
  SetHint(*startbut_, tr("Autostart|Installs Korvisto in the Autostart menu."));
  SetHint(*Startminuten, tr("Start delay|Starts a Backup in automtaic Mode after this Time."));
  // Shared by the field and its label, so that both show the same tip.
  const QString pause_hint =
      tr("Pause|Make a Pause after every copied File. The Delay should bei in the time "
         "frame form some Millisekunds up to 100 ms .");
  SetHint(*Sekunden, pause_hint);
  SetHint(*pause_label_, pause_hint);
  SetHint(*Tage, tr("Days|Exceute Backup every xxx Days"));
}

void Einstellungenformular::SetOptionToolTips() {
  SetHint(
      *Prefix,
      tr("Prefix for ignored Folders|This part of the Folder is not included in the Target Path"));
  SetHint(*Ausfuehrlich,
          tr("Include copied Files in the Protokoll|If not marked, the messages include only "
             "failures.If marked, the messages about successful Copied Files are included"));
  SetHint(*Closeafterbackup,
          tr("Automatic Close|Closes Korvisto if launched in Automatic Mode after the Backup"));
  SetHint(*Hash, tr("Chack Content|Opens at Backup, Compare und Restore and hecks via Hash wether "
                    "Sourcefiles and Targetfiles are identical"));
  SetHint(
      *Versionen,
      tr("Versions|Before a Backup replaces a File in the Target, or Clean deletes one, the old "
         "File is kept in this Folder, below a Folder named after the Run. Blank: nothing is "
         "kept"));
  SetHint(*Versionstage, tr("Days|Kept Files older than this are deleted at the End of a Backup"));
  SetHint(*Lowpriority,
          tr("Low Priority|Backups of the automatic Mode leave the Processor and the Disks to the "
             "Programs you work with, and take their full Speed when nobody else needs them"));
  SetHint(*Backuponconnect,
          tr("Drive connected|While Korvisto runs, a Backup starts when the Drive of the Target "
             "Folder is connected and the last Backup is older than the Days above"));
  SetHint(*okbut_, tr("OK|Close Dialog"));
  SetHint(*helpbut_, tr("Help|Call contextsensitive Help"));
}

// Three columns: label, field, unit; wide controls span all three. `row` moves on with the last
// widget of a line, so the ones before it must use it without "++". Traced from the top: the
// autostart line is row 0, the minutes 1, the pause 2, its note 3 and the days 4; the buttons end
// up in row 13.
void Einstellungenformular::LayOut() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(start_label_, row, 0);
  grid->addWidget(startbut_, row++, 1, 1, 2);
  grid->addWidget(minutes_label_, row, 0);
  grid->addWidget(Startminuten, row++, 1);
  grid->addWidget(pause_label_, row, 0);
  grid->addWidget(Sekunden, row, 1);
  grid->addWidget(new QLabel(tr("ms"), this), row++, 2);
  grid->addWidget(pause_note_, row++, 0, 1, 3);
  grid->addWidget(days_label_, row, 0);
  grid->addWidget(Tage, row, 1);
  grid->addWidget(new QLabel(tr("days"), this), row++, 2);
  grid->addWidget(Prefix, row++, 0, 1, 3);
  grid->addWidget(Ausfuehrlich, row++, 0, 1, 3);
  grid->addWidget(Closeafterbackup, row++, 0, 1, 3);
  grid->addWidget(Lowpriority, row++, 0, 1, 3);
  grid->addWidget(Backuponconnect, row++, 0, 1, 3);
  grid->addWidget(Hash, row++, 0, 1, 3);
  grid->addWidget(Versionen, row++, 0, 1, 3);
  auto* versions_days_label = new QLabel(tr("for"), this);
  versions_days_label->setBuddy(Versionstage);
  grid->addWidget(versions_days_label, row, 0);
  grid->addWidget(Versionstage, row, 1);
  grid->addWidget(new QLabel(tr("days"), this), row++, 2);
  auto* buttons = new QHBoxLayout;
  // The stretch takes up the spare width and pushes both buttons to the right.
  buttons->addStretch();
  buttons->addWidget(okbut_);
  buttons->addWidget(helpbut_);
  grid->addLayout(buttons, row, 0, 1, 3);
}

void Einstellungenformular::SetTabOrder() {
  // The edit field itself: the LabeledEdit around it takes no focus.
  const QList<QWidget*> tab_order = {
      startbut_,        Startminuten, Sekunden,        Tage, Prefix->lineEdit(),    Ausfuehrlich,
      Closeafterbackup, Lowpriority,  Backuponconnect, Hash, Versionen->lineEdit(), Versionstage,
      okbut_,           helpbut_};
  // Links each control to the one before it, so 14 controls take 13 calls. Without this the order
  // would follow creation, where Prefix comes after the two check boxes that are laid out below
  // it.
  for (qsizetype i = 1; i < tab_order.size(); ++i) setTabOrder(tab_order[i - 1], tab_order[i]);
}

void Einstellungenformular::ConnectSignals() {
  ConnectSlot(Startminuten, &NumericEdit::exited, this, [this] {
    // RefuseNonNumber returns true when the number is fine. The range check is skipped after a
    // refusal, so one exit does not bring two messages.
    if (RefuseNonNumber(*Startminuten)) StartminutenExit();
  });
  for (NumericEdit* field : {Sekunden, Tage, Versionstage}) {
    // `field` is captured by value; a reference to the loop variable would dangle once the loop is
    // over.
    ConnectSlot(field, &NumericEdit::exited, this, [this, field] { RefuseNonNumber(*field); });
  }
  ConnectSlot(startbut_, &QPushButton::clicked, this, [this] { StartbutClick(); });
  // Leads through accept to done, like the other ways of closing, so the checks and the saving
  // need no connection of their own.
  connect(okbut_, &QPushButton::clicked, this, &QDialog::accept);
  connect(helpbut_, &QPushButton::clicked, this, [this] { emit helpRequested(help::kSettings); });
  ClickOnF1(*helpbut_);
}

Einstellungenformular::~Einstellungenformular() {
  // The fields lose the focus while QWidget's destructor deletes them, when this dialog is
  // already gone: their exits must not reach it.
  for (NumericEdit* field : {Startminuten, Sekunden, Tage, Versionstage}) {
    // Without a signal named, this cuts every connection from the field to this dialog, including
    // any added later.
    field->disconnect(this);
  }
}

// A copy of what the controls hold now; later edits do not change it. Startminuten and
// Ausfuehrlich are not copied, so whoever needs them reads the public fields.
Settings Einstellungenformular::Values() const {
  Settings values;
  values.Sekunden = Sekunden->ValueInt();
  values.Hash = Hash->isChecked();
  values.Closeafterbackup = Closeafterbackup->isChecked();
  values.Prefix = ToStd(Prefix->text());
  values.Tage = Tage->ValueInt();
  values.Versionen = ToStd(Versionen->text());
  values.Versionstage = Versionstage->ValueInt();
  values.Lowpriority = Lowpriority->isChecked();
  values.Backuponconnect = Backuponconnect->isChecked();
  return values;
}

// Works on the text in the field, so an edit counts here even before it is saved.
std::string Einstellungenformular::IgnorePrefix() const {
  return IgnorePrefixFrom(ToStd(Prefix->text()));
}

// Does not emit stored(), so a caller that loads a file has to pass the new values on itself.
void Einstellungenformular::LoadFrom(const std::string& file) {
  LoadFormState(*this, file, locale_);
}

void Einstellungenformular::SaveTo(const std::string& file) { SaveFormState(*this, file, locale_); }

void Einstellungenformular::done(int result) {
  // A field left without a number (Enter while it has the focus) would be stored as 0: it gets
  // its number back, and the dialog stays open to show it.
  bool numbers = true;
  // The call stands before "&& numbers" so that it runs for every field; the other way round, the
  // first refusal would short-circuit the rest. With "abc" in Sekunden and "x" in Tage, both get
  // their numbers back in one pass, each with its message.
  for (NumericEdit* field : {Startminuten, Sekunden, Tage, Versionstage}) {
    numbers = RefuseNonNumber(*field) && numbers;
  }
  // Leaving before QDialog::done keeps the dialog open, with nothing saved and no signal sent.
  if (!numbers) return;
  // There is no Cancel: every close stores what the controls hold. Every way of closing ends
  // here (OK, Escape, the close box): the store's failure is reported once, and the runs take
  // over the values all the same.
  QDialog::done(result);
  // QDialog::done has already emitted finished, and accepted or rejected, so slots connected to
  // those run before the file is written. Whoever depends on the saved values should listen to
  // stored().
  RunSlot([this] { SaveTo(config_file_); });
  // Escape and the close box save as well, but only OK creates the folder.
  if (result == QDialog::Accepted) MakeVersionsFolder();
  // Comes last, when the attempts to save and to make the folder are over, and is sent even if one
  // of them failed.
  emit stored();
}

bool Einstellungenformular::RefuseNonNumber(NumericEdit& field) {
  if (field.HasNumber()) return true;
  // Copied before Revert, since the message quotes both texts: "12a" typed over 30 is refused with
  // 30 as the value kept. Reverting before the message also means that if the field is left again
  // while the message is up, it already holds a number and is not refused twice.
  const QString typed = field.text();
  field.Revert();
  prompter_.ShowError(
      this, tr("\"%1\" is not a number. The field keeps its value %2.").arg(typed, field.text()));
  return false;
}

// Lets 0 and everything from 10 upward pass, and negative values too. Anything between is reset:
// 5, or 9.5 since the value is a double, becomes 0, and Closeafterbackup is unchecked with it.
// Both changes are made after the message and reach the file at the next close.
void Einstellungenformular::StartminutenExit() {
  const double minutes = Startminuten->Value();
  if (minutes <= 0 || minutes >= 10) return;
  prompter_.ShowError(this,
                      tr("A Value of less than 10 Minutes means a Deactivation of the Automatic "
                         "Close\nThis is necessary that you can open the Main Windows after the "
                         "Start.\nIf You want no automatic Backup insert 0 as delay"));
  Startminuten->SetValue(0);
  Closeafterbackup->setChecked(false);
}

// Works on the path that VersionsFolderPath derives from the field and the home folder, not on the
// raw text. Only the verdict kNew leads on to MakeFolders; with any other the method returns
// without a message. The test for the leading "/" comes first, so JudgeFolder sees absolute paths
// only.
void Einstellungenformular::MakeVersionsFolder() {
  const std::string folder = VersionsFolderPath(ToStd(Versionen->text()), HomeFolder());
  // A relative folder is refused by the backup, which says why; one on a drive that is not
  // mounted is never made on the disk beneath.
  if (!folder.starts_with('/') ||
      JudgeFolder(folder, LoadDriveFacts(config_file_)) != FolderPresence::kNew) {
    return;
  }
  // The dialog is already closed and the save attempted by now, so a failure is only reported: the
  // folder's name stays in the settings.
  if (const Status made = MakeFolders(folder); !made.ok()) {
    prompter_.ShowError(this, tr("The versions folder %1 cannot be created: %2")
                                  .arg(FromStd(folder), FromStd(FailureText(made.failure()))));
  }
}

// Takes effect at the click, apart from the values that closing stores. It passes on the full path
// of the running program, so the entry is made for the copy that is open now.
void Einstellungenformular::StartbutClick() {
  InstallAutostart(ToStd(QCoreApplication::applicationFilePath()));
}

}  // namespace korvisto::gui
