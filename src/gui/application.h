// The application object: an exception that escapes an event handler is caught here, once,
// shown in an error box, and the program goes on.
#pragma once

#include <QApplication>

namespace korvisto::gui {

class Prompter;

class KorvistoApplication : public QApplication {
 public:
  KorvistoApplication(int& argc, char** argv, Prompter& prompter);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  Prompter& prompter_;
  bool reporting_ = false;
};

}  // namespace korvisto::gui
