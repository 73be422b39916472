// Starting the program at logon: a desktop entry (freedesktop.org Desktop Entry) that starts a
// program, written into one of the user's per-user folders.
#pragma once

#include <string>

namespace korvisto {

enum class ShortcutLocation {
  kDesktop = 0,      // the XDG desktop folder
  kQuickLaunch = 1,  // no such folder here: nothing is written
  kSendTo = 2,       // no such folder here: nothing is written
  kStartMenu = 3,    // ~/.local/share/applications ($XDG_DATA_HOME/applications)
  kFolder = 4,       // the folder given as `subfolder`
  kStartup = 5,      // ~/.config/autostart ($XDG_CONFIG_HOME/autostart)
};

// Writes a desktop entry that starts `target` into the folder of `location` (below it in
// `subfolder` when one is given, except for kFolder, where `subfolder` is the folder itself;
// the subfolder is not created, a missing folder of kStartMenu or kStartup is). The entry's file
// name is the target's file name with ".desktop" in place of an extension; it has
// Type=Application, Name (the target's file name), Exec (the target quoted by the Desktop Entry
// rules, then `arguments` as given, already in Exec syntax), Path (`working_folder`, or the
// target's folder when empty) and Comment (`description`, when given). An existing entry is
// replaced atomically. Returns the entry's path, or "" when the location has no folder or the
// entry could not be written; nothing is reported.
std::string CreateShortcut(const std::string& target, ShortcutLocation location,
                           const std::string& subfolder, const std::string& working_folder,
                           const std::string& arguments, const std::string& description);

// The autostart entry of the running program: CreateShortcut(program, kStartup, "", "", "", ""),
// with Icon=korvisto, the program's installed icon.
std::string InstallAutostart(const std::string& program);

// `text` as one argument of an Exec line: quoted when it holds a blank or a reserved character,
// with ", `, $ and \ escaped by a backslash inside the quotes, and every % doubled.
std::string QuoteExecArgument(const std::string& text);

}  // namespace korvisto
