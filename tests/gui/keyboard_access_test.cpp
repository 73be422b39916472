// The main window by keyboard and by screen reader, read through Qt's accessibility interface:
// every control that Tab reaches has a name and a plain-text description, Tab goes into the job
// list and out again, and the folder fields have their Alt letters.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <vector>

#include "gui/path_edit.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

// Asks the accessibility interface rather than the widget's own properties, so texts that Qt
// derives count too, such as a tool tip standing in for a missing description. A widget without an
// interface gives an empty string, which fails the name check below but passes the one for '<'.
QString AccessibleText(QWidget* widget, QAccessible::Text which) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face == nullptr ? QString() : face->text(which);
}

class KeyboardAccessTest : public testing::WindowTest {
 protected:
  QWidget* Focused() { return QApplication::focusWidget(); }
  // The widgets that Tab goes through from `start` until it comes back, at most `limit` steps.
  std::vector<QWidget*> TabChain(QWidget* start, int limit = 60) {
    start->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> chain{start};
    for (int i = 0; i < limit; ++i) {
      // The key goes to whichever widget has the focus by now, so a widget that handles Tab itself
      // can hold up the walk.
      QTest::keyClick(Focused(), Qt::Key_Tab);
      // `start` is not added again, so the chain holds it once, in front. With the limit of 60, a
      // walk that does not return ends with 61 entries and a failure.
      if (Focused() == start) return chain;
      chain.push_back(Focused());
    }
    ADD_FAILURE() << "Tab does not come back to where it started";
    return chain;
  }
  QLineEdit* TargetEdit() { return Child<gui::PathEdit>("Zielverzeichnis")->lineEdit(); }
  QLineEdit* SourceEdit() { return Child<gui::PathEdit>("Verzeichnis")->lineEdit(); }
};

// Also where the form scrolls, on a small screen: the scrolled area is no stop of its own.
TEST_F(KeyboardAccessTest, EveryControlOnTheTabChainHasANameAndAPlainDescription) {
  Open(TreeConfig());
  // Declared outside the loop because the checks of the named controls use the chain of the last
  // pass, the one on the small screen.
  std::vector<QWidget*> chain;
  for (const bool small_screen : {false, true}) {
    SCOPED_TRACE(small_screen ? "on a small screen" : "as opened");
    if (small_screen) {
      window_->FitInto(QRect(0, 0, 640, 370));
      QCoreApplication::processEvents();
    }
    chain = TabChain(TargetEdit());
    EXPECT_GT(chain.size(), 5u);
    for (QWidget* widget : chain) {
      SCOPED_TRACE(widget->metaObject()->className() + std::string(" ") +
                   widget->objectName().toStdString());
      EXPECT_FALSE(AccessibleText(widget, QAccessible::Name).isEmpty());
      const QString description = AccessibleText(widget, QAccessible::Description);
      // The sign '<' gives away rich text markup, which is no plain text for a screen reader. An
      // empty description passes here; the four named controls below must have an exact text.
      EXPECT_FALSE(description.contains(QLatin1Char('<'))) << description.toStdString();
    }
  }
  const struct {
    QWidget* widget;
    const char* name;
    const char* description;
  } named[] = {
      {TargetEdit(), "Target Folder", "The Folder, where the Backup is stored"},
      {SourceEdit(), "Source Folder", "Folder from which the Files are backed up"},
      {Child<QTableWidget>("Grid"), "Folder- and Filterlist",
       "List which contains the Folders and the included Files (by Mask) which were backuped"},
      {Child<QCheckBox>("Ausschliessen"), "Exclude this Folder?", "Do not save this Folder"},
  };
  for (const auto& n : named) {
    SCOPED_TRACE(n.name);
    EXPECT_NE(std::find(chain.begin(), chain.end(), n.widget), chain.end()) << "Tab reaches it";
    EXPECT_EQ(AccessibleText(n.widget, QAccessible::Name), n.name);
    EXPECT_EQ(AccessibleText(n.widget, QAccessible::Description), n.description);
  }
}

// A QTableWidget by default uses Tab to move between its cells, which would hold the keyboard in
// the list; here one press has to leave it.
TEST_F(KeyboardAccessTest, TabGoesIntoTheJobListAndOutAgain) {
  Open(TreeConfig());
  auto* grid = Child<QTableWidget>("Grid");
  // Qt delivers Tab with Shift held as Key_Backtab, so the backward cases send that key together
  // with the modifier.
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {
      {"Tab", Qt::Key_Tab, Qt::NoModifier},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
      {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
      {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focused(), grid);
    EXPECT_TRUE(grid->currentIndex().isValid()) << "the focused row is shown";
    QTest::keyClick(grid, k.key, k.modifiers);
    EXPECT_NE(Focused(), grid);
    EXPECT_EQ(Focused()->window(), window_.get());
  }
}

TEST_F(KeyboardAccessTest, TheFolderFieldsHaveTheirAltLetters) {
  Open(TreeConfig());
  const struct {
    Qt::Key letter;
    QLineEdit* field;
  } cases[] = {{Qt::Key_T, TargetEdit()}, {Qt::Key_S, SourceEdit()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(c.letter).toString().toStdString());
    // Starts from the grid, so that the letter has to move the focus; a field that already had it
    // would pass without the shortcut working.
    Child<QTableWidget>("Grid")->setFocus();
    QTest::keyClick(window_.get(), c.letter, Qt::AltModifier);
    EXPECT_EQ(Focused(), c.field);
  }
}

}  // namespace
}  // namespace korvisto
