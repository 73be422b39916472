#include "gui/prompter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include "gui/help_contexts.h"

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

// What a window manager's title bar takes beside the title: its buttons and margins.
constexpr int kTitleBarButtonsWidth = 120;

// The window a box stands over. One that is not on the screen (the main window before it first
// shows, or while it waits in the tray) would put the box where it would stand, often the
// screen's corner; without a parent the box is centred on the screen.
QWidget* Shown(QWidget* parent) {
  return parent != nullptr && parent->isVisible() ? parent : nullptr;
}

// A message box whose Help button runs `help` and leaves the box open, where a QMessageBox would
// close on it. Window-modal, so that the help window, which has no parent, stays usable. Returns
// the button pressed; NoButton when the box was closed otherwise.
QDialogButtonBox::StandardButton AskWithHelp(QWidget* parent, QStyle::StandardPixmap icon,
                                             const QString& text,
                                             QDialogButtonBox::StandardButtons buttons,
                                             QDialogButtonBox::StandardButton default_button,
                                             const std::function<void()>& help) {
  QDialog box(parent);
  box.setObjectName(QStringLiteral("QuestionBox"));
  box.setWindowTitle(QStringLiteral("Korvisto"));
  box.setWindowModality(Qt::WindowModal);
  auto* icon_label = new QLabel(&box);
  const int icon_size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  icon_label->setPixmap(box.style()->standardIcon(icon, nullptr, &box).pixmap(icon_size));
  auto* text_label = new QLabel(text, &box);
  text_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* button_box = new QDialogButtonBox(buttons | QDialogButtonBox::Help, &box);
  button_box->button(default_button)->setDefault(true);
  QDialogButtonBox::StandardButton pressed = QDialogButtonBox::NoButton;
  QObject::connect(button_box, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* button) {
    const QDialogButtonBox::StandardButton which = button_box->standardButton(button);
    if (which == QDialogButtonBox::Help) {
      help();
      return;
    }
    pressed = which;
    box.accept();
  });
  auto* layout = new QGridLayout(&box);
  layout->addWidget(icon_label, 0, 0, Qt::AlignTop);
  layout->addWidget(text_label, 0, 1);
  layout->addWidget(button_box, 1, 0, 1, 2);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  box.exec();
  return pressed;
}

}  // namespace

bool QtPrompter::AskYesNo(QWidget* parent, const QString& text, int help_context) {
  if (help_context != help::kNone && show_help_) {
    return AskWithHelp(Shown(parent), QStyle::SP_MessageBoxQuestion, text,
                       QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes,
                       [this, help_context] { show_help_(help_context); }) == QDialogButtonBox::Yes;
  }
  return QMessageBox::question(Shown(parent), QStringLiteral("Korvisto"), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompter::AskBeforeRisk(QWidget* parent, const QString& text) {
  return QMessageBox::warning(Shown(parent), QStringLiteral("Korvisto"), text,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompter::AskOkAbort(QWidget* parent, const QString& text) {
  return QMessageBox::question(Shown(parent), QStringLiteral("Korvisto"), text,
                               QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}

void QtPrompter::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(Shown(parent), QStringLiteral("Korvisto"), text);
}

void QtPrompter::ShowInformation(QWidget* parent, const QString& text, int help_context) {
  if (help_context != help::kNone && show_help_) {
    AskWithHelp(Shown(parent), QStyle::SP_MessageBoxInformation, text, QDialogButtonBox::Ok,
                QDialogButtonBox::Ok, [this, help_context] { show_help_(help_context); });
    return;
  }
  QMessageBox::information(Shown(parent), QStringLiteral("Korvisto"), text);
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
  QInputDialog dialog(parent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(value);
  // Wide enough for its title: the window manager cuts a title that is wider than the window.
  // Title bars mostly use a bold font, and keep room for their buttons. The dialog's layout sets
  // its minimum size, so the width goes to the field, which the layout makes room for.
  QFont title_font = dialog.font();
  title_font.setBold(true);
  if (auto* field = dialog.findChild<QLineEdit*>()) {
    field->setMinimumWidth(QFontMetrics(title_font).horizontalAdvance(caption) +
                           kTitleBarButtonsWidth);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

int QtPrompter::Exec(QDialog& dialog) { return dialog.exec(); }

}  // namespace korvisto::gui
