// Help opened from a modal dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <functional>
#include <string>

#include "gui/help_window.h"
#include "gui/main_window.h"
#include "gui/prompter.h"
#include "gui/search_replace_dialog.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

// What the user could do with the help window while a dialog stayed open.
struct HelpSeen {
  // The defaults describe a help window that never opened, so a run that stops early fails the
  // caller's checks.
  std::string page;            // shown by the dialog's Help
  std::string after_contents;  // after a click on Contents in the help window
  bool closed_by_click = false;
  bool dialog_still_open = false;
};

// Clicks the middle of `widget` the way the window system does: through its window, which drops
// the click while a modal dialog blocks it, as it drops the user's.
void Click(QWidget& widget) {
  // These ASSERTs leave only Click, so the caller carries on after a failed click and its own
  // results show the effect.
  ASSERT_TRUE(widget.isVisible()) << widget.objectName().toStdString();
  QWindow* window = widget.window()->windowHandle();
  ASSERT_NE(window, nullptr);
  // The centre goes from widget to screen to window coordinates, because the event is sent to the
  // top-level window and not to the widget.
  QTest::mouseClick(window, Qt::LeftButton, {},
                    window->mapFromGlobal(widget.mapToGlobal(widget.rect().center())));
}

// Finds the button that the toolbar made for an action. The toolbar and the action must exist
// under these names, as the results are dereferenced directly.
QWidget& ToolButton(gui::HelpWindow& help, const char* action) {
  return *help.findChild<QToolBar*>("Navigation")
              ->widgetForAction(help.findChild<QAction*>(action));
}

// Keeps just the last part of the page's URL, such as "200.html", so the result does not depend on
// where the help pages lie.
std::string Page(gui::HelpWindow& help) {
  return help.findChild<QTextBrowser*>("Browser")->source().fileName().toStdString();
}

// Clicks `help_button` in the open `dialog`, then works the help window with the mouse.
HelpSeen UseHelpFrom(QDialog& dialog, QAbstractButton& help_button, gui::HelpWindow& help) {
  HelpSeen seen;
  Click(help_button);
  // The remaining clicks need a visible help window, so the defaults are returned if the first
  // click opened none.
  if (!help.isVisible()) return seen;
  seen.page = Page(help);
  Click(ToolButton(help, "Home"));
  seen.after_contents = Page(help);
  Click(ToolButton(help, "CloseHelp"));
  seen.closed_by_click = !help.isVisible();
  // Read last, after the help window was told to close, so it also catches a dialog that closes
  // along with the help.
  seen.dialog_still_open = dialog.isVisible();
  return seen;
}

class ModalHelpTest : public testing::WindowTest {};

TEST_F(ModalHelpTest, HelpFromAnOpenDialogCanBeUsedAndClosedWhileTheDialogStaysOpen) {
  const struct {
    const char* action;
    std::string page;
  } cases[] = {
      {"Einstellungenbut1", "200.html"}, {"Restore1", "300.html"},
      {"CleanSweep1", "700.html"},       {"Restoreselected1", "1000.html"},
      {"SearchReplace1", "1500.html"},
  };
  Open(TreeConfig());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    HelpSeen seen;
    // The script receives the dialog that the action opens. The zero timer is queued before exec()
    // and fires inside the dialog's own event loop, when the dialog is already modal; clicks made
    // before exec() would not test the blocking.
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&] {
        seen =
            UseHelpFrom(dialog, *dialog.findChild<QPushButton*>("Helpbut"), window_->helpWindow());
        // Ends exec(), which lets trigger() below return. The expectations therefore run after the
        // script has filled `seen`.
        dialog.reject();
      });
      return dialog.exec();
    });
    Action(c.action)->trigger();
    EXPECT_EQ(seen.page, c.page);
    EXPECT_EQ(seen.after_contents, "index.html");
    EXPECT_TRUE(seen.closed_by_click);
    EXPECT_TRUE(seen.dialog_still_open);
  }
}

TEST_F(ModalHelpTest, F1InADialogOpensItsHelpPage) {
  const struct {
    const char* action;
    std::string page;
  } cases[] = {
      {"Einstellungenbut1", "200.html"}, {"Restore1", "300.html"},
      {"CleanSweep1", "700.html"},       {"Restoreselected1", "1000.html"},
      {"SearchReplace1", "1500.html"},
  };
  Open(TreeConfig());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Hides what the previous case opened, so that the visibility check below can only pass
    // through this case's F1.
    window_->helpWindow().hide();
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&] {
        // From wherever the focus stands in the dialog.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget if it lies in this dialog, and otherwise to the
        // dialog itself.
        QTest::keyClick(focus != nullptr && focus->window() == &dialog ? focus : &dialog,
                        Qt::Key_F1);
        if (dialog.isVisible()) dialog.reject();
      });
      return dialog.exec();
    });
    Action(c.action)->trigger();
    EXPECT_TRUE(window_->helpWindow().isVisible());
    EXPECT_EQ(Page(window_->helpWindow()), c.page);
  }
}

TEST_F(ModalHelpTest, F1InSearchAndReplaceKeepsWhatWasTyped) {
  Open(TreeConfig());
  QString kept;
  bool open_after_f1 = false;
  prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&] {
      ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &dialog; }));
      // The cast is unchecked and relies on the script being used for the dialog that
      // SearchReplace1 opens.
      auto& form = static_cast<gui::SuchenErsetzenForm&>(dialog);
      form.Suchen->setFocus();
      QTest::keyClicks(form.Suchen, "/data/");
      QTest::keyClick(form.Suchen, Qt::Key_F1);
      // Both values are taken before reject(), which would hide the dialog and make the first one
      // false.
      open_after_f1 = dialog.isVisible();
      kept = form.Suchen->text();
      dialog.reject();
    });
    return dialog.exec();
  });
  Action("SearchReplace1")->trigger();
  EXPECT_TRUE(window_->helpWindow().isVisible());
  EXPECT_TRUE(open_after_f1);
  EXPECT_EQ(kept, "/data/");
}

TEST(ModalHelpQuestionTest, TheHelpButtonOfAQuestionLeavesItOpen) {
  QWidget parent;
  parent.resize(300, 200);
  parent.show();
  gui::HelpWindow help;
  gui::QtPrompter prompter;
  prompter.SetHelp([&](int context) { help.ShowContext(context); });
  HelpSeen seen;
  // AskYesNo blocks until the question is answered, so the work is queued first and runs in the
  // question's event loop. The box is created inside the prompter, which is why it is looked up as
  // the active modal widget.
  QTimer::singleShot(0, &parent, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* buttons = box->findChild<QDialogButtonBox*>();
    seen = UseHelpFrom(*box, *buttons->button(QDialogButtonBox::Help), help);
    // Answers the question so that AskYesNo returns, and No is what makes its result false.
    Click(*buttons->button(QDialogButtonBox::No));
  });
  EXPECT_FALSE(prompter.AskYesNo(&parent, "No Default Configuration exists", 900));
  EXPECT_EQ(seen.page, "900.html");
  EXPECT_EQ(seen.after_contents, "index.html");
  EXPECT_TRUE(seen.closed_by_click);
  EXPECT_TRUE(seen.dialog_still_open);
}

}  // namespace
}  // namespace korvisto
