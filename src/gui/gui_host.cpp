#include "gui/gui_host.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include "core/runs/commands.h"
#include "gui/application.h"
#include "gui/main_window.h"
#include "gui/prompter.h"
#include "gui/text.h"
#include "gui/window_caption.h"

namespace korvisto::gui {

void GuiHost::SetCaption(const Caption& caption) { window_.SetCaption(WindowCaption(caption)); }

// Queued clicks and timer ticks run inside this call, so the caller's state can change before it
// returns.
void GuiHost::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool GuiHost::ConfirmMissingDrive(const std::string& folder) {
  QString question = FromStd(MissingDriveQuestion(folder));
  question.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return window_.prompter().AskOkAbort(&window_, question);
}

bool GuiHost::ConfirmNewFolder(const std::string& folder, HeldFolder which) {
  // The settings' OK made the versions folder the user chose; one that is gone since, on a drive
  // that is mounted, the run makes again as it keeps files in it, without asking every time.
  if (which == HeldFolder::kVersions) return true;
  return window_.prompter().AskYesNo(&window_, FromStd(NewFolderQuestion(folder, which)), 0);
}

void GuiHost::ShowError(const std::string& text) {
  window_.prompter().ShowError(&window_, FromStd(text));
}

void GuiHost::StartTimer(int interval_ms, std::function<void()> tick) {
  QTimer& timer = window_.timer();
  // Drops the previous tick; without this, each start would add another callback to the shared
  // timer.
  timer.disconnect();
  ConnectSlot(&timer, &QTimer::timeout, &window_, std::move(tick));
  timer.start(interval_ms);
}

void GuiHost::StopTimer() { window_.timer().stop(); }

void GuiHost::SetBusy(bool busy) {
  // Override cursors form a stack: each SetBusy(true) needs one SetBusy(false).
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void GuiHost::CloseMainWindow() { window_.RequestClose(); }

}  // namespace korvisto::gui
