/*
 * Drives the main window as a user would, with keys, clicks and triggered actions, and checks the
 * job list, caption, tray, help pages and files that result. Questions, file choices and dialogs
 * go to the fixture's prompter_: a test queues the answer or script before the action that needs
 * it, and reads afterwards what was asked. Where a result arrives through the event loop, the test
 * processes events or waits for it before it looks. FitColumnWidths and TrayToolTip are called
 * directly, without opening a window.
 */
#include "gui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <functional>

#include "gui/about_dialog.h"
#include "gui/help_window.h"
#include "gui/path_edit.h"
#include "gui/search_replace_dialog.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

using gui::KorvistoMainForm;
using testing::ReadFile;
using testing::WriteFile;

class MainWindowTest : public testing::WindowTest {
 protected:
  // Opens the window and records every caption it shows from then on.
  KorvistoMainForm& Open(const std::string& config = {}) {
    // The base class opens the window first, because window_ has to exist before its signal can be
    // connected. Captions set during the opening are therefore missing from titles_, and a second
    // call in the same test adds to the list without clearing it.
    WindowTest::Open(config);
    QObject::connect(window_.get(), &QWidget::windowTitleChanged,
                     [this](const QString& title) { titles_ << title; });
    return *window_;
  }

  // The texts of one row as shown: folder, filter and Yes or No for the exclusion.
  // QTableWidget::item gives null for a cell that was never filled, so the row must exist before
  // this is called.
  QStringList Row(int row) {
    QStringList cells;
    for (int column = 0; column < 3; ++column) {
      cells << Child<QTableWidget>("Grid")->item(row, column)->text();
    }
    return cells;
  }

  // In the order shown, so that a test can check the steps of a run after its last caption has
  // replaced them.
  QStringList titles_;
};

// With 600 to share, the needs of 300 and 100 fit, and each column gets 16 more than it needs.
// With 300, the padded widths, 432 together, shrink in proportion and are rounded down: 316 * 300
// / 432 gives 219 and 116 * 300 / 432 gives 80, so one pixel stays unused.
TEST_F(MainWindowTest, FitColumnWidthsWorkedExample) {
  EXPECT_EQ(gui::FitColumnWidths(600, 300, 100), std::make_pair(316, 116));
  EXPECT_EQ(gui::FitColumnWidths(300, 300, 100), std::make_pair(219, 80));
}

