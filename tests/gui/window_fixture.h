// A fixture for tests through the main window: a fake home folder, the user paths below it, a
// scripted prompter, and the window opened on a default configuration.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "core/config/user_paths.h"
#include "gui/main_window.h"
#include "recording_notifier.h"
#include "scripted_prompter.h"
#include "support/temp_dir.h"

namespace korvisto::testing {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { ApplicationPrompter().target = &prompter_; }
  ~WindowTest() override {
    window_.reset();
    ApplicationPrompter().target = nullptr;
  }

  // Writes the default configuration (unless `config` is empty), then builds the window on it,
  // with a tray as tray_ says. The window is not shown: the automatic mode decides that.
  gui::KorvistoMainForm& Build(const std::string& config = {}) {
    if (!config.empty()) WriteFile(paths_.ConfigFileName, config);
    window_.reset();
    window_ =
        std::make_unique<gui::KorvistoMainForm>(paths_, prompter_, Locale{}, notifier_, tray_);
    return *window_;
  }

  // As Build, and shows the window.
  gui::KorvistoMainForm& Open(const std::string& config = {}) {
    Build(config);
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
  }

  template <typename T>
  T* Child(const char* name) {
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QAction* Action(const char* name) { return Child<QAction>(name); }

  std::string Source(int file) const { return home_.home() + "/src/f" + std::to_string(file); }
  std::string Backup() const { return home_.home() + "/backup"; }
  // Where the backup keeps the source file `file`.
  std::string BackedUp(int file) const { return Backup() + Source(file); }

  // A job list of one row over <home>/src with `files` files, backed up into <home>/backup,
  // without a pause after each file.
  std::string TreeConfig(int files = 2) {
    for (int i = 0; i < files; ++i) WriteFile(Source(i), "x");
    MakeDirs(Backup());
    return "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=0\n[Verzeichnisse]\nAnzahl=1\n"
           "Verzeichnis1=" +
           home_.home() + "/src\nFilter1=*.*\nAusschluss1=No\nZielverzeichnis=" + Backup() + "\n";
  }

  // TreeConfig with a pause of `pause_ms` after each copied file.
  std::string PausingConfig(int files, int pause_ms) {
    std::string config = TreeConfig(files);
    const std::string no_pause = "Sekunden=0\n";
    config.replace(config.find(no_pause), no_pause.size(),
                   "Sekunden=" + std::to_string(pause_ms) + "\n");
    return config;
  }

  // Opens the window on TreeConfig and runs the Backup command on it.
  void OpenBackedUpTree(int files = 2) {
    Open(TreeConfig(files));
    Action("Ausfuehrenbut1")->trigger();
    const QString finished = QString("Backup finished %1 files copied").arg(files);
    ASSERT_TRUE(WaitFor([&] { return window_->windowTitle() == finished; }))
        << window_->windowTitle().toStdString();
  }

  // Runs the event loop until `done` holds, for at most `ms` milliseconds.
  static bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QTest::qWait(10);
    return done();
  }

  FakeHome home_;
  UserPaths paths_ = InitUserPaths();
  ScriptedPrompter prompter_;
  RecordingNotifier notifier_;
  gui::SystemTray tray_ = gui::SystemTray::kPresent;
  std::unique_ptr<gui::KorvistoMainForm> window_;
};

}  // namespace korvisto::testing
