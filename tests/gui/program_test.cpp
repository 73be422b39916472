#include "gui/program.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QDate>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "core/config/backup_date.h"
#include "core/runs/message_file.h"
#include "gui/main_window.h"
#include "gui/settings_dialog.h"
#include "support/fault_os.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

class ProgramTest : public testing::WindowTest {
 protected:
  // TreeConfig with a start delay of 15 minutes, an interval of 7 days, the last backup
  // `days_ago` days before today and "Close Korvisto after automatic Backup" as given.
  std::string AutomaticConfig(int days_ago, bool close_after_backup) {
    std::string config = TreeConfig();
    const std::string pause = "Sekunden=0\n";
    config.replace(config.find(pause), pause.size(),
                   pause + "startminuten=15\ntage=7\ncloseafterbackup=" +
                       (close_after_backup ? "1" : "0") + "\n");
    return config + "[Backup]\nDatum=" +
           QDate::currentDate().addDays(-days_ago).toString(Qt::ISODate).toStdString() + "\n";
  }

  // Lets the automatic mode's timer fire as soon as the event loop runs.
  void FireTheTimerAtOnce() { window_->timer().start(0); }

  // Runs the program on the built window with `act` queued as the first thing the event loop
  // does; returns the event loop's exit status, or 99 when the loop did not end by itself.
  int RunProgram(const std::function<void()>& act = {}) {
    QTimer watchdog;  // ends a loop that would otherwise run for ever, and fails the test
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);
    if (act) QTimer::singleShot(0, window_.get(), act);
    return gui::RunProgram(*window_, paths_.AppDataFolder);
  }

  std::string MessageFile() const { return paths_.AppDataFolder + kMessageFileName; }
};

TEST_F(ProgramTest, TheAutomaticCloseEndsTheProgramOfAWindowNeverShown) {
  Build(AutomaticConfig(2, false));
  ASSERT_TRUE(window_->windowTitle().startsWith("Korvisto closes at "));
  FireTheTimerAtOnce();
  EXPECT_EQ(RunProgram(), 0) << "the event loop did not end";
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(window_->engine().AbortRun);
  EXPECT_TRUE(prompter_.errors.isEmpty()) << prompter_.errors.join("|").toStdString();
}

TEST_F(ProgramTest, AnAutomaticBackupThatClosesEndsTheProgramAndWritesTheMessageFile) {
  Build(AutomaticConfig(8, true));
  ASSERT_TRUE(window_->windowTitle().startsWith("Backup starts at "));
  FireTheTimerAtOnce();
  EXPECT_EQ(RunProgram(), 0) << "the event loop did not end";
  EXPECT_EQ(testing::ReadFile(BackedUp(1)), "x");
  EXPECT_NE(testing::ReadFile(MessageFile()).find("Backup finished 2 Files copied"),
            std::string::npos);
}

TEST_F(ProgramTest, AnAutomaticBackupWithoutCloseKeepsTheProgramRunning) {
  Build(AutomaticConfig(8, false));
  FireTheTimerAtOnce();
  // The backup runs in the first tick; the tray's Close afterwards ends the program.
  bool backed_up = false;
  int nice_during_run = 0;
  window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
    if (event.kind == RunEventKind::kRunStarted) {
      nice_during_run = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    }
    if (event.kind != RunEventKind::kRunFinished) return;
    backed_up = true;
    QTimer::singleShot(0, window_.get(), [this] { Action("PopupBeenden1")->trigger(); });
  });
  EXPECT_EQ(RunProgram(), 0) << "the event loop did not end";
  EXPECT_TRUE(backed_up);
  EXPECT_EQ(testing::ReadFile(BackedUp(0)), "x");
  // Nobody waited for it: it ran at low priority, and the window (run as root here, which may
  // raise it again) is back at its own.
  EXPECT_EQ(nice_during_run, 10);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 0);
}

TEST_F(ProgramTest, TheTraysCloseEndsTheProgramAlsoWhileADialogIsOpen) {
  struct Case {
    const char* name;
    bool dialog_open;
  } cases[] = {{"no dialog", false}, {"the settings dialog open", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(TreeConfig());
    bool dialog_shown = false;
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      QTimer::singleShot(0, &dialog, [&] {
        dialog_shown = dialog.isVisible();
        Action("PopupBeenden1")->trigger();
      });
      return dialog.exec();
    });
    const char* first = c.dialog_open ? "PopupEinstellungen1" : "PopupBeenden1";
    EXPECT_EQ(RunProgram([&] { Action(first)->trigger(); }), 0) << "the event loop did not end";
    EXPECT_EQ(dialog_shown, c.dialog_open);
    EXPECT_FALSE(window_->isVisible());
    prompter_.dialog_scripts.clear();
  }
}

TEST_F(ProgramTest, TheProgramEndsAlsoWhenSavingTheDefaultConfigurationFails) {
  Open();
  testing::FaultOs fault;
  fault.FailNth(testing::OsCall::kRename, 1, EIO, paths_.ConfigFileName);
  ScopedOs use_fault(fault);
  prompter_.yes_no = {true};  // save the missing default configuration
  EXPECT_EQ(RunProgram([this] { window_->close(); }), 0) << "the event loop did not end";
  EXPECT_EQ(fault.Injected(testing::OsCall::kRename), 1);
  ASSERT_EQ(prompter_.errors.size(), 1);
  EXPECT_TRUE(prompter_.errors[0].contains(QString::fromStdString(paths_.ConfigFileName)))
      << prompter_.errors[0].toStdString();
}

TEST_F(ProgramTest, ADefaultConfigurationThatCannotBeReadIsReportedOnceAndTheListIsEmpty) {
  struct Case {
    const char* name;
    std::function<void(testing::FaultOs&)> damage;
    const char* reason;  // in the error box
  } cases[] = {
      {"a folder in its place",
       [&](testing::FaultOs&) { testing::MakeDirs(paths_.ConfigFileName); }, "Is a directory"},
      {"no read permission",
       [&](testing::FaultOs& fault) {
         testing::WriteFile(paths_.ConfigFileName, TreeConfig());
         fault.FailNth(testing::OsCall::kOpen, 1, EACCES, paths_.ConfigFileName);
       },
       "Permission denied"},
      {"no text",
       [&](testing::FaultOs&) {
         testing::WriteFile(paths_.ConfigFileName,
                            TreeConfig() + std::string("\0\x01\x02\xff\n", 5));
       },
       "Invalid or incomplete multibyte"},
      {"more rows than the program takes",
       [&](testing::FaultOs&) {
         testing::WriteFile(paths_.ConfigFileName, "[Verzeichnisse]\nAnzahl=200000\n");
       },
       "200000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(paths_.ConfigFileName);
    prompter_ = testing::ScriptedPrompter();
    testing::FaultOs fault;
    c.damage(fault);
    {
      ScopedOs use_fault(fault);
      Build();
    }
    ASSERT_EQ(prompter_.errors.size(), 1);
    EXPECT_TRUE(prompter_.errors[0].contains(c.reason)) << prompter_.errors[0].toStdString();
    EXPECT_EQ(window_->jobs().RowCount(), 1);
    EXPECT_EQ(Child<QTableWidget>("Grid")->rowCount(), 0);
    EXPECT_EQ(window_->Datum, kNoBackupYet);
    EXPECT_EQ(window_->windowTitle(), "Korvisto");
    EXPECT_EQ(RunProgram([this] { Action("Beendenbut1")->trigger(); }), 0);
    EXPECT_EQ(prompter_.errors.size(), 1) << prompter_.errors.join("|").toStdString();
  }
}

}  // namespace
}  // namespace korvisto
