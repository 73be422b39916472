/*
 * Drives the settings dialog with key presses and clicks and checks what it refuses, what it
 * stores and what the main window and the command line take from it. Some tests build the dialog
 * directly on a configuration file; others go through the main window and hand the prompter a
 * script that fills the dialog. The automatic mode tests write a configuration first and then look
 * at the caption, the timer and the start view that follow from it. The cases share the files on
 * disk and the prompter's lists, so loops clear whatever an earlier case could leave behind.
 */
#include "gui/settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gui/controls.h"
#include "gui/main_window.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

using gui::Einstellungenformular;

// The lines of [section] in an INI text, without the section line itself.
std::vector<std::string> SectionLines(const std::string& text, const std::string& section) {
  // Keeps the lines in file order and drops empty ones. A trailing carriage return is cut, so
  // files with either line ending compare equal.
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("[")) {
      // Any other header ends the section. The name must match in case, and a section that occurs
      // twice contributes the lines of both places.
      inside = line == "[" + section + "]";
    } else if (inside && !line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

class SettingsDialogTest : public testing::WindowTest {};

TEST_F(SettingsDialogTest, AStartDelayBelowTenMinutesIsRefusedOnLeavingTheField) {
  const QString refusal =
      "A Value of less than 10 Minutes means a Deactivation of the Automatic Close\nThis is "
      "necessary that you can open the Main Windows after the Start.\nIf You want no automatic "
      "Backup insert 0 as delay";
  struct Case {
    const char* typed;
    bool refused;
    int minutes;  // ValueInt afterwards
  };
  // The refused values lie between 0 and 10, whether typed with a point or a comma; 0 and -3 pass.
  // "10.5" passes too and keeps its text, while ValueInt gives 10.
  const Case cases[] = {{"5", true, 0},      {"9.5", true, 0}, {"9,5", true, 0}, {"10", false, 10},
                        {"10.5", false, 10}, {"0", false, 0},  {"-3", false, -3}};
  Einstellungenformular dialog(prompter_, paths_.ConfigFileName, Locale{});
  dialog.show();
  dialog.activateWindow();
  // Focus moves and the checks on leaving a field depend on an active window, so the test stops
  // here if the window does not become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    prompter_.errors.clear();
    // A refusal unticks this box, and one dialog serves all cases. Without the tick here, "10"
    // after the refused "9,5" would find the box already off.
    dialog.Closeafterbackup->setChecked(true);
    dialog.Startminuten->setFocus();
    dialog.Startminuten->selectAll();
    QTest::keyClicks(dialog.Startminuten, c.typed);
    QTest::keyClick(dialog.Startminuten, Qt::Key_Tab);
    // A refusal does not hold the focus in the field: the value is replaced and Tab moves on.
    ASSERT_FALSE(dialog.Startminuten->hasFocus());
    EXPECT_EQ(prompter_.errors, c.refused ? QStringList{refusal} : QStringList{});
    EXPECT_EQ(dialog.Startminuten->text(), c.refused ? QString("0") : QString(c.typed));
    EXPECT_EQ(dialog.Startminuten->ValueInt(), c.minutes);
    EXPECT_EQ(dialog.Closeafterbackup->isChecked(), !c.refused);
  }
}

TEST_F(SettingsDialogTest, TabVisitsEveryControlInTheOrderOfTheLayout) {
  Einstellungenformular dialog(prompter_, paths_.ConfigFileName, Locale{});
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // The name of the control that has the focus, or of the field around an edit.
  const auto focused = [&] {
    // The edit inside a compound field can hold the focus without having an object name; its
    // parent then supplies the name.
    QWidget* widget = QApplication::focusWidget();
    if (widget == nullptr) return std::string("none");
    if (widget->objectName().isEmpty() && widget->parentWidget() != nullptr) {
      widget = widget->parentWidget();
    }
    return widget->objectName().toStdString();
  };
  // The starting control counts as the first entry, so 13 Tabs give the 14 names expected below. A
  // control added to the tab order needs a higher count as well as its name in the list.
  std::vector<std::string> visited = {focused()};
  for (int i = 0; i < 13; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(focused());
  }
  // The dialog opens with the focus on OK, its default button; Tab then goes round every
  // control in the order of the layout.
  const std::vector<std::string> expected = {
      "Okbut",     "Helpbut",      "Startbut",         "startminuten", "Sekunden",        "tage",
      "prefix",    "ausfuehrlich", "closeafterbackup", "lowpriority",  "backuponconnect", "Hash",
      "versionen", "versionstage"};
  EXPECT_EQ(visited, expected);
}

