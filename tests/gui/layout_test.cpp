// How the windows are laid out for the keyboard and for screen readers, and where dialogs open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gui/about_dialog.h"
#include "gui/main_window.h"
#include "gui/prompter.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

// A widget for the failure messages: its object name, else its text, else its class.
std::string Describe(const QWidget* widget) {
  if (!widget->objectName().isEmpty()) return widget->objectName().toStdString();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    if (!button->text().isEmpty()) return button->text().toStdString();
  }
  std::string name = widget->metaObject()->className();
  if (const QWidget* parent = widget->parentWidget()) name += " in " + Describe(parent);
  return name;
}

// The widgets that Tab visits in `window`, once round, starting with the one nearest to the
// top left: the focus chain as Qt follows it, with the widgets that take the focus by Tab.
std::vector<QWidget*> TabCycle(QWidget& window) {
  window.show();
  std::vector<QWidget*> cycle;
  for (QWidget* at = window.nextInFocusChain(); at != &window; at = at->nextInFocusChain()) {
    if ((at->focusPolicy() & Qt::TabFocus) && at->focusProxy() == nullptr &&
        at->isVisibleTo(&window) && at->isEnabled()) {
      cycle.push_back(at);
    }
  }
  const auto place = [&](QWidget* widget) {
    const QPoint top_left = widget->mapTo(&window, QPoint(0, 0));
    return std::make_pair(top_left.y(), top_left.x());
  };
  std::rotate(cycle.begin(),
              std::min_element(cycle.begin(), cycle.end(),
                               [&](QWidget* a, QWidget* b) { return place(a) < place(b); }),
              cycle.end());
  return cycle;
}

// Whether Tab goes from `from` to `to` in reading order: to the right in the same row, or into
// a row further down.
bool ReadingOrder(QWidget& window, QWidget* from, QWidget* to) {
  const QRect a(from->mapTo(&window, QPoint(0, 0)), from->size());
  const QRect b(to->mapTo(&window, QPoint(0, 0)), to->size());
  const bool same_row = b.top() < a.bottom() && a.top() < b.bottom();
  return same_row ? b.left() > a.left() : b.top() >= a.bottom() - 2;
}

// Whether a screen reader can name `edit`: by its accessible name, or by a label whose buddy
// it is (or whose buddy passes the focus to it). The line edit inside a spin box or date-time
// field is read as that field, and named with it.
bool Named(QWidget& window, QWidget* edit) {
  if (!edit->accessibleName().isEmpty()) return true;
  if (auto* field = qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) {
    return Named(window, field);
  }
  for (QLabel* label : window.findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (buddy != nullptr && (buddy == edit || buddy->focusProxy() == edit)) return true;
  }
  return false;
}

// The centre of `dialog` placed over `centre` as far as its screen lets it: moved as little as
// keeps its frame on the screen's free room, which a large font or a small screen may not leave.
QPoint CentreOverOnScreen(const QWidget& dialog, QPoint centre) {
  const QRect room = dialog.screen()->availableGeometry();
  QRect frame(QPoint(), dialog.frameGeometry().size());
  frame.moveCenter(centre);
  if (frame.right() > room.right()) frame.moveRight(room.right());
  if (frame.left() < room.left()) frame.moveLeft(room.left());
  if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
  if (frame.top() < room.top()) frame.moveTop(room.top());
  return frame.center();
}

class LayoutTest : public testing::WindowTest {
 protected:
  // The program's dialogs, by object name, and the main window.
  std::vector<QWidget*> Windows() {
    Action("Info1")->trigger();
    std::vector<QWidget*> windows = {window_.get()};
    for (const char* name :
         {"Einstellungenformular", "RestoreForm", "SelectiveRestoreForm", "BereinigenForm",
          "SuchenErsetzenForm", "InfoDialog", "Meldungsformular"}) {
      windows.push_back(Child<QWidget>(name));
    }
    return windows;
  }
};