TEST_F(MainWindowTest, TheJobListFitsItsColumnsAfterEveryChange) {
  const std::string other = home_.home() + "/other.ini";
  WriteFile(other,
            "[Verzeichnisse]\nAnzahl=1\nVerzeichnis1=/srv/photos\nFilter1=*.jpg\n"
            "Ausschluss1=No\n");
  Open(
      "[Verzeichnisse]\nAnzahl=2\nVerzeichnis1=/home/anna/Documents\nFilter1=*.odt;*.txt\n"
      "Ausschluss1=No\nVerzeichnis2=/home/anna/Pictures/2026/raw\nFilter2=*.*\n"
      "Ausschluss2=Yes\nZielverzeichnis=/media/anna/Backup\n");
  auto* grid = Child<QTableWidget>("Grid");
  auto* folder = Child<gui::PathEdit>("Verzeichnis");
  auto* filter = Child<QLineEdit>("Filter");
  // The cases run in this order on one window, each on the list that the one before left. Append
  // makes a third row, which delete then removes as row 2; open replaces the list with the single
  // row of other.ini.
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"opened", [] {}},
      {"append",
       [&] {
         folder->setPath("/home/anna/Music");
         filter->setText("*.mp3;*.ogg");
         QTest::mouseClick(Child<QPushButton>("Anfuegenbut"), Qt::LeftButton);
       }},
      {"change",
       [&] {
         // Selecting the row loads it into the fields, so the button afterwards writes back the
         // old folder with the new filter.
         grid->selectRow(0);
         filter->setText("*.odt");
         QTest::mouseClick(Child<QPushButton>("Aendernbut"), Qt::LeftButton);
       }},
      {"delete",
       [&] {
         grid->selectRow(2);
         QTest::mouseClick(Child<QPushButton>("Delbut"), Qt::LeftButton);
       }},
      {"open",
       [&] {
         prompter_.files = {QString::fromStdString(other)};
         QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
       }},
      {"a narrower window", [&] { window_->resize(400, window_->height()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    // Lets pending layout and resize events run, since the column widths are read right after.
    QCoreApplication::processEvents();
    const int widths[3] = {grid->columnWidth(0), grid->columnWidth(1), grid->columnWidth(2)};
    // The columns fill the viewport exactly: a smaller sum would leave a gap and a larger one
    // would need the horizontal scroll bar.
    EXPECT_EQ(widths[0] + widths[1] + widths[2], grid->viewport()->width());
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(widths[0], widths[1]) << "the folder column takes the room";
    EXPECT_LE(widths[2], grid->horizontalHeader()->sectionSizeHint(2)) << "Exclude stays narrow";
    const QFontMetrics metrics(grid->font());
    for (int row = 0; row < grid->rowCount(); ++row) {
      // No folder or filter may be cut off. This holds in the narrow window too, where the list
      // has just /srv/photos and *.jpg left.
      EXPECT_GE(widths[0], metrics.horizontalAdvance(grid->item(row, 0)->text()))
          << grid->item(row, 0)->text().toStdString();
      EXPECT_GE(widths[1], metrics.horizontalAdvance(grid->item(row, 1)->text()))
          << grid->item(row, 1)->text().toStdString();
    }
  }
  // Selecting a row asks a question when the fields hold an edit that was not written back. None
  // may come up here, as each edit is stored by its button before the next step.
  EXPECT_TRUE(prompter_.questions.isEmpty()) << prompter_.questions.join("|").toStdString();
}

TEST_F(MainWindowTest, AnEmptyJobListSaysWhatToDo) {
  Open();  // the first start: no configuration
  auto* hint = Child<QLabel>("EmptyHint");
  EXPECT_TRUE(hint->isVisible());
  for (const char* step : {"target folder", "Append", "Backup (Ctrl+B)"}) {
    EXPECT_TRUE(hint->text().contains(step)) << step << " in " << hint->text().toStdString();
  }
  // A folder without a filter is enough for a row, and the first row makes the hint go away.
  Child<gui::PathEdit>("Verzeichnis")->setPath("/data");
  QTest::mouseClick(Child<QPushButton>("Anfuegenbut"), Qt::LeftButton);
  EXPECT_FALSE(hint->isVisible());

  // After this second Open the label is looked up again, because `hint` was found before it.
  Open(TreeConfig());
  EXPECT_FALSE(Child<QLabel>("EmptyHint")->isVisible());
}

// A screen of 1280 x 800 at a scale factor of 2 has 640 x 400 logical pixels, less a title bar.
TEST_F(MainWindowTest, TheWindowFitsASmallScreenAtScaleFactorTwo) {
  Open(TreeConfig());
  // The test's own screen may be small already (a high font DPI leaves it few logical pixels),
  // and then the form scrolls from the start: a screen larger than the window adds nothing.
  const QScrollArea* scrolled_from_start = window_->findChild<QScrollArea*>("FormScroll");
  const QSize normal = window_->size();
  // Twice the current size is larger than the window in both directions, whatever screen the test
  // runs on.
  window_->FitInto(QRect(QPoint(0, 0), normal * 2));
  EXPECT_EQ(window_->size(), normal) << "a large screen changes nothing";
  // Compares pointers: either both are null, because the form does not scroll, or the same area is
  // still in place and was not wrapped a second time.
  EXPECT_EQ(window_->findChild<QScrollArea*>("FormScroll"), scrolled_from_start);

  // The 400 logical pixels of height less 30 for the title bar.
  const QRect room(0, 0, 640, 370);
  window_->FitInto(room);
  // The minimum counts as well as the size, since a layout that needs more height than the room
  // would push the window open again.
  EXPECT_LE(window_->minimumSizeHint().height(), room.height());
  EXPECT_LE(window_->height(), room.height());
  EXPECT_LE(window_->width(), room.width());
  // Everything is still there, below the fold.
  QCoreApplication::processEvents();  // the window shows what its layout took in
  auto* scroll = window_->findChild<QScrollArea*>("FormScroll");
  ASSERT_NE(scroll, nullptr);
  // The job list itself must have moved into the scrolled area, along with the form around it.
  EXPECT_TRUE(scroll->widget()->isAncestorOf(Child<QTableWidget>("Grid")));
  EXPECT_TRUE(scroll->widget()->isVisible());
}

// One continuous session: each step starts from the rows, the selection and the field contents
// that the step before left, so the steps can't be reordered.
TEST_F(MainWindowTest, EditingTheJobListThroughTheFields) {
  Open();
  auto* folder = Child<gui::PathEdit>("Verzeichnis");
  auto* filter = Child<QLineEdit>("Filter");
  auto* exclude = Child<QCheckBox>("Ausschliessen");
  auto* grid = Child<QTableWidget>("Grid");

  QTest::keyClicks(folder->lineEdit(), "/data");
  QTest::keyClicks(filter, "*.doc");
  QTest::mouseClick(Child<QPushButton>("Anfuegenbut"), Qt::LeftButton);
  folder->setPath("/data/temp");
  // A click without a position goes to the middle of the widget, which in a wide check box can lie
  // beyond its box and text and then has no effect. Six pixels from the left edge is on the box.
  QTest::mouseClick(exclude, Qt::LeftButton, {}, QPoint(6, exclude->height() / 2));
  QTest::mouseClick(Child<QPushButton>("Anfuegenbut"), Qt::LeftButton);
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Row(0), (QStringList{"/data", "*.doc", "No"}));
  // The empty filter shows that the first append cleared the fields, since nothing removed "*.doc"
  // by hand.
  EXPECT_EQ(Row(1), (QStringList{"/data/temp", "", "Yes"}));

  // Picking a row fills the fields from it. That must not count as an edit, so no question may
  // have come up so far.
  grid->selectRow(0);
  EXPECT_EQ(folder->path(), "/data");
  EXPECT_FALSE(exclude->isChecked());
  EXPECT_TRUE(prompter_.questions.isEmpty());

  // An edit that was not written back is asked about when another row is picked.
  QTest::keyClicks(filter, ";*.txt");
  // The keys were added behind the "*.doc" loaded from row 0, which makes "*.doc;*.txt". The Yes
  // has to be queued before the next row is picked, because the question comes up during that
  // call.
  prompter_.yes_no = {true};
  grid->selectRow(1);
  ASSERT_EQ(prompter_.questions.size(), 1);
  EXPECT_EQ(prompter_.questions[0],
            "You have changed the Edit-Fields.\nShould this Change write back in the Table?");
  // The edit goes back to the row it came from, not to the one just picked, and the fields then
  // show the new row.
  EXPECT_EQ(Row(0), (QStringList{"/data", "*.doc;*.txt", "No"}));
  EXPECT_EQ(folder->path(), "/data/temp");
  EXPECT_TRUE(exclude->isChecked());

  // Deletes row 1, the one picked last, and empties the fields with it.
  QTest::mouseClick(Child<QPushButton>("Delbut"), Qt::LeftButton);
  EXPECT_EQ(folder->path(), "");
  // No blank row stays in its place, and none is highlighted.
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(Row(0), (QStringList{"/data", "*.doc;*.txt", "No"}));
  EXPECT_TRUE(grid->selectedItems().isEmpty());

  // Deleting the first of two rows highlights neither: the fields are empty.
  folder->setPath("/srv");
  QTest::mouseClick(Child<QPushButton>("Anfuegenbut"), Qt::LeftButton);
  ASSERT_EQ(grid->rowCount(), 2);
  grid->selectRow(0);
  QTest::mouseClick(Child<QPushButton>("Delbut"), Qt::LeftButton);
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(Row(0)[0], "/srv");
  EXPECT_TRUE(grid->selectedItems().isEmpty());
  EXPECT_EQ(folder->path(), "");
}

