// The main window's commands and the editing of the job list.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <iterator>

#include "core/base/path_utils.h"
#include "core/config/backup_date.h"
#include "core/config/job_list_file.h"
#include "core/platform/file_io.h"
#include "core/platform/user_folders.h"
#include "core/runs/commands.h"
#include "gui/controls.h"
#include "gui/help_contexts.h"
#include "gui/main_window.h"
#include "gui/messages_window.h"
#include "gui/path_edit.h"
#include "gui/prompter.h"
#include "gui/run_dialogs.h"
#include "gui/run_failures.h"
#include "gui/run_questions.h"
#include "gui/run_status_bar.h"
#include "gui/search_replace_dialog.h"
#include "gui/settings_dialog.h"
#include "gui/text.h"
#include "gui/versions_window.h"

namespace korvisto::gui {

// RunCommand does the bookkeeping around the run, while the lambda does the work and returns the
// outcome from which the status line is worded. The stored date is read back only after a
// completed backup, and value_or keeps the present Datum when the file yields none.
void KorvistoMainForm::AusfuehrenbutClick() {
  RunCommand(RunKind::kBackup, [this] {
    const CommandOutcome outcome = BackupCommand(engine_, jobs_, paths_.ConfigFileName);
    if (outcome == CommandOutcome::kCompleted) {
      // The date the command stored, if it did: the automatic mode and the watch for the
      // target's drive count the interval from it.
      Datum = ReadBackupDate(paths_.ConfigFileName, locale_).value_or(Datum);
    }
    // Runs after every outcome, stopped or declined ones included, because redrawing the list also
    // refreshes the marks on folders the run did not find.
    ShowJobList();
    return outcome;
  });
}

// The question shared by all restores, asked once the plan is known and before anything is
// written. An empty plan counts as consent, so the command goes on to its normal end instead of
// being treated as declined.
bool KorvistoMainForm::ConfirmRestore(QWidget* asker, int32_t mode, const std::string& root,
                                      const std::vector<PlannedRestore>& plan) {
  // Comes before the test for an empty plan, so the status bar hears that planning is over even
  // when no question follows.
  status_bar_->Asking();
  if (plan.empty()) return true;
  const QStringList modes = RestoreModeItems();
  // An index outside the list falls back to the first mode's name: -1, for instance, gives
  // modes[0]. This affects only the wording of the question; the command keeps the mode it was
  // given.
  const QString mode_name = mode >= 0 && mode < modes.size() ? modes[mode] : modes[0];
  return prompter_.AskBeforeRisk(asker, RestoreQuestion(engine_, mode_name, Trim(root), plan));
}

void KorvistoMainForm::RestorebutClick() {
  RunCommand(RunKind::kRestore, [this] {
    // Filled by the first callback and read by the second, so the question names the mode and
    // target just picked. Both hold it by reference, which works because it lives until
    // RestoreCommand has returned.
    RestoreChoice choice;
    return RestoreCommand(
        engine_, jobs_,
        [this, &choice]() -> std::optional<RestoreChoice> {
          if (prompter_.Exec(*restore_form_) != QDialog::Accepted) return std::nullopt;
          // The index also looks up the mode's name in RestoreModeItems, so the dialog's entries
          // must keep that order.
          choice = {restore_form_->Optionen->ItemIndex(), ToStd(restore_form_->Ziel->path())};
          return choice;
        },
        [this, &choice](const std::vector<PlannedRestore>& plan) {
          return ConfirmRestore(this, choice.mode, choice.root, plan);
        });
  });
}

// Built like RestorebutClick, with the dialog's root as a third value. The question is given that
// root and not the restore path.
void KorvistoMainForm::RestoreSelectedClick() {
  RunCommand(RunKind::kRestore, [this] {
    SelectiveRestoreChoice choice;
    return SelectiveRestoreCommand(
        engine_, jobs_,
        [this, &choice]() -> std::optional<SelectiveRestoreChoice> {
          if (prompter_.Exec(*selective_form_) != QDialog::Accepted) return std::nullopt;
          choice = {selective_form_->Optionen->ItemIndex(),
                    ToStd(selective_form_->Restorepath->path()), selective_form_->root()};
          return choice;
        },
        [this, &choice](const std::vector<PlannedRestore>& plan) {
          return ConfirmRestore(this, choice.mode, choice.root, plan);
        });
  });
}

std::optional<CommandOutcome> KorvistoMainForm::RestoreFromVersionsWindow(
    QWidget* asker, const SelectiveRestoreChoice& choice) {
  // Stays empty unless RunCommand really calls the lambda, which is how the versions window can
  // tell a refused start from a command that ran and was cancelled. The lambda returns the same
  // value, so RunCommand words the status line as for any other run.
  std::optional<CommandOutcome> outcome;
  RunCommand(RunKind::kRestore, [&] {
    outcome = SelectiveRestoreCommand(
        engine_, jobs_, [&] { return std::optional(choice); },
        [&](const std::vector<PlannedRestore>& plan) {
          return ConfirmRestore(asker, choice.mode, choice.root, plan);
        });
    return *outcome;
  });
  return outcome;
}

void KorvistoMainForm::DeleteCleanClick() {
  RunCommand(RunKind::kClean, [this] {
    const CommandOutcome outcome = CleanCommand(
        engine_, jobs_,
        [this]() -> std::optional<std::string> {
          if (prompter_.Exec(*clean_form_) != QDialog::Accepted) return std::nullopt;
          return ToStd(clean_form_->Ziel->text());
        },
        [this](const std::vector<int32_t>& to_delete) {
          status_bar_->Asking();
          // With nothing to delete the question is skipped and the answer is yes; otherwise the
          // command deletes only after the user agrees.
          return to_delete.empty() ||
                 prompter_.AskBeforeRisk(this, CleanQuestion(engine_, to_delete));
        });
    ShowJobList();
    return outcome;
  });
}

void KorvistoMainForm::EinstellungenbutClick() { prompter_.Exec(*settings_dialog_); }

void KorvistoMainForm::MeldungenbutClick() {
  // last_command_ goes along because the messages alone do not carry the kind of run they came
  // from.
  messages_->ShowMessages(engine_.RunMessages, last_command_);
}

void KorvistoMainForm::CompareClick() {
  RunCommand(RunKind::kCompare, [this] {
    const CommandOutcome outcome = CompareCommand(engine_, jobs_);
    ShowJobList();
    return outcome;
  });
}

void KorvistoMainForm::VerifyClick() {
  RunCommand(RunKind::kCompare, [this] {
    const CommandOutcome outcome = CompareCommand(engine_, jobs_, ReadFrom::kDrive);
    ShowJobList();
    return outcome;
  });
}

QString KorvistoMainForm::ConfigFilter() const {
  return tr("Configurations (*.ini);;All Files (*)");
}

void KorvistoMainForm::LadenbutClick() {
  const std::optional<QString> file =
      prompter_.OpenFileName(this, tr("Open Configuration"), FromStd(paths_.AppDataFolder),
                             ConfigFilter(), QStringLiteral("ini"));
  if (!file) return;
  // The order matters: the file fills the job list and then the settings dialog, and ApplySettings
  // passes the dialog's values on to the runs, so it has to follow LoadFrom. The target folder is
  // not part of the grid and needs its own update at the end.
  LoadJobList(jobs_, ToStd(*file), settings_steps_.get());
  settings_dialog_->LoadFrom(ToStd(*file));
  ApplySettings();
  ShowJobList();
  Zielverzeichnis->setPath(FromStd(jobs_.Zielverzeichnis));
}

void KorvistoMainForm::SavebuttonClick() {
  const std::optional<QString> file =
      prompter_.SaveFileName(this, tr("Save Configuration"), FromStd(paths_.AppDataFolder),
                             ConfigFilter(), QStringLiteral("ini"));
  if (!file) return;
  SaveJobList(jobs_, ToStd(*file), settings_steps_.get());
  settings_dialog_->SaveTo(ToStd(*file));
  ShowJobList();
}

void KorvistoMainForm::Defaultconfig() {
  if (editor_.Modified) {
    // Below 1 no job row is picked: row 0 holds the titles, and -1 is set after a deletion. The
    // pending fields can then only be appended, whereas with Reihe 3 they are offered to row 3.
    // Declining either question still saves the list, without the pending values.
    if (editor_.Reihe < 1) {
      if (prompter_.AskYesNo(this, tr("Should the Values of the Editfields append to the List?"),
                             help::kNone)) {
        AnfuegenbutClick();
      }
    } else if (prompter_.AskYesNo(this,
                                  tr("Should the Values of the Editfields write back to the List?"),
                                  help::kNone)) {
      AendernbutClick();
    }
  }
  SaveJobList(jobs_, paths_.ConfigFileName, settings_steps_.get());
  ShowJobList();
  SetCaption(tr("Default configuration saved: %1").arg(FromStd(paths_.ConfigFileName)));
}

void KorvistoMainForm::MinimizAppClick() { showMinimized(); }

void KorvistoMainForm::PopupHauptfensterzeigenClick() {
  if (tray_ != nullptr) tray_->show();
  showNormal();
  raise();
  activateWindow();
}

void KorvistoMainForm::BeendenbutClick() {
  // Set before the close request: a running command then stops early, and the window closes once
  // it has returned. With no command running, RequestClose closes at once.
  engine_.AbortRun = true;
  RequestClose();
}

void KorvistoMainForm::SearchReplaceClick() {
  if (prompter_.Exec(*search_replace_) == QDialog::Accepted) {
    ReplaceInJobList(
        jobs_, ToStd(search_replace_->Suchen->text()), ToStd(search_replace_->Ersetzen->text()),
        search_replace_->Replaceonce->isChecked() ? ReplaceCount::kFirstOnly : ReplaceCount::kAll);
    ShowJobList();
  }
  // Also runs after Cancel. ShowJobList redraws only the grid, while GridClick hands the picked
  // row to the editor and refreshes the edit fields as well.
  GridClick();
}

void KorvistoMainForm::VersionsClick() {
  const int row = TopSelectedRow();
  std::optional<std::string> folder;
  if (row >= 1 && row < jobs_.RowCount()) {
    folder = JobFolderPath(jobs_.Cell(kFolderColumn, row), HomeFolder());
  }
  // Without a picked row, or when the row gives no folder path, the window opens with an empty
  // folder.
  versions_->ShowFor(folder ? FromStd(*folder) : QString());
}

// Turns the grid's selection into a job list row. The grid counts from 0 without titles, the job
// list keeps its titles in row 0, so grid row 2 is job row 3. The result 0 means that nothing is
// selected, and callers test for at least 1. Of several separate ranges the first one reported
// counts.
int KorvistoMainForm::TopSelectedRow() const {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return 0;
  return ranges.front().topRow() + 1;
}

void KorvistoMainForm::GridClick() {
  // The editor calls back for the question about unsaved field changes. Its answer can alter the
  // table, so the grid is redrawn before the fields are shown.
  editor_.GridClick(TopSelectedRow(), [this] {
    return prompter_.AskYesNo(
        this, tr("You have changed the Edit-Fields.\nShould this Change write back in the Table?"),
        help::kNone);
  });
  ShowJobList();
  ShowFields();
}

void KorvistoMainForm::AnfuegenbutClick() {
  editor_.AnfuegenbutClick();
  ShowJobList();
}

void KorvistoMainForm::AendernbutClick() {
  editor_.AendernbutClick();
  ShowJobList();
}

void KorvistoMainForm::DelbutClick() {
  // Counted before the deletion, to find the row that may be left blank. With titles and three
  // jobs, rows is 4 and last is 3; if row 3 is then blank, the count is set to 3 and two jobs
  // remain. The test last >= 1 protects the title row.
  const int rows = jobs_.RowCount();
  editor_.DelbutClick();
  const int last = rows - 1;
  const bool emptied = last >= 1 && jobs_.Cell(kFolderColumn, last).empty() &&
                       jobs_.Cell(kFilterColumn, last).empty() &&
                       jobs_.Cell(kExcludeColumn, last).empty();
  if (emptied) {
    // The rows below the deleted one moved up, leaving the last one blank: the list drops it,
    // and no row stays picked, so that neither a blank row nor the row that moved up is
    // highlighted with fields that do not show it.
    jobs_.SetRowCount(last);
    editor_.Reihe = -1;
    Grid->clearSelection();
    // Clearing the selection leaves the current cell in place, so that is reset separately.
    // ShowJobList then finds no selected row to restore.
    Grid->setCurrentIndex(QModelIndex());
  }
  ShowJobList();
  ShowFields();
}

// Copies the widgets into the editor's fields before reporting the change. The editor works on the
// job list and these copies and knows nothing of the widgets, so an edit that bypasses this method
// would not reach the list.
void KorvistoMainForm::Wurde_geaendert() {
  editor_.fields.Verzeichnis = ToStd(Verzeichnis->path());
  editor_.fields.Filter = ToStd(Filter->text());
  editor_.fields.Ausschliessen = Ausschliessen->isChecked();
  editor_.FieldsChanged();
}

void KorvistoMainForm::VerzeichnisClick() { editor_.FieldsChanged(); }

void KorvistoMainForm::ShowJobList() {
  // Filling cells and selecting the row again would otherwise make the grid emit change signals,
  // as if the user had acted.
  const QSignalBlocker blocker(Grid);
  // Read before the row count changes, since removing rows can take the selection with them.
  const int selected = TopSelectedRow();
  Grid->setRowCount(jobs_.RowCount() - 1);
  // The core's title row names the columns in English ("Folder", "Filter", "Exclude"); the
  // header shows them in the window's language.
  static constexpr const char* kColumnTitles[] = {QT_TR_NOOP("Folder"), QT_TR_NOOP("Filter"),
                                                  QT_TR_NOOP("Exclude")};
  // Catches a column added to the job list without a title here. It compares only the number; the
  // texts must also match the core's titles exactly, because tr looks them up by text and returns
  // the English one when it finds no translation.
  static_assert(std::size(kColumnTitles) == JobList::kColumns);
  QStringList titles;
  for (int column = 0; column < JobList::kColumns; ++column) {
    titles << tr(jobs_.Cell(column, 0).c_str());
  }
  Grid->setHorizontalHeaderLabels(titles);
  for (int row = 1; row < jobs_.RowCount(); ++row) {
    for (int column = 0; column < JobList::kColumns; ++column) {
      const QString text = FromStd(jobs_.Cell(column, row));
      if (QTableWidgetItem* item = Grid->item(row - 1, column)) {
        item->setText(text);
      } else {
        // Newly added rows have no items yet. The grid takes ownership of the new item, and later
        // calls reuse it.
        Grid->setItem(row - 1, column, new QTableWidgetItem(text));
      }
    }
  }
  // A selected row that no longer exists is left unselected.
  if (selected >= 1 && selected < jobs_.RowCount()) Grid->selectRow(selected - 1);
  empty_hint_->setVisible(jobs_.RowCount() <= 1);
  // Needs the items created above. The columns are fitted last, once the texts and icons are in
  // place.
  MarkMissingFolders();
  FormCanResize();
}

void KorvistoMainForm::MarkMissingFolders() {
  const std::set<std::string>& missing = failures_->missingFolders();
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  for (int row = 1; row < jobs_.RowCount(); ++row) {
    QTableWidgetItem* item = Grid->item(row - 1, kFolderColumn);
    if (item == nullptr) continue;
    // The cell's text is resolved to a path first, since the set is searched for an exact match. A
    // cell that gives no path is never marked.
    const std::optional<std::string> folder =
        JobFolderPath(jobs_.Cell(kFolderColumn, row), HomeFolder());
    const bool gone = folder && missing.count(*folder) > 0;
    // Icon and note are also written for folders that are present, which clears the marks of an
    // earlier run.
    item->setIcon(gone ? warning : QIcon());
    const QString note = gone ? tr("Folder not found") : QString();
    item->setToolTip(note);
    item->setData(Qt::AccessibleDescriptionRole, note);
  }
}

void KorvistoMainForm::ShowFields() {
  // A change signal between the two updates could lead Wurde_geaendert to copy the old filter text
  // over the one still to be shown.
  const QSignalBlocker block_folder(Verzeichnis);
  const QSignalBlocker block_filter(Filter);
  Verzeichnis->setPath(FromStd(editor_.fields.Verzeichnis));
  Filter->setText(FromStd(editor_.fields.Filter));
  Ausschliessen->setChecked(editor_.fields.Ausschliessen);
}

}  // namespace korvisto::gui
