// A fixture for tests of the versions window: the main window's fixture with a versions folder,
// backups made from the window, and the window's list read and its buttons clicked.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "core/runs/versions.h"
#include "gui/versions_window.h"
#include "window_fixture.h"

namespace korvisto::testing {

// The source file's first modification time; each change of it gets a later one.
constexpr std::time_t kFirstTime = 1'600'000'000;

class VersionsWindowTest : public WindowTest {
 protected:
  std::string Versions() const { return home_.home() + "/versions"; }

  // TreeConfig of one file with a versions folder.
  std::string VersionsConfig() {
    std::string config = TreeConfig(1);
    const std::string settings = "SektionVorhanden=1\n";
    config.replace(config.find(settings), settings.size(),
                   settings + "versionen=" + Versions() + "\nversionstage=30\n");
    MakeDirs(Versions());
    return config;
  }

  // Runs the Backup command from the window and waits for its end.
  void BackUp() {
    Action("Ausfuehrenbut1")->trigger();
    ASSERT_TRUE(WaitFor([&] { return !window_->commandRunning(); }));
  }

  // Writes `content` into the source file with the time `time` and backs it up from the window.
  void ChangeAndBackUp(const std::string& content, std::time_t time) {
    WriteFile(Source(0), content);
    SetMtime(Source(0), time);
    BackUp();
    ASSERT_EQ(ReadFile(BackedUp(0)), content);
  }

  // Waits for the next whole second of the wall clock: a run started then has a stamp of its own,
  // later than every copy made before.
  static void WaitForNextSecond() {
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now) +
                                  std::chrono::milliseconds(1));
  }

  // The run folders of the versions folder, oldest first.
  std::vector<std::string> Runs() const {
    std::vector<std::string> names;
    for (const RunFolder& run : ListRunFolders(Versions()).value()) names.push_back(run.name);
    return names;
  }

  // How the window shows the run of the folder `stamp` (YYYY-MM-DD_HHMMSS): its start in the
  // window's date and time format.
  static std::string RunShown(const std::string& stamp) {
    return stamp.substr(8, 2) + "." + stamp.substr(5, 2) + "." + stamp.substr(0, 4) + " " +
           stamp.substr(11, 2) + ":" + stamp.substr(13, 2) + ":" + stamp.substr(15, 2);
  }

  // The rows of the list: run, file, mirror's copy.
  std::vector<std::vector<std::string>> Rows(gui::VersionsWindow& versions) {
    auto* list = versions.findChild<QTreeWidget*>("Liste");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = list->topLevelItem(i);
      rows.push_back(
          {item->text(0).toStdString(), item->text(1).toStdString(), item->text(4).toStdString()});
    }
    return rows;
  }

  void Choose(gui::VersionsWindow& versions, int row) {
    auto* list = versions.findChild<QTreeWidget*>("Liste");
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(row));
  }

  void Click(gui::VersionsWindow& versions, const char* button) {
    auto* push = versions.findChild<QPushButton*>(button);
    ASSERT_NE(push, nullptr) << button;
    ASSERT_TRUE(push->isEnabled()) << button;
    push->click();
  }
};

}  // namespace korvisto::testing
