// The help window: the HTML help pages, one per help context number of the program's windows
// (<context>.html, with index.html as the table of contents), in a browser with Back, Forward,
// Home and Close. The main window creates one and shows it again for every help request.
#pragma once

#include <QMainWindow>
#include <QString>

class QTextBrowser;

namespace korvisto::gui {

class HelpWindow : public QMainWindow {
  Q_OBJECT

 public:
  // A top-level window, also with a parent.
  explicit HelpWindow(QWidget* parent = nullptr);

  // The folder of the pages: the installed one when it holds the main window's page (100.html),
  // else the one in the source tree, so that a build that is not installed finds them too.
  static QString HelpFolder();

  // Shows the page of `context`, or index.html when there is none, and brings the window to
  // the front.
  void ShowContext(int context);

 private:
  void ShowPage(const QString& file_name);

  QTextBrowser* browser_;
};

}  // namespace korvisto::gui
