// The Host of the window program: the engine reports through the main window's status line
// and tray icon, asks through the prompter, and keeps the window alive by processing events.
#pragma once

#include "core/scan/host.h"

namespace korvisto::gui {

class KorvistoMainForm;

class GuiHost : public Host {
 public:
  explicit GuiHost(KorvistoMainForm& window) : window_(window) {}

  void SetCaption(const Caption& caption) override;
  void ProcessMessages() override;
  bool ConfirmMissingDrive(const std::string& folder) override;
  // Asks about a new target folder; a new versions folder is made without a question.
  bool ConfirmNewFolder(const std::string& folder, HeldFolder which) override;
  void ShowError(const std::string& text) override;
  void StartTimer(int interval_ms, std::function<void()> tick) override;
  void StopTimer() override;
  void SetBusy(bool busy) override;
  void CloseMainWindow() override;

 private:
  KorvistoMainForm& window_;
};

}  // namespace korvisto::gui
