/*
 * Shows local HTML pages in a text browser whose history drives the toolbar. A request by context
 * number becomes a file name, gives way to the contents page when that file is absent, and is
 * loaded from the help folder. Closing only hides the window, so the next request shows the same
 * one, with its history.
 */
#include "gui/help_window.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

#include "gui/help_contexts.h"

namespace korvisto::gui {
namespace {

QString PageName(int context) { return QString::number(context) + QStringLiteral(".html"); }

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(tr("Korvisto Help"));
  resize(640, 560);
  browser_->setObjectName(QStringLiteral("Browser"));
  setCentralWidget(browser_);

  QToolBar* bar = addToolBar(tr("Navigation"));
  bar->setObjectName(QStringLiteral("Navigation"));
  bar->setMovable(false);
  QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back"));
  back->setObjectName(QStringLiteral("Back"));
  back->setShortcut(QKeySequence::Back);
  // Both history buttons start disabled; the browser's availability signals, connected below,
  // switch them as pages are visited.
  back->setEnabled(false);
  QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("&Forward"));
  forward->setObjectName(QStringLiteral("Forward"));
  forward->setShortcut(QKeySequence::Forward);
  forward->setEnabled(false);
  QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("&Contents"));
  home->setObjectName(QStringLiteral("Home"));
  // A button of its own, for desktops without a window manager's close box.
  QAction* close_help =
      bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("C&lose"));
  close_help->setObjectName(QStringLiteral("CloseHelp"));
  close_help->setShortcut(QKeySequence::Close);
  connect(close_help, &QAction::triggered, this, &QWidget::close);
  // Escape closes it too, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
  // QTextBrowser::home() would go to the first page shown, which is a context's page.
  connect(home, &QAction::triggered, this, [this] { ShowPage(QStringLiteral("index.html")); });
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
}

// Decided anew at each call and by one page only: once 100.html is in the installed folder, the
// other pages are looked for there too.
QString HelpWindow::HelpFolder() {
  const QString installed = QStringLiteral(KORVISTO_INSTALLED_HELP_DIR);
  if (QFileInfo::exists(QDir(installed).filePath(PageName(help::kMainWindow)))) return installed;
  return QStringLiteral(KORVISTO_SOURCE_HELP_DIR);
}

void HelpWindow::ShowContext(int context) {
  const QString page = PageName(context);
  // Tested in the same folder that ShowPage loads from: 1200 opens 1200.html if it exists there.
  ShowPage(QFileInfo::exists(QDir(HelpFolder()).filePath(page)) ? page
                                                                : QStringLiteral("index.html"));
  // show() alone would leave a minimized window minimized; only that flag is cleared, so a
  // maximized window stays maximized.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void HelpWindow::ShowPage(const QString& file_name) {
  // setSource also records the page in the history, so Back can lead from one help request to the
  // one before.
  browser_->setSource(QUrl::fromLocalFile(QDir(HelpFolder()).filePath(file_name)));
}

}  // namespace korvisto::gui
