// The versions window at a past moment, over a history of three real backups: the folder as it
// was before each kept run, as it is now, a file of it opened and the folder and a file restored
// below a root, and a moment that cannot be told, chosen by keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/config/version_keeping.h"
#include "core/platform/clock.h"
#include "core/runs/past_state.h"
#include "gui/moment_chooser.h"
#include "gui/shown_dates.h"
#include "versions_fixture.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::kFirstTime;
using testing::ReadFile;
using testing::SetMtime;
using testing::WriteFile;

// The list's picks: "As it is now", the runs newest first, "Another moment".
constexpr int kNow = 0;
constexpr int kNewestRun = 1;
constexpr int kOldestRun = 2;
constexpr int kAnotherMoment = 3;

class VersionsPastTest : public testing::VersionsWindowTest {
 protected:
  std::string Late() const { return home_.home() + "/src/sub/late.txt"; }

  // Three backups, each in a second of its own: f0 "first", then "second, longer", then
  // "third!!!" with sub/late.txt made; the last two runs keep the versions they replace. Opens
  // the versions window on the job's folder.
  gui::VersionsWindow& History() {
    Open(VersionsConfig());
    ChangeAndBackUp("first", kFirstTime);
    WaitForNextSecond();
    ChangeAndBackUp("second, longer", kFirstTime + 60);
    WaitForNextSecond();
    WriteFile(Late(), "late");
    SetMtime(Late(), kFirstTime + 90);
    ChangeAndBackUp("third!!!", kFirstTime + 120);
    runs_ = Runs();
    EXPECT_EQ(runs_.size(), 2u);
    window_->findChild<QTableWidget*>()->selectRow(0);
    Action("Versions1")->trigger();
    return window_->versionsWindow();
  }

  // Chooses the list's pick `index` with the arrow keys, as a user does.
  static void Pick(gui::VersionsWindow& versions, int index) {
    auto* picks = versions.findChild<QComboBox*>("AsOf");
    picks->setFocus();
    for (int step = 0; step < 10 && picks->currentIndex() != index; ++step) {
      QTest::keyClick(picks, picks->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(picks->currentIndex(), index);
  }

  // Types `moment` into the date-time field and presses Enter.
  static void Type(gui::VersionsWindow& versions, TDateTime moment) {
    auto* field = versions.findChild<QDateTimeEdit*>("Moment");
    ASSERT_TRUE(field->isEnabled());
    field->setFocus();
    field->setDateTime(gui::ToQDateTime(moment));
    QTest::keyClick(field, Qt::Key_Return);
  }

  // The rows of the state's tree below its top item, depth first: path, size, time, kept in.
  static std::vector<std::vector<std::string>> StateRows(gui::VersionsWindow& versions) {
    auto* tree = versions.findChild<QTreeWidget*>("State");
    std::vector<std::vector<std::string>> rows;
    const std::function<void(const QTreeWidgetItem&, const std::string&)> walk =
        [&](const QTreeWidgetItem& item, const std::string& path) {
          for (int i = 0; i < item.childCount(); ++i) {
            const QTreeWidgetItem& child = *item.child(i);
            const std::string below = path + "/" + child.text(0).toStdString();
            rows.push_back({below, child.text(1).toStdString(), child.text(2).toStdString(),
                            child.text(3).toStdString()});
            walk(child, below);
          }
        };
    if (tree->topLevelItemCount() == 1) walk(*tree->topLevelItem(0), "");
    return rows;
  }

  static QWidget* Shown(gui::VersionsWindow& versions) {
    return versions.findChild<QStackedWidget*>()->currentWidget();
  }
  static std::string Size(qint64 bytes) { return QLocale().formattedDataSize(bytes).toStdString(); }
  static std::string Time(std::time_t time) {
    return DateTimeToStr(TimespecToDateTime({.tv_sec = time, .tv_nsec = 0}), Locale{});
  }
  static std::string Status(gui::VersionsWindow& versions) {
    return versions.findChild<QLabel*>("Status")->text().toStdString();
  }
  // The state's tree with its item for the path `below` ("" for the top item) chosen.
  static void ChoosePlace(gui::VersionsWindow& versions, const QString& below) {
    auto* tree = versions.findChild<QTreeWidget*>("State");
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (const QString& name : below.split('/', Qt::SkipEmptyParts)) {
      QTreeWidgetItem* found = nullptr;
      for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == name) found = item->child(i);
      }
      ASSERT_NE(found, nullptr) << below.toStdString();
      item = found;
    }
    tree->setFocus();
    tree->setCurrentItem(item);
  }

  std::vector<std::string> runs_;
};

using Table = std::vector<std::vector<std::string>>;