TEST_F(MainWindowTest, SearchAndReplaceByShortcut) {
  Open(
      "[Verzeichnisse]\nAnzahl=2\nVerzeichnis1=/data/a\nFilter1=*.*\nAusschluss1=No\n"
      "Verzeichnis2=/Data/b\nFilter2=*.*\nAusschluss2=No\nZielverzeichnis=/data/backup\n");
  // The script runs in place of the user while the dialog is open, and its return value is the
  // dialog's result. It must be queued before the key press, which opens the dialog.
  prompter_.dialog_scripts.push_back([](QDialog& dialog) {
    auto& form = static_cast<gui::SuchenErsetzenForm&>(dialog);
    form.Suchen->setText("/data/");
    form.Ersetzen->setText("/srv/data/");
    return int(QDialog::Accepted);
  });
  QTest::keyClick(window_.get(), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(prompter_.dialogs, QStringList{"SuchenErsetzenForm"});
  EXPECT_EQ(Row(0)[0], "/srv/data/a");
  // The search is case-sensitive: "/data/" does not match "/Data/b".
  EXPECT_EQ(Row(1)[0], "/Data/b");
  // The target folder contains the searched text as well but keeps its value, because the
  // replacement applies to the job list.
  EXPECT_EQ(window_->jobs().Zielverzeichnis, "/data/backup");

  // Cancel changes nothing.
  prompter_.dialog_scripts.push_back([](QDialog& dialog) {
    static_cast<gui::SuchenErsetzenForm&>(dialog).Suchen->setText("/srv/");
    return int(QDialog::Rejected);
  });
  QTest::keyClick(window_.get(), Qt::Key_H, Qt::ControlModifier);
  // "/srv/" would have matched this row, so the unchanged text shows that the rejected dialog had
  // no effect.
  EXPECT_EQ(Row(0)[0], "/srv/data/a");
}

TEST_F(MainWindowTest, CloseAtFirstStartOffersToSaveTheDefaultConfiguration) {
  Open();
  // The No has to come first: it leaves no configuration file behind, so the second Open is again
  // a first start and the Yes has something to create.
  prompter_.yes_no = {false};
  window_->close();
  EXPECT_EQ(prompter_.questions,
            QStringList{"No Default Configuration exists\nShould the actual Settings saved as "
                        "Defaults?"});
  EXPECT_EQ(prompter_.help_contexts, std::vector<int>{900});
  EXPECT_FALSE(std::filesystem::exists(paths_.ConfigFileName));

  Open();
  prompter_.yes_no = {true};
  window_->close();
  // The file is written with CRLF line ends, and an empty job list still stores its count of 0.
  EXPECT_NE(ReadFile(paths_.ConfigFileName).find("[Verzeichnisse]\r\nAnzahl=0"), std::string::npos);
}

TEST_F(MainWindowTest, BackupFromTheMenuReportsThroughTheCaption) {
  Open(TreeConfig());
  QTest::keyClick(window_.get(), Qt::Key_B, Qt::ControlModifier);
  // The wait is for the last caption of the run; by then titles_ holds the earlier ones. The time
  // limit belongs to WaitFor, and on a failure the recorded captions are printed.
  ASSERT_TRUE(WaitFor([&] { return window_->windowTitle() == "Backup finished 2 files copied"; }))
      << titles_.join(" | ").toStdString();
  // Just the first four captions are fixed here; those between them and the last one are left
  // open.
  EXPECT_EQ(titles_.mid(0, 4), (QStringList{"Search for File to Backup", "2 files found.",
                                            "2 Files found", "Copy File 2 of 2"}));
  EXPECT_EQ(ReadFile(BackedUp(1)), "x");
  EXPECT_NE(window_->toolTip().indexOf("Backup finished 2 files copied"), -1);
}

TEST_F(MainWindowTest, CloseDuringARunStopsItAndEndsAfterIt) {
  // With 150 files there is still plenty to copy when the stop arrives.
  Open(TreeConfig(150));
  // Both start with the opposite of what is expected below, so a listener that was never called
  // fails the test.
  bool backup_enabled = true;
  bool close_enabled = false;
  // Closing from inside the start event hits the run at a fixed point, without depending on
  // timing. The states of the actions are read before Close is triggered, as that may change them.
  window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
    if (event.kind == RunEventKind::kRunStarted) {
      backup_enabled = Action("Ausfuehrenbut1")->isEnabled() || Action("Compare1")->isEnabled() ||
                       Action("PopupBackupstarten1")->isEnabled();
      close_enabled = Action("Beendenbut1")->isEnabled();
      Action("Beendenbut1")->trigger();
    }
  });
  prompter_.yes_no = {false};
  Action("Ausfuehrenbut1")->trigger();
  EXPECT_FALSE(backup_enabled);
  EXPECT_TRUE(close_enabled);
  // These checks follow the trigger directly, so it must return after the run has ended. The one
  // file already copied appears in the count and in the last message.
  EXPECT_EQ(window_->engine().ResultCount, 1);
  EXPECT_TRUE(window_->engine().RunMessages.Lines().value().back().ends_with(
      ": Backup stopped, 1 Files copied"));
  // The window goes away after the run and not in the middle of it, hence the wait.
  EXPECT_TRUE(WaitFor([&] { return !window_->isVisible(); }));
  EXPECT_TRUE(Action("Ausfuehrenbut1")->isEnabled());
}

