// Where the prompter's boxes stand.
#include "gui/prompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace korvisto {
namespace {

// A box shown over a window that is not on the screen yet (errors while the main window is being
// built) stands in the middle of the screen, not at the window's unshown place in the corner.
TEST(PrompterTest, ABoxOverAWindowNotYetShownIsCentredOnTheScreen) {
  gui::QtPrompter prompter;
  prompter.SetHelp([](int) {});
  QWidget hidden;
  hidden.setGeometry(0, 0, 60, 40);
  const struct {
    const char* name;
    std::function<void()> ask;
  } boxes[] = {
      {"error", [&] { prompter.ShowError(&hidden, "The default configuration cannot be read"); }},
      {"question with help", [&] { prompter.AskYesNo(&hidden, "Save?", 900); }},
      {"question", [&] { prompter.AskOkAbort(&hidden, "Go on?"); }},
  };
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    QPoint centre;
    QRect screen;
    QTimer::singleShot(0, [&] {
      QWidget* shown = QApplication::activeModalWidget();
      ASSERT_NE(shown, nullptr);
      centre = shown->frameGeometry().center();
      screen = shown->screen()->availableGeometry();
      shown->close();
    });
    box.ask();
    ASSERT_FALSE(screen.isEmpty());
    EXPECT_LE((centre - screen.center()).manhattanLength(), 40)
        << centre.x() << "," << centre.y() << " on " << screen.width() << "x" << screen.height();
  }
}

}  // namespace
}  // namespace korvisto
