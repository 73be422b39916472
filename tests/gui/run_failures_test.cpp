// The failures of a run in sight in the main window: the panel above the job list with the count
// and the first log lines, the row of a missing folder marked, and the button to the whole log.
#include "gui/run_failures.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <string>

#include "gui/messages_window.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

class RunFailuresTest : public testing::WindowTest {
 protected:
  std::string Gone() const { return home_.home() + "/gone"; }
  // TreeConfig with a second row over the folder Gone(), which does not exist.
  std::string TwoRowConfig() {
    std::string config = TreeConfig();
    const std::string one = "Anzahl=1\n";
    config.replace(config.find(one), one.size(), "Anzahl=2\n");
    return config + "Verzeichnis2=" + Gone() + "\nFilter2=*.*\nAusschluss2=No\n";
  }
  void Backup() {
    Action("Ausfuehrenbut1")->trigger();
    ASSERT_TRUE(WaitFor([&] { return !window_->commandRunning(); }));
  }
  // The tooltip and the accessible description of the folder cell of job row `row` (from 0).
  QString RowNote(int row) {
    auto* grid = Child<QTableWidget>("Grid");
    return grid->model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
  }
};

TEST_F(RunFailuresTest, AMissingJobFolderIsShownAboveTheListAndItsRowIsMarked) {
  Open(TwoRowConfig());
  auto* panel = Child<gui::RunFailures>("RunFailures");
  EXPECT_FALSE(panel->isVisible()) << "nothing has failed yet";
  Backup();
  ASSERT_TRUE(panel->isVisible());
  const QString text = Child<QLabel>("RunFailuresText")->text();
  EXPECT_TRUE(text.startsWith("1 problem in the last run:")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString("Folder not found: " + Gone())))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QChar(0x2026))) << "one line is all there is";
  auto* grid = Child<QTableWidget>("Grid");
  EXPECT_EQ(RowNote(0), "") << "the folder that was there";
  EXPECT_EQ(RowNote(1), "Folder not found");
  EXPECT_EQ(grid->item(1, 0)->toolTip(), "Folder not found");
  EXPECT_FALSE(grid->item(1, 0)->icon().isNull());
  EXPECT_TRUE(grid->item(0, 0)->icon().isNull());

  // Once the folder is there, the next run finds no fault and the marks go.
  std::filesystem::create_directories(Gone());
  Backup();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(RowNote(1), "");
  EXPECT_TRUE(grid->item(1, 0)->icon().isNull());
}

TEST_F(RunFailuresTest, ThePanelShowsTheFirstLinesAndOpensTheWholeLog) {
  std::string config = TreeConfig();
  const std::string one = "Anzahl=1\n";
  const int rows = gui::RunFailures::kLinesShown + 2;
  config.replace(config.find(one), one.size(), "Anzahl=" + std::to_string(rows + 1) + "\n");
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i + 2);
    config +=
        "Verzeichnis" + n + "=" + Gone() + n + "\nFilter" + n + "=*.*\nAusschluss" + n + "=No\n";
  }
  Open(config);
  Backup();
  const QString text = Child<QLabel>("RunFailuresText")->text();
  EXPECT_TRUE(text.startsWith(QString("%1 problems in the last run:").arg(rows)))
      << text.toStdString();
  for (int i = 0; i < rows; ++i) {
    const QString line =
        QString::fromStdString("Folder not found: " + Gone() + std::to_string(i + 2));
    EXPECT_EQ(text.contains(line + "\n") || text.endsWith(line), i < gui::RunFailures::kLinesShown)
        << i;
  }
  EXPECT_TRUE(text.endsWith(QChar(0x2026)));

  auto* messages = window_->findChild<gui::Meldungsformular*>();
  ASSERT_NE(messages, nullptr);
  EXPECT_FALSE(messages->isVisible());
  Child<QPushButton>("ShowAllMessages")->click();
  EXPECT_TRUE(messages->isVisible());
}

}  // namespace
}  // namespace korvisto