// In a line edit Ctrl+C normally copies the selection. The menu's Compare has to win even while
// the key goes to the field.
TEST_F(MainWindowTest, MenuShortcutsActInsideEditFields) {
  Open(TreeConfig());
  QTest::keyClick(Child<QLineEdit>("Filter"), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return window_->windowTitle().startsWith("Compare finished"); }))
      << window_->windowTitle().toStdString();
}

TEST_F(MainWindowTest, TrayMenuOrderAndDefaultItem) {
  Open();
  QStringList items;
  for (QAction* action : window_->trayMenu()->actions()) items << action->text();
  // The list is compared whole, so an added or moved entry fails, and so does a separator, which
  // is an action with an empty text. Counted from 0, Stop is entry 7, as used below.
  EXPECT_EQ(items, (QStringList{"Show Application", "Settings", "Start Backup", "Start Restore",
                                "Start Selective Restore", "Start Compare", "Start Clean/Delete",
                                "Stop", "Versions…", "Show Messages", "Help", "Close"}));
  // The toolbar's Stop: enabled while a command runs.
  EXPECT_EQ(window_->trayMenu()->actions()[7], Action("Stop1"));
  EXPECT_FALSE(Action("Stop1")->isEnabled());
  EXPECT_EQ(window_->trayMenu()->defaultAction()->text(), "Show Application");
  EXPECT_TRUE(window_->trayMenu()->defaultAction()->font().bold());
}

