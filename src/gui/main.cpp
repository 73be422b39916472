// korvisto: the backup program's main window.
#include <cstdio>

#include "core/message_file.h"
#include "core/user_paths.h"
#include "gui/application.h"
#include "gui/main_window.h"
#include "gui/prompter.h"

int main(int argc, char** argv) {
  using namespace korvisto;
  const UserPaths paths = InitUserPaths();
  gui::QtPrompter prompter;
  gui::KorvistoApplication app(argc, argv, prompter);
  gui::KorvistoMainForm window(paths, prompter, Locale::FromEnvironment());
  // The automatic mode keeps the window hidden; the tray brings it back.
  if (!window.hiddenAtStart()) window.show();
  const int status = app.exec();
  try {
    WriteMessageFile(window.engine(), paths.AppDataFolder);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvisto: cannot write the message file: %s\n", error.what());
  }
  return status;
}
