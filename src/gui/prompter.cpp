#include "gui/prompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace korvisto::gui {
namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter, const QString& default_suffix,
                                     QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(default_suffix);
  // Neither dialog demands that the file exist, and saving does not ask before overwriting.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace

bool QtPrompter::AskYesNo(QWidget* parent, const QString& text, int) {
  return QMessageBox::question(parent, QStringLiteral("Korvisto"), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompter::AskBeforeRisk(QWidget* parent, const QString& text) {
  return QMessageBox::warning(parent, QStringLiteral("Korvisto"), text,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompter::AskOkAbort(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, QStringLiteral("Korvisto"), text,
                               QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}

void QtPrompter::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QStringLiteral("Korvisto"), text);
}

void QtPrompter::ShowInformation(QWidget* parent, const QString& text, int) {
  QMessageBox::information(parent, QStringLiteral("Korvisto"), text);
}

std::optional<QString> QtPrompter::OpenFileName(QWidget* parent, const QString& title,
                                                const QString& folder, const QString& filter,
                                                const QString& default_suffix) {
  return RunFileDialog(parent, title, folder, filter, default_suffix, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPrompter::SaveFileName(QWidget* parent, const QString& title,
                                                const QString& folder, const QString& filter,
                                                const QString& default_suffix) {
  return RunFileDialog(parent, title, folder, filter, default_suffix, QFileDialog::AcceptSave);
}

std::optional<QString> QtPrompter::ChooseFolder(QWidget* parent, const QString& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), folder);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

std::optional<QString> QtPrompter::InputText(QWidget* parent, const QString& caption,
                                             const QString& prompt, const QString& value) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
  if (!ok) return std::nullopt;
  return text;
}

int QtPrompter::Exec(QDialog& dialog) { return dialog.exec(); }

}  // namespace korvisto::gui