TEST_F(LayoutTest, TabFollowsTheLayoutInEveryDialog) {
  Open(TreeConfig());
  for (QWidget* window : Windows()) {
    if (qobject_cast<QDialog*>(window) == nullptr) continue;
    SCOPED_TRACE(window->objectName().toStdString());
    const std::vector<QWidget*> cycle = TabCycle(*window);
    EXPECT_GE(cycle.size(), 2u);
    std::string order;
    for (QWidget* widget : cycle) order += Describe(widget) + ", ";
    for (size_t i = 1; i < cycle.size(); ++i) {
      EXPECT_TRUE(ReadingOrder(*window, cycle[i - 1], cycle[i]))
          << Describe(cycle[i - 1]) << " before " << Describe(cycle[i]) << " in " << order;
    }
    window->hide();
  }
}

TEST_F(LayoutTest, EveryEditFieldHasALabelOrAnAccessibleName) {
  Open(TreeConfig());
  for (QWidget* window : Windows()) {
    SCOPED_TRACE(window->objectName().toStdString());
    std::vector<QWidget*> edits;
    for (QWidget* edit : window->findChildren<QLineEdit*>()) edits.push_back(edit);
    for (QWidget* edit : window->findChildren<QPlainTextEdit*>()) edits.push_back(edit);
    for (QWidget* edit : window->findChildren<QTextEdit*>()) edits.push_back(edit);
    for (QWidget* edit : edits) EXPECT_TRUE(Named(*window, edit)) << Describe(edit);
  }
}

TEST_F(LayoutTest, DialogsOpenCentredOverTheMainWindow) {
  Open(TreeConfig());
  window_->move(120, 40);
  const QPoint centre = window_->frameGeometry().center();
  for (const char* action :
       {"Einstellungenbut1", "Restore1", "Restoreselected1", "CleanSweep1", "SearchReplace1"}) {
    SCOPED_TRACE(action);
    QPoint shown_at;
    QPoint expected;
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&] {
        shown_at = dialog.frameGeometry().center();
        expected = CentreOverOnScreen(dialog, centre);
        dialog.reject();
      });
      return dialog.exec();
    });
    Action(action)->trigger();
    EXPECT_LE((shown_at - expected).manhattanLength(), 2)
        << shown_at.x() << "," << shown_at.y() << " for " << expected.x() << "," << expected.y();
  }
  Action("Info1")->trigger();
  const QWidget* info = Child<QWidget>("InfoDialog");
  EXPECT_LE((info->frameGeometry().center() - CentreOverOnScreen(*info, centre)).manhattanLength(),
            2);
}

TEST_F(LayoutTest, ErrorBoxesStandOverTheMainWindowWhenNoWindowIsActive) {
  Build(TreeConfig());  // not shown, as in the automatic mode
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  testing::MakeDirs(home_.home() + "/folder.ini");
  prompter_.files = {QString::fromStdString(home_.home() + "/folder.ini")};
  Action("Ladenbut1")->trigger();
  ASSERT_EQ(prompter_.errors.size(), 1);
  EXPECT_EQ(prompter_.error_parents, QList<QWidget*>{window_.get()});
}

TEST_F(LayoutTest, TheStatusBarHoldsItsWholeTextAtEveryWidth) {
  Open();
  auto* bar = Child<QStatusBar>("RunStatusBar");
  auto* last = Child<QLabel>("LastResult");
  for (const int width : {900, 473, 320}) {
    SCOPED_TRACE(width);
    window_->resize(width, window_->height());
    last->setText("Backup finished 04.01.2027 05:53:25: 12345 files copied (1.2 GiB), 3 errors");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QRect shown = last->geometry().translated(last->parentWidget()->mapTo(bar, QPoint()));
    EXPECT_TRUE(bar->rect().contains(shown)) << shown.bottom() << " below " << bar->rect().bottom();
    EXPECT_GE(last->height(), last->heightForWidth(last->width()));
  }
}

TEST(InputDialogTest, IsWideEnoughForItsTitle) {
  QWidget parent;
  parent.show();
  gui::QtPrompter prompter;
  const QString title = "Set Drive where the Traget Folder is";
  int width = 0;
  QTimer::singleShot(0, &parent, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    width = dialog->width();
    dialog->reject();
  });
  EXPECT_EQ(prompter.InputText(&parent, title, "Target Drive?", "/"), std::nullopt);
  QFont bold = parent.font();
  bold.setBold(true);
  EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
}

}  // namespace
}  // namespace korvisto
