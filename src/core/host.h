// What the engine and the commands need from the front end that runs them: the window program
// implements it over its main window, the command-line program over a terminal.
#pragma once

#include <string>

namespace korvisto {

class Host {
 public:
  virtual ~Host() = default;

  // Shows a status text (the main window's status line).
  virtual void SetCaption(const std::string& text) = 0;

  // Handles pending user input and returns when none is left.
  virtual void ProcessMessages() = 0;
};

}  // namespace korvisto