TEST_F(VersionsPastTest, ShowsTheFolderAsItWasBeforeEachKeptRunAndAsItIsNow) {
  gui::VersionsWindow& versions = History();
  ASSERT_EQ(runs_.size(), 2u);
  auto* picks = versions.findChild<QComboBox*>("AsOf");
  ASSERT_EQ(picks->count(), 4);
  EXPECT_EQ(picks->itemText(kNow).toStdString(), "As it is now");
  EXPECT_EQ(picks->itemText(kNewestRun).toStdString(), "Before the run of " + RunShown(runs_[1]));
  EXPECT_EQ(picks->itemText(kOldestRun).toStdString(), "Before the run of " + RunShown(runs_[0]));
  EXPECT_EQ(picks->itemText(kAnotherMoment).toStdString(), "Another moment");

  // As it is now, the default: the window lists the kept versions as it always did.
  EXPECT_EQ(picks->currentIndex(), kNow);
  EXPECT_FALSE(versions.findChild<QDateTimeEdit*>("Moment")->isEnabled());
  EXPECT_EQ(Shown(versions)->objectName(), "Liste");
  EXPECT_EQ(Rows(versions),
            (Table{{RunShown(runs_[0]), "f0", "differs"}, {RunShown(runs_[1]), "f0", "differs"}}));
  EXPECT_TRUE(versions.findChild<QPushButton*>("Restorebut")->isVisible());

  // Alt+S reaches the list of moments; before the oldest run, the first backup's state: the old
  // content's size and time, nothing of what came later.
  versions.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &versions; }));
  QTest::keyClick(&versions, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), picks);
  Pick(versions, kOldestRun);
  EXPECT_EQ(Shown(versions)->objectName(), "State");
  const std::string src = home_.home() + "/src";
  EXPECT_EQ(versions.findChild<QTreeWidget*>("State")->topLevelItem(0)->text(0).toStdString(), src);
  EXPECT_EQ(StateRows(versions),
            (Table{{"/f0", Size(5), Time(kFirstTime), "the run of " + RunShown(runs_[0])}}));
  EXPECT_EQ(versions.findChild<QDateTimeEdit*>("Moment")->dateTime().toString("yyyyMMdd_HHmmss"),
            QString::fromStdString(runs_[0]).remove('-'));
  const std::string at_oldest = src + " at " + RunShown(runs_[0]);
  EXPECT_EQ(Status(versions), at_oldest + ": 1 file, " + Size(5) +
                                  ". 1 file that was backed up only later is not shown.");
  EXPECT_FALSE(versions.findChild<QPushButton*>("Restorebut")->isVisible());

  // Before the newest run: the second content, kept by that run.
  Pick(versions, kNewestRun);
  EXPECT_EQ(StateRows(versions),
            (Table{{"/f0", Size(14), Time(kFirstTime + 60), "the run of " + RunShown(runs_[1])}}));

  // Another moment starts at the present one: the files as the backup holds them now, the new
  // folder with its file and its size.
  Pick(versions, kAnotherMoment);
  EXPECT_EQ(StateRows(versions),
            (Table{{"/f0", Size(8), Time(kFirstTime + 120), "the backup"},
                   {"/sub", Size(4), "", ""},
                   {"/sub/late.txt", Size(4), Time(kFirstTime + 90), "the backup"}}));
  EXPECT_TRUE(Status(versions).find(": 2 files, " + Size(12) + ".") != std::string::npos)
      << Status(versions);

  // A moment typed that a run started at picks that run.
  Type(versions, *ParseRunStamp(runs_[0]));
  EXPECT_EQ(picks->currentIndex(), kOldestRun);
  EXPECT_EQ(StateRows(versions)[0][1], Size(5));

  // Back to as it is now: the list of versions again.
  Pick(versions, kNow);
  EXPECT_EQ(Shown(versions)->objectName(), "Liste");
  EXPECT_EQ(versions.versions().size(), 2u);
  EXPECT_FALSE(versions.state().has_value());
  EXPECT_TRUE(prompter_.errors.isEmpty()) << prompter_.errors.join("\n").toStdString();
}

