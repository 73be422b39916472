/*
 * Writes desktop entries that start a program, and quotes text for their Exec line. CreateShortcut
 * and InstallAutostart both go through WriteShortcut, which finds the folder, builds the text with
 * EntryContent and writes the file in one step. The result is the path of the entry, or an empty
 * string when a step fails.
 */
#include "core/config/autostart.h"

#include <string_view>

#include "core/base/path_utils.h"
#include "core/config/file_error.h"
#include "core/platform/file_io.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"

namespace korvisto {
namespace {

// The folder of `location`; "" when it has none here.
std::string LocationFolder(ShortcutLocation location, const std::string& subfolder) {
  switch (location) {
    case ShortcutLocation::kDesktop:
      return SpecialFolderPath(SpecialFolder::kDesktop);
    case ShortcutLocation::kStartMenu:
      return SpecialFolderPath(SpecialFolder::kStartMenu);
    case ShortcutLocation::kStartup:
      return SpecialFolderPath(SpecialFolder::kStartup);
    case ShortcutLocation::kFolder:
      return subfolder;
    // No folder here stands for these two, so they get the empty result, on which WriteShortcut
    // gives up before it touches the disk.
    case ShortcutLocation::kQuickLaunch:
    case ShortcutLocation::kSendTo:
      break;
  }
  return {};
}

// `text` as the value of a string key.
std::string EscapeValue(std::string_view text) {
  // A raw line feed would end the value and let the rest of it be read as another key.
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string EntryContent(const std::string& name, const std::string& target,
                         const std::string& working_folder, const std::string& arguments,
                         const std::string& description, const std::string& icon) {
  std::string exec = QuoteExecArgument(target);
  // Arguments go in as given, since quoting them here would fuse several into one; the caller
  // quotes each that needs it.
  if (!arguments.empty()) exec += " " + arguments;
  std::string path = working_folder.empty() ? ExtractFilePath(target) : working_folder;
  // Drops the slash that ExtractFilePath leaves, but keeps "/" itself for a target in the root
  // folder.
  if (path.size() > 1 && path.back() == '/') path.pop_back();

  // Exec is a string value as well: the backslashes of its quoting are escaped once more.
  std::string content = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) +
                        "\nExec=" + EscapeValue(exec) + "\n";
  if (!path.empty()) content += "Path=" + EscapeValue(path) + "\n";
  if (!description.empty()) content += "Comment=" + EscapeValue(description) + "\n";
  if (!icon.empty()) content += "Icon=" + EscapeValue(icon) + "\n";
  return content;
}

// CreateShortcut, with an Icon key naming `icon` when it is not empty.
std::string WriteShortcut(const std::string& target, ShortcutLocation location,
                          const std::string& subfolder, const std::string& working_folder,
                          const std::string& arguments, const std::string& description,
                          const std::string& icon) {
  const std::string name = ExtractFileName(target);
  std::string folder = LocationFolder(location, subfolder);
  if (name.empty() || folder.empty()) return {};
  folder = IncludeTrailingPathDelimiter(folder);
  // For kFolder the subfolder already is the whole path. Elsewhere it is appended but not created,
  // so a missing one ends at the DirectoryExists check below.
  if (location != ShortcutLocation::kFolder && !subfolder.empty()) {
    folder += IncludeTrailingPathDelimiter(subfolder);
  } else if (location == ShortcutLocation::kStartMenu || location == ShortcutLocation::kStartup) {
    // Both are made on demand by whoever writes the first entry; a fresh account lacks them.
    if (!MakeFolders(folder).ok()) return {};
  }
  if (!DirectoryExists(folder)) return {};

  // Only the last extension goes: "tool.tar.gz" gives "tool.tar.desktop". A name whose only dot
  // leads it, such as ".tool", stays whole, as does one without a dot.
  const size_t dot = name.rfind('.');
  const std::string entry =
      folder + name.substr(0, dot == 0 ? std::string::npos : dot) + ".desktop";
  const Status written = WriteFileAtomically(
      entry, EntryContent(name, target, working_folder, arguments, description, icon));
  return written.ok() ? entry : std::string();
}

}  // namespace

std::string CreateShortcut(const std::string& target, ShortcutLocation location,
                           const std::string& subfolder, const std::string& working_folder,
                           const std::string& arguments, const std::string& description) {
  return WriteShortcut(target, location, subfolder, working_folder, arguments, description, "");
}

std::string InstallAutostart(const std::string& program) {
  // With no subfolder given, WriteShortcut creates the startup folder when it is missing.
  return WriteShortcut(program, ShortcutLocation::kStartup, "", "", "", "", "korvisto");
}

std::string QuoteExecArgument(const std::string& text) {
  const bool quoted = text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string out = quoted ? "\"" : "";
  for (const char c : text) {
    // Doubled with or without quotes, because Exec reads a single % as the start of a field code:
    // 50% becomes 50%%.
    if (c == '%') {
      // Inside the quotes these four keep a special meaning: a $b becomes "a \$b", which
      // EscapeValue then stores as "a \\$b".
      out += '%';
    } else if (quoted && std::string_view("\"`$\\").find(c) != std::string_view::npos) {
      out += '\\';
    }
    out += c;
  }
  if (quoted) out += '"';
  return out;
}

}  // namespace korvisto
