// korvisto: the backup program's main window.
#include <QDBusConnection>
#include <iostream>

#include "core/user_paths.h"
#include "gui/application.h"
#include "gui/command_line.h"
#include "gui/dbus_notifier.h"
#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/prompter.h"

int main(int argc, char** argv) {
  using namespace korvisto;
  if (const std::optional<int> status = gui::AnswerInfoOptions(argc, argv, std::cout)) {
    return *status;
  }
  const UserPaths paths = InitUserPaths();
  gui::QtPrompter prompter;
  gui::KorvistoApplication app(argc, argv, prompter);
  gui::DBusNotifier notifier(QDBusConnection::sessionBus());
  gui::KorvistoMainForm window(paths, prompter, Locale::FromEnvironment(), notifier);
  prompter.SetHelp([&window](int context) { window.ShowHelp(context); });
  return gui::RunProgram(window, paths.AppDataFolder);
}
