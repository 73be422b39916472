// The versions window through the main window: versions made by real backups listed, opened
// read-only and restored to their place and into another folder, by keys and buttons.
#include "gui/versions_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/help_window.h"
#include "versions_fixture.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::kFirstTime;
using testing::ReadFile;
using testing::VersionsWindowTest;

TEST_F(VersionsWindowTest, ListsTheVersionsOfTwoBackupsAndRestoresOneKeepingTheReplacedFile) {
  Open(VersionsConfig());
  ChangeAndBackUp("first", kFirstTime);
  ChangeAndBackUp("second!", kFirstTime + 60);
  ChangeAndBackUp("third", kFirstTime + 120);
  const std::vector<std::string> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);

  // Ctrl+Shift+V with the job row selected opens the window on its folder: the versions of
  // the files below it.
  window_->findChild<QTableWidget*>()->selectRow(0);
  QTest::keyClick(window_.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  auto& versions = window_->versionsWindow();
  ASSERT_TRUE(versions.isVisible());
  EXPECT_EQ(versions.windowTitle(), "Versions");
  auto* path = versions.findChild<QLineEdit*>("Pfad");
  EXPECT_EQ(path->text().toStdString(), home_.home() + "/src");
  using Rows_ = std::vector<std::vector<std::string>>;
  EXPECT_EQ(Rows(versions),
            (Rows_{{RunShown(runs[0]), "f0", "differs"}, {RunShown(runs[1]), "f0", "differs"}}));

  // The file itself, typed: its versions with their sizes and times.
  path->setText(QString::fromStdString(Source(0)));
  QTest::keyClick(path, Qt::Key_Return);
  ASSERT_EQ(versions.versions().size(), 2u);
  EXPECT_EQ(versions.versions()[0].size, 5);
  EXPECT_EQ(versions.versions()[1].size, 7);
  EXPECT_EQ(Rows(versions),
            (Rows_{{RunShown(runs[0]), "f0", "differs"}, {RunShown(runs[1]), "f0", "differs"}}));
  EXPECT_EQ(versions.findChild<QLabel*>("Status")->text().toStdString(),
            "2 versions kept of " + Source(0) + ".");

  // Open: a read-only copy, never the kept file itself.
  std::vector<std::string> opened;
  versions.open_file = [&](const std::string& file) {
    opened.push_back(file);
    return true;
  };
  Choose(versions, 1);
  Click(versions, "Openbut");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0], versions.versions()[1].path);
  EXPECT_EQ(ReadFile(opened[0]), "second!");
  EXPECT_EQ(fs::status(opened[0]).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Restore to its place, after the question: the source and the mirror hold the version, the
  // file it replaced is kept as a version.
  prompter_.yes_no = {true};
  Choose(versions, 0);
  Click(versions, "Restorebut");
  ASSERT_EQ(prompter_.risks.size(), 1);
  EXPECT_TRUE(prompter_.risks[0].contains(QString::fromStdString(RunShown(runs[0]))))
      << prompter_.risks[0].toStdString();
  EXPECT_EQ(ReadFile(Source(0)), "first");
  EXPECT_EQ(ReadFile(BackedUp(0)), "first");
  const std::vector<std::string> after = Runs();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(ReadFile(Versions() + "/" + after[2] + Source(0)), "third");
  EXPECT_EQ(Rows(versions), (Rows_{{RunShown(runs[0]), "f0", "same"},
                                   {RunShown(runs[1]), "f0", "differs"},
                                   {RunShown(after[2]), "f0", "differs"}}));
  EXPECT_TRUE(prompter_.errors.isEmpty()) << prompter_.errors.join("\n").toStdString();

  // Declined, nothing is written.
  prompter_.yes_no = {false};
  Choose(versions, 2);
  Click(versions, "Restorebut");
  EXPECT_EQ(ReadFile(Source(0)), "first");
  EXPECT_EQ(Runs().size(), 3u);

  // Restore to… another folder: the file under its own name there; the source and the backup
  // stay as they are.
  const std::string elsewhere = home_.home() + "/elsewhere";
  testing::MakeDirs(elsewhere);
  prompter_.folders = {QString::fromStdString(elsewhere)};
  Choose(versions, 1);
  Click(versions, "RestoreTobut");
  EXPECT_EQ(ReadFile(elsewhere + "/f0"), "second!");
  EXPECT_EQ(ReadFile(Source(0)), "first");
  EXPECT_EQ(ReadFile(BackedUp(0)), "first");
  EXPECT_EQ(Runs().size(), 3u);

  // A kept file gone since it was listed: Open says why it cannot show it.
  fs::remove(versions.versions()[1].path);
  Choose(versions, 1);
  Click(versions, "Openbut");
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(prompter_.errors.size(), 1);
  EXPECT_TRUE(prompter_.errors[0].contains(QString::fromUtf8(std::strerror(ENOENT))))
      << prompter_.errors[0].toStdString();
}

// Versions off, a path the backup does not hold: the line below the list says so and the
// buttons stay disabled; F1 opens the window's help page.
TEST_F(VersionsWindowTest, SaysWhyNothingIsListedAndF1ShowsItsPage) {
  Open(TreeConfig(1));
  Action("Versions1")->trigger();
  auto& versions = window_->versionsWindow();
  auto* status = versions.findChild<QLabel*>("Status");
  EXPECT_TRUE(status->text().startsWith("Versions are off")) << status->text().toStdString();
  for (const char* button : {"Openbut", "Restorebut", "RestoreTobut"}) {
    SCOPED_TRACE(button);
    EXPECT_FALSE(versions.findChild<QPushButton*>(button)->isEnabled());
    EXPECT_FALSE(versions.findChild<QPushButton*>(button)->accessibleName().isEmpty());
  }
  EXPECT_FALSE(versions.findChild<QLineEdit*>("Pfad")->accessibleName().isEmpty());
  EXPECT_FALSE(versions.findChild<QTreeWidget*>("Liste")->accessibleName().isEmpty());

  // The window, not the main window behind it, takes F1.
  versions.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &versions; }));
  QTest::keyClick(&versions, Qt::Key_F1);
  gui::HelpWindow& help = window_->helpWindow();
  ASSERT_TRUE(help.isVisible());
  EXPECT_EQ(help.findChild<QTextBrowser*>("Browser")->source().fileName().toStdString(),
            "1200.html");
}

}  // namespace
}  // namespace korvisto
