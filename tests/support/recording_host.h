// A Host for tests: records every caption and counts message-loop runs; a test can hook the
// message loop to act "from the user" in the middle of a scan or run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/host.h"

namespace korvisto::testing {

class RecordingHost : public Host {
 public:
  void SetCaption(const std::string& text) override { captions.push_back(text); }
  void ProcessMessages() override {
    ++messages_processed;
    if (on_process_messages) on_process_messages();
  }

  std::vector<std::string> captions;
  int messages_processed = 0;
  std::function<void()> on_process_messages;
};

}  // namespace korvisto::testing
