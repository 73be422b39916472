// korvisto: the backup program's main window.
#include <QDBusConnection>
#include <cstdlib>
#include <iostream>

#include "core/config/user_paths.h"
#include "core/platform/system_locale.h"
#include "gui/application.h"
#include "gui/command_line.h"
#include "gui/dbus_notifier.h"
#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/prompter.h"
#include "gui/single_instance.h"
#include "gui/translations.h"

int main(int argc, char** argv) {
  using namespace korvisto;
  if (const std::optional<int> status = gui::AnswerInfoOptions(argc, argv, std::cout)) {
    return *status;
  }
  const UserPaths paths = InitUserPaths();
  // Declared before the application and the window, which keep references to it, so it is
  // destroyed after both.
  gui::QtPrompter prompter;
  gui::KorvistoApplication app(argc, argv, prompter);
  gui::InstallTranslations(app);
  const char* runtime_folder = std::getenv("XDG_RUNTIME_DIR");
  gui::SingleInstance instance(paths.ConfigFileName,
                               runtime_folder != nullptr ? runtime_folder : "");
  // Claimed before the window is built: a start that hands over to a running instance ends here
  // with status 0.
  if (instance.Claim() == gui::SingleInstance::Role::kHandedOver) return 0;
  // Must outlive the window, whose destructor still calls SetFallback on it.
  gui::DBusNotifier notifier(QDBusConnection::sessionBus());
  gui::KorvistoMainForm window(paths, prompter, LocaleFromEnvironment(), notifier);
  QObject::connect(&instance, &gui::SingleInstance::showRequested, &window,
                   [&window] { window.PopupHauptfensterzeigenClick(); });
  // Set once the window exists, since the callback refers to it; messages shown by the window's
  // constructor come before this.
  prompter.SetHelp([&window](int context) { window.ShowHelp(context); });
  return gui::RunProgram(window, paths.AppDataFolder);
}
