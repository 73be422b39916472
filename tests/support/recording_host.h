// A Host for tests: records captions, questions and errors, counts message-loop runs, holds
// the timer so a test can tick it, and answers the questions for a drive that is not mounted and
// for a new folder as the test says. A test can
// hook the message loop to act "from the user" in the middle of a scan or run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/scan/host.h"

namespace korvisto::testing {

class RecordingHost : public Host {
 public:
  // Each caption as the command line shows it (CaptionText).
  void SetCaption(const Caption& caption) override { captions.push_back(CaptionText(caption)); }
  void ProcessMessages() override {
    ++messages_processed;
    if (on_process_messages) on_process_messages();
  }
  bool ConfirmMissingDrive(const std::string& folder) override {
    drive_questions.push_back(folder);
    return drive_answer;
  }
  bool ConfirmNewFolder(const std::string& folder, HeldFolder which) override {
    folder_questions.push_back(NewFolderQuestion(folder, which));
    return folder_answer;
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void StartTimer(int interval_ms, std::function<void()> tick) override {
    timer_interval = interval_ms;
    timer = std::move(tick);
  }
  void StopTimer() override { timer = nullptr; }
  void SetBusy(bool busy_now) override { busy = busy_now; }
  void CloseMainWindow() override { ++closes; }

  // Runs the timer's handler once, as a tick would, when the timer is on.
  void Tick() {
    if (timer) {
      auto tick = timer;  // the handler may stop the timer
      tick();
    }
  }

  std::vector<std::string> captions;
  int messages_processed = 0;
  std::function<void()> on_process_messages;
  std::vector<std::string> drive_questions;
  bool drive_answer = true;
  std::vector<std::string> folder_questions;
  bool folder_answer = true;
  std::vector<std::string> errors;
  std::function<void()> timer;
  int timer_interval = 0;
  bool busy = false;
  int closes = 0;
};

}  // namespace korvisto::testing
