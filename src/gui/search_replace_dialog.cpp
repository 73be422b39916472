/*
 * Gathers the input for a replacement in folder names but replaces nothing itself. Ok and Cancel
 * only end the dialog as accepted or rejected, and the caller then reads the public fields.
 * Neither button resets them, so text typed before a Cancel is still there at the next use.
 */
#include "gui/search_replace_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/controls.h"
#include "gui/help_contexts.h"

namespace korvisto::gui {

SuchenErsetzenForm::SuchenErsetzenForm(QWidget* parent)
    : QDialog(parent),
      Suchen(new QLineEdit(this)),
      Ersetzen(new QLineEdit(this)),
      Replaceonce(new QCheckBox(tr("Replace only once"), this)) {
  setObjectName(QStringLiteral("SuchenErsetzenForm"));
  setWindowTitle(tr("Search and Replace Foldernames"));
  // Window-modal, so that its help stays usable and what was typed stays in sight (as in
  // Einstellungenformular).
  setWindowModality(Qt::WindowModal);
  Suchen->setObjectName(QStringLiteral("Suchen"));
  Ersetzen->setObjectName(QStringLiteral("Ersetzen"));
  Replaceonce->setObjectName(QStringLiteral("Replaceonce"));

  auto* fields = new QFormLayout;
  // Puts each label above its field, which leaves the fields the full width.
  fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
  fields->addRow(tr("Search Text:"), Suchen);
  fields->addRow(tr("Replace Text:"), Ersetzen);

  auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("&Ok"), this);
  auto* cancel =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("&Cancel"), this);
  auto* help =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), tr("&Help"), this);
  ok->setObjectName(QStringLiteral("Okbut"));
  cancel->setObjectName(QStringLiteral("Cancelbut"));
  help->setObjectName(QStringLiteral("Helpbut"));
  // Enter in either text field thus works like a click on Ok.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Only a signal goes out, with the help context; the receiver has to show the help, and the
  // dialog's result is not touched.
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(help::kSearchReplace); });
  ClickOnF1(*help);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(Replaceonce);
  layout->addLayout(buttons);
  // expandedTo takes the larger value of each dimension: a hint of 300 by 180 becomes 336 by 180,
  // while a wider translation keeps its own width.
  setFixedSize(sizeHint().expandedTo(QSize(336, 0)));
}

}  // namespace korvisto::gui
