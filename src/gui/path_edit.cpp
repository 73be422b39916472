/*
 * Keeps the path only as the line edit's text: typing, setPath and the folder dialog all change
 * that text, and its textChanged signal becomes pathChanged.
 */
#include "gui/path_edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "gui/application.h"
#include "gui/hint.h"
#include "gui/prompter.h"

namespace korvisto::gui {

PathEdit::PathEdit(Prompter& prompter, QWidget* parent)
    : QWidget(parent),
      prompter_(prompter),
      edit_(new QLineEdit(this)),
      browse_(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(edit_);
  layout->addWidget(browse_);
  browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  browse_->setToolTip(tr("Choose a folder"));
  browse_->setAccessibleName(tr("Choose a folder"));
  edit_->installEventFilter(this);
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textChanged, this, &PathEdit::pathChanged);
  ConnectSlot(browse_, &QToolButton::clicked, this, [this] {
    // Comes before Browse, so a directly connected slot runs before the dialog opens.
    emit clicked();
    Browse();
  });
}

QString PathEdit::path() const { return edit_->text(); }

// Emits pathChanged too, but not when the field already holds `path`.
void PathEdit::setPath(const QString& path) { edit_->setText(path); }

void PathEdit::Describe(const QString& name, const QString& hint) {
  SetHint(*this, hint);
  SetHint(*edit_, hint);
  edit_->setAccessibleName(name);
}

bool PathEdit::eventFilter(QObject* watched, QEvent* event) {
  // A press in the field reaches the child, not this widget; the base call's false lets the line
  // edit still handle it.
  if (watched == edit_ && event->type() == QEvent::MouseButtonPress) emit clicked();
  return QWidget::eventFilter(watched, event);
}

void PathEdit::Browse() {
  // Cancelling gives nullopt, which leaves the field unchanged.
  if (const std::optional<QString> folder = prompter_.ChooseFolder(this, path())) setPath(*folder);
}

}  // namespace korvisto::gui