TEST_F(MainWindowTest, CaptionShowsLineBreaksAsADash) {
  Open();
  // The second message has a blank before its line break and the first has none; both must end up
  // with a single blank on either side of the dash.
  const struct {
    const char* message;
    const char* caption;
  } cases[] = {
      {"Drive /mnt is not connected.\rConnect", "Drive /mnt is not connected. — Connect"},
      {"Korvisto closes at 10:15 \rNext Backup at 01.02.2027",
       "Korvisto closes at 10:15 — Next Backup at 01.02.2027"},
      {"Backup finished 2 files copied", "Backup finished 2 files copied"},
  };
  auto* tray = Child<QSystemTrayIcon>("KorvistoTrayIcon");
  // Forgets what opening the window may have notified, so that the check at the end covers the
  // captions set here.
  notifier_.shown.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    window_->SetCaption(c.message);
    EXPECT_EQ(window_->caption(), c.caption);
    EXPECT_EQ(window_->toolTip(), QString("<b>Korvisto</b><br>") + c.caption);
    // The tray names the program itself.
    EXPECT_EQ(tray->toolTip(), c.caption);
  }
  EXPECT_TRUE(notifier_.shown.empty()) << "the status line notifies nothing";
}

TEST_F(MainWindowTest, TheTrayTooltipIsCutBetweenWords) {
  const QString word = QStringLiteral("folder ");
  // The start has 18 characters and each word 7, so 15 words make 123, or 122 without the last
  // blank, and 123 again with the ellipsis. A sixteenth word would bring the text to 129, over the
  // limit of 127. A single long word has no blank to cut at and is cut after 126 characters.
  const QString long_caption = QStringLiteral("Folder not found: ") + word.repeated(30);
  const struct {
    const char* name;
    QString caption;
    QString tooltip;
  } cases[] = {
      {"short", "Backup finished 2 files copied", "Backup finished 2 files copied"},
      {"exactly the longest", QString(127, QLatin1Char('x')), QString(127, QLatin1Char('x'))},
      {"long", long_caption,
       QStringLiteral("Folder not found: ") + word.repeated(15).trimmed() + QChar(0x2026)},
      {"one long word", QString(200, QLatin1Char('x')),
       QString(126, QLatin1Char('x')) + QChar(0x2026)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gui::TrayToolTip(c.caption), c.tooltip);
    EXPECT_LE(gui::TrayToolTip(c.caption).size(), 127);
  }
}

