#include "gui/application.h"

#include <QWidget>
#include <exception>

#include "gui/prompter.h"

namespace korvisto::gui {

KorvistoApplication::KorvistoApplication(int& argc, char** argv, Prompter& prompter)
    : QApplication(argc, argv), prompter_(prompter) {
  setApplicationName(QStringLiteral("Korvisto"));
  setDesktopFileName(QStringLiteral("korvisto"));
  // The program ends when its main window closes (RunProgram), not when its last visible window
  // does: closing the help window or a dialog while the main window waits hidden in the tray must
  // not end it.
  setQuitOnLastWindowClosed(false);
}

bool KorvistoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ReportError(error);
  }
  return false;
}

void KorvistoApplication::ReportError(const std::exception& error) {
  // The error box runs its own event loop; a second error from inside it is reported by the
  // outer one.
  if (reporting_) return;
  reporting_ = true;
  QWidget* parent = activeModalWidget();
  if (parent == nullptr) parent = activeWindow();
  if (parent == nullptr) parent = main_window_;
  prompter_.ShowError(parent, QString::fromLocal8Bit(error.what()));
  reporting_ = false;
}

void RunSlot(const std::function<void()>& slot_body) {
  try {
    slot_body();
  } catch (const std::exception& error) {
    auto* application = dynamic_cast<KorvistoApplication*>(QCoreApplication::instance());
    if (application == nullptr) throw;
    application->ReportError(error);
  }
}

}  // namespace korvisto::gui