TEST_F(SettingsDialogTest, NumberFieldsTakeOnlyNumbers) {
  // Letters are dropped while typing, so "abc" leaves the selected 10 alone and raises no error. A
  // lone minus can be typed and is refused only on leaving. "\b" sends Backspace, which empties
  // the field; its refused text is "", which unlike nullptr does expect an error.
  struct Case {
    const char* name;
    const char* typed;  // over the selected text of the field
    QString shown;      // afterwards
    double value;
    const char* refused;  // the text that was refused; nullptr: none
  } cases[] = {
      {"letters cannot be typed", "abc", "10", 10, nullptr},
      {"a decimal comma", "9,5", "9,5", 9.5, nullptr},
      {"a decimal point", "12.25", "12.25", 12.25, nullptr},
      {"nothing", "\b", "10", 10, ""},
      {"a minus alone", "-", "10", 10, "-"},
      {"a whole number", "25", "25", 25, nullptr},
  };
  Einstellungenformular dialog(prompter_, paths_.ConfigFileName, Locale{});
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter_.errors.clear();
    // Every case starts from 10, because that is the value a refusal puts back and names in its
    // message.
    dialog.Sekunden->SetValue(10);
    dialog.Sekunden->setFocus();
    dialog.Sekunden->selectAll();
    QTest::keyClicks(dialog.Sekunden, c.typed);
    QTest::keyClick(dialog.Sekunden, Qt::Key_Tab);
    EXPECT_EQ(dialog.Sekunden->text(), c.shown);
    // The text stays as typed although the value is read: "9,5" is still shown with its comma and
    // gives 9.5.
    EXPECT_EQ(dialog.Sekunden->Value(), c.value);
    EXPECT_EQ(
        prompter_.errors,
        c.refused == nullptr
            ? QStringList{}
            : QStringList{
                  QString("\"%1\" is not a number. The field keeps its value 10.").arg(c.refused)});
  }

  // Enter presses OK while the field still has the focus: the dialog refuses to close.
  prompter_.errors.clear();
  // The first Return meets an empty field: it restores 7, reports the error and leaves the dialog
  // open. Only the second Return finds a valid number and closes it.
  dialog.Tage->setFocus();
  dialog.Tage->selectAll();
  QTest::keyClick(dialog.Tage, Qt::Key_Backspace);
  QTest::keyClick(dialog.Tage, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  // Pressing OK and leaving the field could each complain about the same text; exactly one message
  // may appear.
  EXPECT_EQ(prompter_.errors.size(), 1);
  EXPECT_EQ(dialog.Tage->text(), "7");
  // Nothing may be written while the dialog refuses to close, so the file must still be absent at
  // this point.
  EXPECT_FALSE(std::filesystem::exists(paths_.ConfigFileName)) << "stored";
  QTest::keyClick(dialog.Tage, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Values().Tage, 7);
}

