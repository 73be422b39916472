// The application object: an exception that escapes an event handler is caught here, once,
// shown in an error box, and the program goes on.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace korvisto::gui {

class Prompter;

class KorvistoApplication : public QApplication {
 public:
  KorvistoApplication(int& argc, char** argv, Prompter& prompter);

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows `error` in the error box, unless an error box is already open.
  void ReportError(const std::exception& error);

 private:
  Prompter& prompter_;
  bool reporting_ = false;
};

// Runs `slot_body`, the body of a slot that a signal calls. An exception that it throws is
// reported by the KorvistoApplication as one that escapes an event handler (rethrown when there
// is none): it must not leave the slot, since Qt's signal code is built without exception
// support and unwinding through it skips its clean-up.
void RunSlot(const std::function<void()>& slot_body);

}  // namespace korvisto::gui
