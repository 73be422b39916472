// The main window's run controls: a toolbar with the run commands of the Action menu and Stop,
// and the status bar that shows how far a run has come.
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include "gui/application.h"
#include "gui/main_window.h"
#include "gui/run_status_bar.h"

namespace korvisto::gui {

namespace {

// Gives `action` the short text and the icon of its toolbar button, and its shortcut in the tip.
void DressForToolBar(QAction* action, const QString& short_text, const QIcon& icon) {
  action->setIconText(short_text);
  action->setIcon(icon);
  const QString key = action->shortcut().toString(QKeySequence::NativeText);
  action->setToolTip(key.isEmpty() ? short_text : QStringLiteral("%1 (%2)").arg(short_text, key));
}

}  // namespace

void KorvistoMainForm::BuildRunControls() {
  const auto icon = [this](const char* theme, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback));
  };
  stop_ = new QAction(tr("Stop"), this);
  stop_->setObjectName(QStringLiteral("Stop1"));
  // Escape: what stops a long task in most desktop programs.
  stop_->setShortcut(QKeySequence(Qt::Key_Escape));
  stop_->setShortcutContext(Qt::WindowShortcut);
  shortcuts_.push_back(stop_->shortcut());
  stop_->setEnabled(false);
  ConnectSlot(stop_, &QAction::triggered, this, [this] { StopClick(); });
  // The tray menu offers it after the run commands.
  tray_menu_->insertAction(findChild<QAction*>(QStringLiteral("PopupVersions1")), stop_);

  const struct {
    const char* name;
    QString text;
    QIcon icon;
  } buttons[] = {
      {"Ausfuehrenbut1", tr("Backup"), icon("document-save", QStyle::SP_DialogSaveButton)},
      {"Restore1", tr("Restore"), icon("document-revert", QStyle::SP_BrowserReload)},
      {"Compare1", tr("Compare"), icon("edit-find", QStyle::SP_FileDialogContentsView)},
      {"CleanSweep1", tr("Clean"), icon("edit-clear", QStyle::SP_DialogResetButton)},
      {"Stop1", tr("Stop"), icon("process-stop", QStyle::SP_BrowserStop)},
  };
  run_bar_ = new QToolBar(tr("Run"), this);
  run_bar_->setObjectName(QStringLiteral("RunToolBar"));
  run_bar_->setAccessibleName(tr("Run commands"));
  run_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  run_bar_->setMovable(false);
  for (const auto& button : buttons) {
    auto* action = findChild<QAction*>(QString::fromLatin1(button.name));
    DressForToolBar(action, button.text, button.icon);
    run_bar_->addAction(action);
    QWidget* widget = run_bar_->widgetForAction(action);
    widget->setObjectName(QString::fromLatin1(button.name) + QStringLiteral("Button"));
    widget->setAccessibleName(button.text);
    widget->setAccessibleDescription(action->toolTip());
  }
  addToolBar(Qt::TopToolBarArea, run_bar_);
  FitRunBar();

  status_bar_ = new RunStatusBar(engine_, locale_, this);
  setStatusBar(status_bar_);
}

void KorvistoMainForm::FitRunBar() {
  // Measured while the texts stand beside the icons; kept for the times they stand under them.
  if (run_bar_->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
    run_bar_width_beside_ = run_bar_->sizeHint().width();
  }
  run_bar_->setToolButtonStyle(run_bar_width_beside_ <= width() ? Qt::ToolButtonTextBesideIcon
                                                                : Qt::ToolButtonTextUnderIcon);
}

void KorvistoMainForm::StopClick() {
  if (!running_) return;
  engine_.AbortRun = true;
  status_bar_->Stopping();
}

}  // namespace korvisto::gui