TEST_F(SettingsDialogTest, EveryCloseStoresTheValuesInTheDefaultConfiguration) {
  struct Case {
    const char* name;
    std::function<void(Einstellungenformular&)> close;
  };
  // Both ways out must store the same lines; the close box does not discard the input.
  const Case cases[] = {
      {"OK", [](Einstellungenformular& d) { d.findChild<QPushButton*>("Okbut")->click(); }},
      {"close box", [](Einstellungenformular& d) { d.close(); }}};
  // The comparison covers the order of the lines as well as their values. Eleven fields and
  // SektionVorhanden make twelve lines, and every field is set below, so the list does not lean on
  // the design values.
  const std::vector<std::string> expected = {
      "SektionVorhanden=1",   "startminuten=15",    "Sekunden=20",       "tage=3",
      "ausfuehrlich=1",       "closeafterbackup=1", "prefix=/home/anna", "Hash=1",
      "versionen=~/Versions", "versionstage=14",    "lowpriority=0",     "backuponconnect=0"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the close box case would pass on the file that the OK case wrote.
    std::filesystem::remove(paths_.ConfigFileName);
    Einstellungenformular dialog(prompter_, paths_.ConfigFileName, Locale{});
    dialog.show();
    dialog.Startminuten->SetValue(15);
    dialog.Sekunden->SetValue(20);
    dialog.Tage->SetValue(3);
    dialog.Ausfuehrlich->setChecked(true);
    dialog.Closeafterbackup->setChecked(true);
    dialog.Prefix->setText("/home/anna");
    dialog.Hash->setChecked(true);
    dialog.Versionen->setText("~/Versions");
    dialog.Versionstage->SetValue(14);
    dialog.Lowpriority->setChecked(false);
    dialog.Backuponconnect->setChecked(false);
    c.close(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(SectionLines(testing::ReadFile(paths_.ConfigFileName), "Einstellungenformular"),
              expected);
  }
}

TEST_F(SettingsDialogTest, TheWindowTakesOverTheValuesWhenTheDialogCloses) {
  struct Case {
    int result;
    int pause;
    bool hash;
    const char* prefix;
    std::string ignore_prefix;
  };
  // The window takes the values even when the dialog ends with Rejected. The engine gets the
  // prefix without outer blanks and with a closing slash: " /home/anna " becomes "/home/anna/".
  // All values differ between the two cases, so a value left over from the first fails the second.
  const Case cases[] = {{QDialog::Accepted, 25, true, " /home/anna ", "/home/anna/"},
                        {QDialog::Rejected, 3, false, "/srv", "/srv/"}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // Runs inside the prompter's Exec in place of the user. The cast holds only if the action
    // opens the settings dialog, whose name is checked after the trigger.
    prompter_.dialog_scripts.push_back([&c](QDialog& dialog) {
      auto& form = static_cast<Einstellungenformular&>(dialog);
      form.Sekunden->SetValue(c.pause);
      form.Hash->setChecked(c.hash);
      form.Prefix->setText(c.prefix);
      dialog.done(c.result);
      return dialog.result();
    });
    Action("Einstellungenbut1")->trigger();
    EXPECT_EQ(prompter_.dialogs.last(), "Einstellungenformular");
    EXPECT_EQ(window_->settings().Sekunden, c.pause);
    EXPECT_EQ(window_->settings().Hash, c.hash);
    EXPECT_EQ(window_->engine().IgnorePrefix, c.ignore_prefix);
  }
}

// korvisto-cli reads the settings without the dialog; both must take the same values from the
// same file, also where the dialog's store passes the section over or restores the file first.
TEST_F(SettingsDialogTest, TheDialogAndTheCommandLineTakeTheSameValuesFromOneFile) {
  // A file that ends in this section counts as completely written. Without it the ".bak" copy is
  // taken if there is one, else the file itself.
  const std::string marker = "[Check]\nWroteSuccesful=1\n";
  struct Case {
    const char* name;
    std::string file;
    std::string bak;  // empty: no ".bak" copy
    // The initializers below follow the member order: Sekunden, Hash, Closeafterbackup, Prefix,
    // Tage, Versionen, Versionstage, Lowpriority, Backuponconnect. Members left out keep their
    // defaults.
    Settings expected;
  };
  // Fractions are cut, not rounded: 12.7 gives 12 and 2.5 gives 2. A missing or unreadable value
  // leaves its default, and a section without SektionVorhanden is passed over as a whole, so its
  // Sekunden=25 has no effect.
  const Case cases[] = {
      {"stored",
       "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=25\ntage=3\nprefix=/home/anna\n"
       "Hash=1\ncloseafterbackup=1\nversionen=/mnt/versions\nversionstage=14\nlowpriority=0\n"
       "backuponconnect=0\n" +
           marker,
       "",
       {25, true, true, "/home/anna", 3, "/mnt/versions", 14, false, false}},
      {"names in other case, fractions",
       "[einstellungenformular]\nsektionvorhanden=1\nSEKUNDEN=12.7\nTAGE=2.5\nHASH=1\n" + marker,
       "",
       {12, true, false, "", 2}},
      {"values missing", "[Einstellungenformular]\nSektionVorhanden=1\n" + marker, "", Settings{}},
      {"values unreadable",
       "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=ten\ntage=x\nHash=yes\n" + marker, "",
       Settings{}},
      {"without SektionVorhanden",
       "[Einstellungenformular]\nSekunden=25\ntage=3\nprefix=/p\nHash=1\n" + marker, "",
       Settings{}},
      {"without the write marker: the copy",
       "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=25\n",
       "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=40\nprefix=/srv\n" + marker,
       {40, false, false, "/srv", 7}},
      {"without the write marker and a copy: the file",
       "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=25\n",
       "",
       {25, false, false, "", 7}},
  };
  const std::string file = paths_.AppDataFolder + "job.ini";
  // The copy's name replaces the extension: job.bak, not job.ini.bak.
  const std::string bak = paths_.AppDataFolder + "job.bak";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case has no copy of its own; with the one from the case before it would read 40
    // instead of 25.
    std::filesystem::remove(bak);
    testing::WriteFile(file, c.file);
    if (!c.bak.empty()) testing::WriteFile(bak, c.bak);
    Settings command_line;  // the design values, as the dialog starts with
    // The command line reads before the dialog exists. If the dialog came first and restored the
    // file from the copy, this call would no longer meet the unfinished file.
    ReadStoredSettings(file, Locale{}, command_line);
    Einstellungenformular dialog(prompter_, file, Locale{});
    dialog.LoadFrom(file);
    Settings window = dialog.Values();
    for (const Settings* values : {&command_line, &window}) {
      SCOPED_TRACE(values == &window ? "window" : "command line");
      EXPECT_EQ(values->Sekunden, c.expected.Sekunden);
      EXPECT_EQ(values->Tage, c.expected.Tage);
      EXPECT_EQ(values->Hash, c.expected.Hash);
      EXPECT_EQ(values->Closeafterbackup, c.expected.Closeafterbackup);
      EXPECT_EQ(values->Prefix, c.expected.Prefix);
      EXPECT_EQ(values->Versionen, c.expected.Versionen);
      EXPECT_EQ(values->Versionstage, c.expected.Versionstage);
      EXPECT_EQ(values->Lowpriority, c.expected.Lowpriority);
      EXPECT_EQ(values->Backuponconnect, c.expected.Backuponconnect);
    }
  }
}