TEST_F(MainWindowTest, AnErrorInACommandIsReportedOnceAndTheProgramGoesOn) {
  Open();
  // A folder with the name of a configuration file can be chosen but not read as a file, which
  // makes the command fail.
  testing::MakeDirs(home_.home() + "/folder.ini");
  prompter_.files = {QString::fromStdString(home_.home() + "/folder.ini")};
  QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(prompter_.errors.size(), 1);
  EXPECT_TRUE(prompter_.errors[0].contains("folder.ini")) << prompter_.errors[0].toStdString();
  EXPECT_TRUE(prompter_.dialogs[0].startsWith("Open Configuration in " +
                                              QString::fromStdString(paths_.AppDataFolder)));
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(MainWindowTest, F1AndEveryHelpButtonOpenTheirPage) {
  Open(TreeConfig());
  // Gives the file name of the page that the help browser shows at the moment of the call.
  auto shown = [this] {
    auto* browser = window_->helpWindow().findChild<QTextBrowser*>("Browser");
    return browser->source().fileName();
  };
  QTest::keyClick(window_.get(), Qt::Key_F1);
  EXPECT_EQ(shown(), "100.html");

  // Each dialog's Help button, pressed while the dialog is shown.
  const struct {
    const char* action;
    const char* page;
  } cases[] = {
      {"Einstellungenbut1", "200.html"}, {"Restore1", "300.html"},
      {"CleanSweep1", "700.html"},       {"Restoreselected1", "1000.html"},
      {"SearchReplace1", "1500.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // The button is pressed while the command is still inside its dialog, and Rejected then ends
    // the command without carrying it out.
    prompter_.dialog_scripts.push_back([](QDialog& dialog) {
      dialog.findChild<QPushButton*>("Helpbut")->click();
      return int(QDialog::Rejected);
    });
    Action(c.action)->trigger();
    // Each page differs from the one before, so a button that does nothing leaves the old page in
    // place and fails.
    EXPECT_EQ(shown(), c.page);
  }

  // The messages window is not run through a dialog script, so its help action is triggered after
  // the command has returned.
  Action("Meldungenbut1")->trigger();
  window_->findChild<QWidget*>("Meldungsformular")->findChild<QAction*>("Hilfe1")->trigger();
  EXPECT_EQ(shown(), "400.html");
}

TEST_F(MainWindowTest, InfoOpensANewAboutDialogEachTime) {
  Open();
  Action("Info1")->trigger();
  Action("Info1")->trigger();
  const QList<gui::Tinfodialog*> dialogs = window_->findChildren<gui::Tinfodialog*>();
  ASSERT_EQ(dialogs.size(), 2);
  EXPECT_EQ(dialogs[0]->Zipname, "korvisto-en.zip");
  EXPECT_EQ(dialogs[1]->Mailadresse, "korvisto@example.org");
  // A QPointer becomes null when its object is deleted, so this tells a deleted dialog from one
  // that is merely hidden. The deletion may come later through the event loop, hence the wait.
  QPointer<gui::Tinfodialog> first = dialogs[0];
  first->close();
  EXPECT_TRUE(WaitFor([&] { return first.isNull(); }));
  EXPECT_EQ(window_->findChildren<gui::Tinfodialog*>().size(), 1);
}

}  // namespace
}  // namespace korvisto
