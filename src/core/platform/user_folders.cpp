#include "core/platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/base/path_utils.h"
#include "core/platform/file_system.h"

namespace korvisto {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

namespace {

// An XDG base folder variable, used only when it holds an absolute path.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value == '/' ? value : "";
}

// `base` + "/" + `name`; "" when `base` is unknown.
std::string Below(const std::string& base, const char* name) {
  return base.empty() ? base : base + "/" + name;
}

// An XDG base folder: the variable `name`, else `fallback` below the home folder.
std::string BaseFolder(const char* name, const std::string& home, const char* fallback) {
  std::string base = AbsoluteEnv(name);
  return base.empty() ? Below(home, fallback) : base;
}

std::string ConfigHome(const std::string& home) {
  return BaseFolder("XDG_CONFIG_HOME", home, ".config");
}

// The value of `key` in user-dirs.dirs ("$HOME/..." or an absolute path, in double quotes);
// "" when the file or the key is missing.
std::string UserDir(const std::string& config, const std::string& home, const std::string& key) {
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    line = Trim(line);
    if (!StartsWith(line, key + "=\"") || line.back() != '"') continue;
    std::string value = line.substr(key.size() + 2, line.size() - key.size() - 3);
    if (StartsWith(value, "$HOME")) return home + value.substr(5);
    if (StartsWith(value, "/")) return value;
  }
  return {};
}

}  // namespace

std::string SpecialFolderPath(SpecialFolder folder) {
  const std::string home = HomeFolder();
  std::string path;
  switch (folder) {
    case SpecialFolder::kAppData:
      path = ConfigHome(home);
      break;
    case SpecialFolder::kDocuments:
      path = UserDir(ConfigHome(home), home, "XDG_DOCUMENTS_DIR");
      if (path.empty() && !home.empty()) {
        path = DirectoryExists(home + "/Documents") ? home + "/Documents" : home;
      }
      break;
    case SpecialFolder::kDesktop:
      path = UserDir(ConfigHome(home), home, "XDG_DESKTOP_DIR");
      if (path.empty()) path = Below(home, "Desktop");
      break;
    case SpecialFolder::kStartMenu:
      path = Below(BaseFolder("XDG_DATA_HOME", home, ".local/share"), "applications");
      break;
    case SpecialFolder::kStartup:
      path = Below(ConfigHome(home), "autostart");
      break;
    case SpecialFolder::kRuntime:
      path = AbsoluteEnv("XDG_RUNTIME_DIR");
      break;
  }
  return path.empty() ? path : IncludeTrailingPathDelimiter(path);
}

}  // namespace korvisto