class SettingsDialogAutomaticModeTest : public testing::WindowTest {
 protected:
  // A configuration with the settings' start delay and an interval of 7 days, and the last
  // backup `days_ago` days before today.
  static std::string Config(int start_delay, int days_ago, const std::string& more = {}) {
    // `more` follows the [Backup] lines directly, so it has to begin with its own section header.
    return "[Einstellungenformular]\nSektionVorhanden=1\nstartminuten=" +
           std::to_string(start_delay) + "\ntage=7\n[Backup]\nDatum=" +
           QDate::currentDate().addDays(-days_ago).toString(Qt::ISODate).toStdString() + "\n" +
           more;
  }
};

TEST_F(SettingsDialogAutomaticModeTest, TheStartDelayAndTheLastBackupDecideAtStart) {
  struct Case {
    int start_delay;
    int days_ago;
    const char* title;  // how the caption starts
    int interval_ms;    // 0: the timer is not armed
  };
  // With an interval of 7 days, a backup 8 days old is due and one 2 days old is not; the latter
  // plans to close instead. The delay becomes milliseconds: 15 * 60000 = 900000. A delay of 0
  // plans nothing, even when a backup is due.
  const Case cases[] = {{15, 8, "Backup starts at ", 900000},
                        {15, 2, "Korvisto closes at ", 900000},
                        // Read from the file, a delay below 10 minutes is not refused.
                        {5, 8, "Backup starts at ", 300000},
                        {0, 8, "Korvisto", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start_delay << " minutes, " << c.days_ago << " days");
    gui::KorvistoMainForm& window = Build(Config(c.start_delay, c.days_ago));
    const QString title = window.caption();
    EXPECT_TRUE(title.startsWith(c.title)) << title.toStdString();
    EXPECT_EQ(window.startView(),
              c.interval_ms != 0 ? gui::StartView::kHidden : gui::StartView::kNormal);
    EXPECT_EQ(window.timer().isActive(), c.interval_ms != 0);
    if (c.interval_ms != 0) {
      EXPECT_EQ(window.timer().interval(), c.interval_ms);
    } else {
      EXPECT_EQ(title, "Korvisto");
    }
    if (c.days_ago < 7) {
      // For a backup 2 days old the next one falls 7 - 2 = 5 days from today.
      const QString next = QDate::currentDate().addDays(7 - c.days_ago).toString("dd.MM.yyyy");
      EXPECT_TRUE(title.contains(" — Next Backup at " + next)) << title.toStdString();
    }
    EXPECT_EQ(window.settingsDialog().Startminuten->ValueInt(), c.start_delay);
    EXPECT_TRUE(prompter_.errors.isEmpty()) << prompter_.errors.join("|").toStdString();
  }
}

