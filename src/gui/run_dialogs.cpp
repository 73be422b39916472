/*
 * Builds three window-modal option dialogs from shared pieces: one helper makes the button row,
 * another the group of restore modes. Each constructor lays out its widgets and may hand the
 * button row a callback that runs between the click on OK and accept(); there a blank root folder
 * is replaced, or a folder picked in the backup is turned into its source folder. The
 * selective-restore dialog also saves itself: LoadFrom fills its widgets from a file, and done()
 * writes them back whenever it closes. Help requests leave the dialogs as a signal that carries
 * the help context.
 */
#include "gui/run_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/base/path_map.h"
#include "core/base/path_utils.h"
#include "core/config/config_schema.h"
#include "core/platform/file_system.h"
#include "gui/application.h"
#include "gui/controls.h"
#include "gui/form_state_adapter.h"
#include "gui/help_contexts.h"
#include "gui/hint.h"
#include "gui/path_edit.h"
#include "gui/prompter.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

// The OK, Cancel and Help buttons of an option dialog; OK runs `on_ok` before it accepts.
QHBoxLayout* DialogButtons(QDialog& dialog, const QString& help_text, int help_context,
                           const std::function<void()>& on_ok, const QString& ok_hint,
                           const QString& cancel_hint, const QString& help_hint) {
  auto* ok = new QPushButton(dialog.style()->standardIcon(QStyle::SP_DialogOkButton),
                             QObject::tr("OK"), &dialog);
  auto* cancel = new QPushButton(dialog.style()->standardIcon(QStyle::SP_DialogCancelButton),
                                 QObject::tr("Cancel"), &dialog);
  auto* help = new QPushButton(dialog.style()->standardIcon(QStyle::SP_DialogHelpButton), help_text,
                               &dialog);
  ok->setObjectName(QStringLiteral("Okbut"));
  cancel->setObjectName(QStringLiteral("Cancelbut"));
  help->setObjectName(QStringLiteral("Helpbut"));
  ok->setDefault(true);
  SetHint(*ok, ok_hint);
  SetHint(*cancel, cancel_hint);
  SetHint(*help, help_hint);
  // The lambda keeps its own copy of on_ok, because the reference passed in need not outlive this
  // call. The callback returns nothing and so cannot veto the close; only an exception from it
  // keeps accept() from being reached.
  ConnectSlot(ok, &QPushButton::clicked, &dialog, [&dialog, on_ok] {
    if (on_ok) on_ok();
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(help, &QPushButton::clicked, &dialog, [&dialog, help_context] {
    // helpRequested belongs to the single dialog classes and not to QDialog, so it is raised by
    // name through the meta-object. A dialog passed in must declare helpRequested(int): a wrong
    // name or parameter type shows up only as a warning at run time, not as a compile error.
    QMetaObject::invokeMethod(&dialog, "helpRequested", Q_ARG(int, help_context));
  });
  ClickOnF1(*help);
  // The row has no parent yet; the addLayout call in the dialog's constructor takes ownership of
  // it.
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}

// Named and preset as the selective-restore dialog stores it; the restore dialog, which stores
// nothing, takes the same group.
RadioGroup* ModeGroup(QWidget& parent) {
  auto* group = new RadioGroup(QObject::tr("Options"), RestoreModeItems(), &parent);
  group->setObjectName(FromStd(schema::selective_restore::kOptionen));
  group->SetItemIndex(schema::selective_restore::kOptionenDefault);
  SetHint(*group, QObject::tr("Options|Options for Restore of the Files"));
  return group;
}

}  // namespace

// The position of a text is its meaning: ModeGroup presets kOptionenDefault by index, so moving or
// inserting an entry shifts both the preset and the mode that a selected index stands for.
QStringList RestoreModeItems() {
  return {QObject::tr("Only missing Files"),
          QObject::tr("Missing and older Files in the Source Folder"),
          QObject::tr("Missing and changed Files in the Source Folder"),
          QObject::tr("Missing, older and changed Files in the Source Folder"),
          QObject::tr("Overwrite all Files with the backuped Files")};
}

RestoreForm::RestoreForm(Prompter& prompter, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("RestoreForm"));
  setWindowTitle(tr("Restore"));
  // Window-modal, so that its help stays usable (as in Einstellungenformular).
  setWindowModality(Qt::WindowModal);
  Optionen = ModeGroup(*this);
  auto* label = new QLabel(tr("Target drive:"), this);
  Ziel = new PathEdit(prompter, this);
  Ziel->setObjectName(QStringLiteral("Ziel"));
  Ziel->setPath(QStringLiteral("/"));
  label->setBuddy(Ziel->lineEdit());
  Ziel->Describe(tr("Target drive"), tr("Target|Target drive for the Restore"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Optionen);
  layout->addWidget(label);
  layout->addWidget(Ziel);
  layout->addLayout(DialogButtons(
      *this, tr("Hilfe"), help::kRestore,
      [this] {
        // Trimming serves only the test: a path of blanks becomes "/", while any other path keeps
        // the blanks around it. This happens before accept(), so whoever reads Ziel after OK finds
        // the replacement.
        if (Ziel->path().trimmed().isEmpty()) Ziel->setPath(QStringLiteral("/"));
      },
      tr("Okay|Close Dialog and start with the restore run"),
      tr("Cancel|Close Dialog and do nothing"), tr("Help|Calls contextsensitiv Help")));
  // Must follow the filling of the layout, since the size hint is computed from the widgets in it.
  setFixedSize(sizeHint());
}

// The two callbacks are stored and not called here, so that OkbutClick works with the backup
// folder and prefix as they are at the click, even though the dialog is created once and used many
// times.
SelectiveRestoreForm::SelectiveRestoreForm(Prompter& prompter,
                                           std::function<std::string()> backup_folder,
                                           std::function<std::string()> ignore_prefix,
                                           std::string config_file, Locale locale, QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      backup_folder_(std::move(backup_folder)),
      ignore_prefix_(std::move(ignore_prefix)),
      config_file_(std::move(config_file)),
      locale_(std::move(locale)) {
  // The form state store keeps the dialog in the section named after it.
  setObjectName(FromStd(schema::selective_restore::kSection));
  setWindowTitle(tr("Selective Restore"));
  // Window-modal, so that its help stays usable (as in Einstellungenformular).
  setWindowModality(Qt::WindowModal);
  Optionen = ModeGroup(*this);
  auto* label = new QLabel(tr("Folder which should be restored:"), this);
  label->setObjectName(QStringLiteral("Label1"));
  Restorepath = new PathEdit(prompter_, this);
  Restorepath->setObjectName(FromStd(schema::selective_restore::kRestorepath));
  label->setBuddy(Restorepath->lineEdit());
  Restorepath->Describe(
      tr("Folder which should be restored"),
      tr("Restore Path|Select a folder from the Backup or Source which should be restored"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Optionen);
  layout->addWidget(label);
  layout->addWidget(Restorepath);
  layout->addLayout(DialogButtons(
      *this, tr("&Help"), help::kSelectiveRestore, [this] { OkbutClick(); },
      tr("Okay|Close Dialog and start with the restore run"),
      tr("Cancel|Close Dialog and do nothing"), tr("Help|Calls contextsensitiv Help")));
  // Only a starting size, unlike the fixed one of RestoreForm: at least 456 pixels wide, with the
  // height taken from the hint because 0 never exceeds it.
  resize(sizeHint().expandedTo(QSize(456, 0)));
}

// `file` may differ from config_file_: the next close still writes to config_file_. Reading uses
// the same locale as the saving in done(), which matters for values whose text depends on it.
void SelectiveRestoreForm::LoadFrom(const std::string& file) {
  LoadFormState(*this, file, locale_);
}

// Compares the chosen folder with what SelectedRestoreFolder makes of it. If they are equal there
// is nothing to map and no question is asked; if they differ, the user names the root and the
// mapped folder replaces the chosen one.
void SelectiveRestoreForm::OkbutClick() {
  // Reset first because the dialog is reused: otherwise the root from an earlier OK would survive
  // the early returns below.
  root_ = "/";
  const std::string backup = backup_folder_();
  const std::string folder = ToStd(Restorepath->path());
  const std::string mapped =
      SelectedRestoreFolder(backup, folder, ignore_prefix_(), DirectoryExists);
  if (Trim(backup).empty() || folder == mapped) return;  // a source folder already
  const std::optional<QString> root = prompter_.InputText(
      this, tr("Set Drive where the Traget Folder is"), tr("Target Drive?"), QStringLiteral("/"));
  if (!root) return;
  // The answer is stored trimmed: " /mnt " gives "/mnt", and a blank answer gives "/".
  root_ = root->trimmed().isEmpty() ? std::string("/") : ToStd(root->trimmed());
  // Runs before accept() and thus before done(), so the mapped folder is what gets stored in the
  // configuration.
  Restorepath->setPath(FromStd(mapped));
}

// The base call comes first, so slots connected directly to accepted() or finished() run before
// the values are written to the file.
void SelectiveRestoreForm::done(int result) {
  QDialog::done(result);
  // Every way of closing ends here (OK, Cancel, Escape, the close box): the store's failure is
  // reported once, and the dialog is closed all the same.
  RunSlot([this] { SaveFormState(*this, config_file_, locale_); });
}

BereinigenForm::BereinigenForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BereinigenForm"));
  setWindowTitle(tr("Clean from deleted Files"));
  // Window-modal, so that its help stays usable (as in Einstellungenformular).
  setWindowModality(Qt::WindowModal);
  Ziel = new LabeledEdit(tr("Target Parition:"), this);
  Ziel->setObjectName(QStringLiteral("Ziel"));
  Ziel->setText(QStringLiteral("/"));
  SetHint(*Ziel, tr("Target|Sets the target Drive for Searching and Restore."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Ziel);
  // With no callback, OK goes straight to accept(), so Ziel's text reaches its reader as typed,
  // blanks included.
  layout->addLayout(DialogButtons(
      *this, tr("Help"), help::kClean, nullptr, tr("Ok|Close Dialog ans Start Restore / Delete."),
      tr("Cancel|Cancel and close Dialog."), tr("Help|Calls contextsensitive Help")));
  setFixedSize(sizeHint().expandedTo(QSize(290, 0)));
}

}  // namespace korvisto::gui
