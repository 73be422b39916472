// The Verify command of the main window: its entry in the Action menu beside Compare, with its
// key and its accessible name, and the compare it runs, contents read from the drive.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace korvisto {
namespace {

using testing::WriteFile;

class VerifyCommandTest : public testing::WindowTest {
 protected:
  QMenu* ActionMenu() {
    for (QAction* entry : window_->menuBar()->actions()) {
      if (entry->menu() != nullptr && entry->menu()->actions().contains(Action("Compare1"))) {
        return entry->menu();
      }
    }
    ADD_FAILURE() << "no menu holds Compare";
    return nullptr;
  }
};

TEST_F(VerifyCommandTest, TheActionMenuOffersVerifyBesideCompareWithAKeyAndAName) {
  Open(TreeConfig());
  QMenu* menu = ActionMenu();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.indexOf(Action("Verify1")), actions.indexOf(Action("Compare1")) + 1);
  EXPECT_EQ(Action("Verify1")->text(), "Ver&ify");
  EXPECT_EQ(Action("Verify1")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

  // What a screen reader hears of the menu's entry.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
  ASSERT_NE(face, nullptr);
  QAccessibleInterface* entry = face->child(static_cast<int>(actions.indexOf(Action("Verify1"))));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(QAccessible::Name), "Verify");
  EXPECT_EQ(entry->text(QAccessible::Accelerator),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C).toString());
}

// With the content check off in the settings, Verify compares the contents, with the copies
// read from the drive, and says in the title, the status bar and the messages how much it read
// there.
TEST_F(VerifyCommandTest, VerifyComparesContentsReadFromTheDrive) {
  struct statfs fs {};
  ASSERT_EQ(statfs(home_.home().c_str(), &fs), 0);
  if (fs.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the temporary folder lies in memory";
  Open(TreeConfig());
  WriteFile(Source(0), "the first file");
  WriteFile(Source(1), "the second file");
  Action("Ausfuehrenbut1")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window_->windowTitle() == "Backup finished 2 files copied"; }))
      << window_->windowTitle().toStdString();
  // Another content of the same length and time, which only the content check sees.
  struct stat copy {};
  ASSERT_EQ(stat(BackedUp(1).c_str(), &copy), 0);
  WriteFile(BackedUp(1), "THE SECOND FILE");
  testing::SetMtime(BackedUp(1), copy.st_mtim.tv_sec, copy.st_mtim.tv_nsec);

  QTest::keyClick(Child<QLineEdit>("Filter"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  // The tooltip holds the whole caption, which the title may cut to the window's width.
  EXPECT_TRUE(WaitFor([&] { return window_->toolTip().endsWith("read from the drive"); }))
      << window_->toolTip().toStdString();
  EXPECT_TRUE(
      window_->toolTip().endsWith("1 Files gave Errors; 2 copies (29 bytes) read from the drive"))
      << window_->toolTip().toStdString();
  const QString last = Child<QLabel>("LastResult")->text();
  EXPECT_TRUE(last.contains(": 1 difference found, 2 copies (29 bytes) read from the drive"))
      << last.toStdString();
  const std::vector<std::string> lines = window_->engine().RunMessages.Lines().value();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Different Hash-Code at: " + Source(1) + " und " + BackedUp(1)),
            lines.end());
  EXPECT_EQ(lines.back(), "2 copies (29 Bytes) read from the drive");
}

}  // namespace
}  // namespace korvisto