TEST_F(SettingsDialogAutomaticModeTest, ATickWhileACommandRunsIsDropped) {
  // The tick of the close plan would stop the command and close the window.
  testing::MakeDirs(Backup());
  // Two days since the last backup selects the close plan. The ticks below are made by hand, so
  // the 15 minutes never have to pass.
  Open(Config(15, 2, "[Verzeichnisse]\nZielverzeichnis=" + Backup() + "\n"));
  ASSERT_TRUE(window_->windowTitle().startsWith("Korvisto closes at "));
  bool running = false;
  // The script runs while Restore1's command is still open, which is the moment the tick has to be
  // ignored.
  prompter_.dialog_scripts.push_back([&](QDialog&) {
    running = window_->commandRunning();
    // QTimer's timeout is a private signal that a test cannot emit, so it is invoked by name.
    QMetaObject::invokeMethod(&window_->timer(), "timeout");
    return int(QDialog::Rejected);
  });
  Action("Restore1")->trigger();
  // Lets anything the tick may have queued run before the checks, so a late close would be
  // noticed.
  QCoreApplication::processEvents();
  EXPECT_TRUE(running);
  EXPECT_EQ(prompter_.dialogs, QStringList{"RestoreForm"});
  EXPECT_FALSE(window_->engine().AbortRun);
  EXPECT_TRUE(window_->isVisible());

  // Outside a command the same tick ends the program.
  prompter_.yes_no = {false};
  QMetaObject::invokeMethod(&window_->timer(), "timeout");
  EXPECT_TRUE(window_->engine().AbortRun);
  // The abort flag is set by the time the tick returns, but the window may close later, hence the
  // wait.
  EXPECT_TRUE(WaitFor([&] { return !window_->isVisible(); }));
}

TEST_F(SettingsDialogTest, OkMakesANewVersionsFolderAndNoBackupAsksAboutIt) {
  const std::string versions = home_.home() + "/Versions";
  struct Case {
    const char* name;
    QString typed;
    bool ok;  // else the close box
    bool made;
  };
  // Only OK with a full path or one below "~" makes the folder. The close box, a blank field and a
  // relative name make none there, and none of the cases reports an error.
  const Case cases[] = {
      {"OK, below the home folder", "~/Versions", true, true},
      {"OK, as typed", QString::fromStdString(versions), true, true},
      {"close box", "~/Versions", false, false},
      {"OK, blank", "", true, false},
      {"OK, relative", "Versions", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases create the folder, so without this the later ones would find it and
    // fail.
    std::filesystem::remove_all(versions);
    Einstellungenformular dialog(prompter_, paths_.ConfigFileName, Locale{});
    dialog.show();
    dialog.Versionen->setText(c.typed);
    if (c.ok) {
      dialog.findChild<QPushButton*>("Okbut")->click();
    } else {
      dialog.close();
    }
    EXPECT_EQ(std::filesystem::is_directory(versions), c.made);
    EXPECT_TRUE(prompter_.errors.isEmpty()) << prompter_.errors.join("|").toStdString();
  }

  // A versions folder that is gone since is made again by the backup that keeps a file in it.
  std::string config = TreeConfig();
  // Placed before this header, the line belongs to the section that stands ahead of
  // [Verzeichnisse].
  config.insert(config.find("[Verzeichnisse]"), "versionen=~/Versions\n");
  OpenBackedUpTree();
  std::filesystem::remove_all(versions);
  // The changed source gives the next backup an older copy to keep, and keeping it is what needs
  // the versions folder.
  testing::WriteFile(Source(0), "changed");
  Build(config);
  // Only questions asked by the backup itself may count in the check below.
  prompter_.questions.clear();
  Action("Ausfuehrenbut1")->trigger();
  ASSERT_TRUE(WaitFor([&] { return window_->windowTitle().startsWith("Backup finished"); }))
      << window_->windowTitle().toStdString();
  EXPECT_TRUE(prompter_.questions.isEmpty()) << prompter_.questions.join("|").toStdString();
  EXPECT_TRUE(std::filesystem::is_directory(versions));
}

}  // namespace
}  // namespace korvisto
