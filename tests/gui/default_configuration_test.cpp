// The default configuration at start and on Ctrl+D: one that was not written completely comes
// back from its backup copy before the job list shows, and saving says that it saved.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>

#include "gui/path_edit.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class DefaultConfigurationTest : public testing::WindowTest {};

TEST_F(DefaultConfigurationTest, ADamagedOrLostDefaultConfigurationComesBackFromItsCopyAtOnce) {
  const std::string whole =
      "[Check]\nWroteSuccesful=1\n[Verzeichnisse]\nAnzahl=2\nVerzeichnis1=/home/anna/Documents\n"
      "Filter1=*.*\nAusschluss1=No\nVerzeichnis2=/home/anna/Pictures\nFilter2=*.*\n"
      "Ausschluss2=No\nZielverzeichnis=/media/anna/Backup\n";
  const struct {
    const char* what;
    // Runs only after Build(whole), so the damage hits a file whose backup copy already exists.
    std::function<void()> harm;
    const char* said;
  } cases[] = {
      {"cut off", [&] { WriteFile(paths_.ConfigFileName, "[Verzeichnisse]\nAnzahl=2\nVerz"); },
       "was damaged"},
      {"deleted", [&] { std::filesystem::remove(paths_.ConfigFileName); }, "was missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Build(whole);  // makes the backup copy
    c.harm();
    // Drops what the first build said, so that the count of one below belongs to the build after
    // the damage.
    prompter_.informations.clear();
    Build();
    auto* grid = Child<QTableWidget>("Grid");
    ASSERT_EQ(grid->rowCount(), 2);
    // The second folder can come only from the copy: the cut-off file still says Anzahl=2 but ends
    // at "Verz", before either folder is named.
    EXPECT_EQ(grid->item(1, 0)->text(), "/home/anna/Pictures");
    EXPECT_EQ(window_->jobs().Zielverzeichnis, "/media/anna/Backup");
    ASSERT_EQ(prompter_.informations.size(), 1);
    const QString said = prompter_.informations[0];
    EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
    EXPECT_TRUE(said.contains("2 source folders")) << said.toStdString();
    EXPECT_TRUE(said.contains("/media/anna/Backup")) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromStdString(paths_.ConfigFileName)));
    // Compares the file on disk and not only the loaded list, so a start that reads the copy
    // without writing the configuration back fails here.
    EXPECT_EQ(ReadFile(paths_.ConfigFileName), whole);
    // Said once: the next start finds the file whole.
    prompter_.informations.clear();
    Build();
    EXPECT_TRUE(prompter_.informations.isEmpty()) << prompter_.informations.join("|").toStdString();
  }
}

TEST_F(DefaultConfigurationTest, SaveDefaultConfigurationSaysThatItSaved) {
  Open();
  // The folder is added through the path field and its button, so the list holds a job that the
  // saved file can be searched for.
  Child<gui::PathEdit>("Verzeichnis")->setPath("/home/anna/Documents");
  QTest::mouseClick(Child<QPushButton>("Anfuegenbut"), Qt::LeftButton);
  QTest::keyClick(window_.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_NE(ReadFile(paths_.ConfigFileName).find("Verzeichnis1=/home/anna/Documents"),
            std::string::npos);
  // The caption must give the full path of the file, not just report success.
  EXPECT_EQ(window_->caption().toStdString(),
            "Default configuration saved: " + paths_.ConfigFileName);
}

}  // namespace
}  // namespace korvisto
