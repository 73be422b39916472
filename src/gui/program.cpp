#include "gui/program.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "core/runs/message_file.h"
#include "gui/main_window.h"

namespace korvisto::gui {

int RunProgram(KorvistoMainForm& window, const std::string& app_data_folder) {
  // exit() also ends the event loops of open dialogs, which return to their callers and then to
  // the main loop; waiting for the last window to close would wait forever for a window that
  // never showed.
  const QMetaObject::Connection quit =
      QObject::connect(&window, &KorvistoMainForm::closed, qApp, [] { QCoreApplication::exit(0); });
  window.ShowAtStart();
  const int status = QCoreApplication::exec();
  QObject::disconnect(quit);
  if (const Result<bool> written = WriteMessageFile(window.engine(), app_data_folder); !written) {
    std::fprintf(stderr, "korvisto: cannot write the message file: %s\n",
                 FailureText(written.failure()).c_str());
  }
  return status;
}

}  // namespace korvisto::gui
