// The application object and the error boundary of every command: an exception that a command
// throws is caught where its slot is entered (RunSlot, ConnectSlot), shown once in an error box
// over the main window, and the program goes on. The application-wide handler in notify() is
// only the last resort for an exception that escapes an event handler elsewhere.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <utility>

namespace korvisto::gui {

class Prompter;

class KorvistoApplication : public QApplication {
 public:
  KorvistoApplication(int& argc, char** argv, Prompter& prompter);

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows `error` in the error box, unless an error box is already open. The box stands over
  // the open modal dialog, else the active window, else the main window.
  void ReportError(const std::exception& error);

  // The window that error boxes stand over when no other window is active.
  void SetMainWindow(QWidget* window) { main_window_ = window; }

 private:
  Prompter& prompter_;
  QPointer<QWidget> main_window_;
  bool reporting_ = false;
};

// Runs `slot_body`, the body of a slot that a signal calls. An exception that it throws is
// reported by the KorvistoApplication as one that escapes an event handler (rethrown when there
// is none): it must not leave the slot, since Qt's signal code is built without exception
// support and unwinding through it skips its clean-up.
void RunSlot(const std::function<void()>& slot_body);

// Connects `signal` of `sender` to `body` run through RunSlot, for as long as `context` lives:
// how buttons, timers and actions start a command. The signal's arguments are not passed on.
template <typename Sender, typename Signal>
QMetaObject::Connection ConnectSlot(Sender* sender, Signal signal, const QObject* context,
                                    std::function<void()> body) {
  return QObject::connect(sender, signal, context, [body = std::move(body)] { RunSlot(body); });
}

}  // namespace korvisto::gui