TEST_F(VersionsPastTest, OpensAFileAndRestoresTheFolderAndAFileAsTheyWereBelowARoot) {
  gui::VersionsWindow& versions = History();
  ASSERT_EQ(runs_.size(), 2u);
  Pick(versions, kOldestRun);

  // Open: a read-only copy of the old content, neither the kept file nor the backup's.
  std::vector<std::string> opened;
  versions.open_file = [&](const std::string& file) {
    opened.push_back(file);
    return true;
  };
  ChoosePlace(versions, "f0");
  Click(versions, "Openbut");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(ReadFile(opened[0]), "first");
  EXPECT_FALSE(opened[0].starts_with(Versions()) || opened[0].starts_with(Backup())) << opened[0];
  EXPECT_EQ(fs::status(opened[0]).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ChoosePlace(versions, "");
  EXPECT_FALSE(versions.findChild<QPushButton*>("Openbut")->isEnabled());

  // Restore to… a root: the restore's question, then the folder as it was, below the root.
  const std::string root = home_.home() + "/then";
  testing::MakeDirs(root);
  prompter_.folders = {QString::fromStdString(root)};
  prompter_.yes_no = {true};
  Click(versions, "RestoreTobut");
  ASSERT_EQ(prompter_.risks.size(), 1);
  for (const char* part : {"Overwrite all Files with the backuped Files", "writes 1 new file"}) {
    EXPECT_TRUE(prompter_.risks[0].contains(part)) << prompter_.risks[0].toStdString();
  }
  EXPECT_TRUE(prompter_.risks[0].contains(QString::fromStdString(root + Source(0))))
      << prompter_.risks[0].toStdString();
  EXPECT_EQ(ReadFile(root + Source(0)), "first");
  EXPECT_FALSE(fs::exists(root + Late()));
  EXPECT_EQ(Status(versions), "Restored " + home_.home() + "/src as it was at " +
                                  RunShown(runs_[0]) + " below " + root + ".");
  // Neither the source nor the backup changed.
  EXPECT_EQ(ReadFile(Source(0)), "third!!!");
  EXPECT_EQ(ReadFile(BackedUp(0)), "third!!!");
  EXPECT_EQ(Runs(), runs_);

  // One file as it was before the newest run, over the restored one: the question says so.
  Pick(versions, kNewestRun);
  ChoosePlace(versions, "f0");
  prompter_.folders = {QString::fromStdString(root)};
  prompter_.yes_no = {true};
  Click(versions, "RestoreTobut");
  ASSERT_EQ(prompter_.risks.size(), 2);
  EXPECT_TRUE(prompter_.risks[1].contains("replaces 1 file that is there"))
      << prompter_.risks[1].toStdString();
  EXPECT_EQ(ReadFile(root + Source(0)), "second, longer");

  // Declined, nothing is written.
  Pick(versions, kOldestRun);
  ChoosePlace(versions, "f0");
  prompter_.folders = {QString::fromStdString(root)};
  prompter_.yes_no = {false};
  Click(versions, "RestoreTobut");
  EXPECT_EQ(prompter_.risks.size(), 3);
  EXPECT_EQ(ReadFile(root + Source(0)), "second, longer");
  EXPECT_EQ(Status(versions), "Nothing was restored.");
  EXPECT_TRUE(prompter_.errors.isEmpty()) << prompter_.errors.join("\n").toStdString();
}

// No run folder yet, then a moment before the oldest one: the window says why in place of the
// tree, and nothing can be opened or restored. Tab reaches every control of the row.
TEST_F(VersionsPastTest, SaysWhyAMomentCannotBeToldInPlaceOfTheTree) {
  Open(VersionsConfig());
  ChangeAndBackUp("first", kFirstTime);
  window_->findChild<QTableWidget*>()->selectRow(0);
  Action("Versions1")->trigger();
  gui::VersionsWindow& versions = window_->versionsWindow();
  auto* picks = versions.findChild<QComboBox*>("AsOf");
  ASSERT_EQ(picks->count(), 2);
  const auto expect_refusal = [&](const char* words) {
    EXPECT_EQ(Shown(versions)->objectName(), "NoState");
    ASSERT_TRUE(versions.state().has_value());
    const QString refusal = versions.findChild<QLabel*>("NoState")->text();
    EXPECT_EQ(refusal.toStdString(), StateRefusalText(*versions.state()));
    EXPECT_TRUE(refusal.contains(words)) << refusal.toStdString();
    EXPECT_FALSE(versions.findChild<QPushButton*>("Openbut")->isEnabled());
    EXPECT_FALSE(versions.findChild<QPushButton*>("RestoreTobut")->isEnabled());
  };
  Pick(versions, 1);
  expect_refusal("holds no run folder yet");

  WaitForNextSecond();
  ChangeAndBackUp("second", kFirstTime + 60);
  QTest::keyClick(versions.findChild<QLineEdit*>("Pfad"), Qt::Key_Return);
  ASSERT_EQ(picks->count(), 3);
  const TDateTime oldest = *ParseRunStamp(Runs().at(0));
  Type(versions, oldest - 1.0 / 24);
  expect_refusal(MomentText(oldest).c_str());
  EXPECT_EQ(Status(versions),
            "Choose a moment from " + RunShown(Runs()[0]) + " on, or As it is now.");

  // The oldest moment itself is told.
  Type(versions, oldest);
  EXPECT_EQ(Shown(versions)->objectName(), "State");
  EXPECT_EQ(picks->currentIndex(), 1);
  EXPECT_EQ(StateRows(versions),
            (Table{{"/f0", Size(5), Time(kFirstTime), "the run of " + RunShown(Runs()[0])}}));

  // Tab goes from the path through the moment's list and field to the tree, each named.
  auto* path = versions.findChild<QLineEdit*>("Pfad");
  versions.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &versions; }));
  path->setFocus(Qt::TabFocusReason);
  std::vector<std::string> chain;
  for (int step = 0; step < 12; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    if (focused == path) break;
    EXPECT_FALSE(focused->accessibleName().isEmpty()) << focused->objectName().toStdString();
    chain.push_back(focused->objectName().toStdString());
  }
  const auto at = [&](const char* name) {
    return std::find(chain.begin(), chain.end(), name) - chain.begin();
  };
  EXPECT_LT(at("AsOf"), at("Moment"));
  EXPECT_LT(at("Moment"), at("State"));
  EXPECT_LT(at("State"), static_cast<long>(chain.size()));
}

}  // namespace
}  // namespace korvisto
