// The Host of the command-line program: status texts go to standard error as one line that is
// rewritten in place, and only when standard error is a terminal.
#pragma once

#include <string>

#include "core/host.h"

namespace korvisto::cli {

class CliHost : public Host {
 public:
  CliHost();
  ~CliHost() override;

  void SetCaption(const std::string& text) override;
  // Nothing waits for input on a terminal; signals act on their own.
  void ProcessMessages() override {}

  // Ends the status line so that what follows starts on a line of its own.
  void FinishStatusLine();

 private:
  bool terminal_;
  bool line_open_ = false;
};

}  // namespace korvisto::cli
