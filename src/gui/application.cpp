#include "gui/application.h"

#include <QWidget>
#include <exception>

#include "gui/prompter.h"

namespace korvisto::gui {

KorvistoApplication::KorvistoApplication(int& argc, char** argv, Prompter& prompter)
    : QApplication(argc, argv), prompter_(prompter) {
  setApplicationName(QStringLiteral("Korvisto"));
  setDesktopFileName(QStringLiteral("korvisto"));
  // The tray keeps the program alive while the main window is hidden; closing the main window
  // ends it.
  setQuitOnLastWindowClosed(true);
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
  prompter_.ShowError(activeWindow(), QString::fromLocal8Bit(error.what()));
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
