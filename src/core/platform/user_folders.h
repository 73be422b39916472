// The user's own folders as the desktop defines them (XDG base and user directories).
#pragma once

#include <string>

namespace korvisto {

enum class SpecialFolder {
  kAppData,    // $XDG_CONFIG_HOME, else ~/.config
  kDocuments,  // XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents when it exists, else ~
  kDesktop,    // XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop
  kStartMenu,  // $XDG_DATA_HOME/applications, else ~/.local/share/applications
  kStartup,    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart
  kRuntime,    // $XDG_RUNTIME_DIR, else unknown: it has no stand-in
};

// The folder's path with a trailing "/", or "" when it cannot be determined (no home folder).
std::string SpecialFolderPath(SpecialFolder folder);

// $HOME when it is an absolute path, else the home folder of the user's account; "" when
// neither is known. No trailing "/".
std::string HomeFolder();

}  // namespace korvisto
