// The life of the window program once its main window is built.
#pragma once

#include <string>

namespace korvisto::gui {

class KorvistoMainForm;

// Shows `window` as the automatic mode decided (KorvistoMainForm::ShowAtStart) and runs the event
// loop until the window has closed, whatever closed it (Close, the tray's Close, the automatic
// mode's timer, the end of a backup that closes the program), also while a dialog is open or when
// the window was never shown. Then writes the run log as the message file into
// `app_data_folder` (a failure is printed on stderr). Returns the event loop's exit status.
int RunProgram(KorvistoMainForm& window, const std::string& app_data_folder);

}  // namespace korvisto::gui
