/*
 * Checks where desktop entries are put under the XDG folder rules and what they contain.
 * SpecialFolderPath turns environment variables and user-dirs.dirs into folders, CreateShortcut
 * writes an entry into a chosen location, and InstallAutostart writes the one that starts the
 * program at login. The tests that write files do so below a fake home or a temporary folder. An
 * empty string as result means that no entry was written.
 */
#include "core/config/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "core/platform/user_folders.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::FakeHome;
using testing::MakeDirs;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::WriteFile;

// The config and data variables move the startup and start menu folders independently, while the
// desktop comes from user-dirs.dirs and falls back to Desktop/ when that file is absent or lacks
// the key. Returned paths end in a slash.
TEST(AutostartFolders, FollowTheXdgVariablesAndUserDirs) {
  struct Case {
    const char* name;
    std::optional<std::string> config_home, data_home;  // below the home folder
    const char* user_dirs;                              // in the config home, when given
    const char* desktop;
    const char* start_menu;
    const char* startup;
  } cases[] = {
      {"defaults", std::nullopt, std::nullopt, nullptr, "Desktop/", ".local/share/applications/",
       ".config/autostart/"},
      {"variables and user-dirs", "cfg", "data", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
       "Schreibtisch/", "data/applications/", "cfg/autostart/"},
      {"user-dirs without a desktop", std::nullopt, std::nullopt,
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Desktop/", ".local/share/applications/",
       ".config/autostart/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHome home;
    const std::string prefix = home.home() + "/";
    // Keeps "not set" apart from a value: nullopt passes through so that the variable is absent,
    // and a given name becomes an absolute path, because relative ones are ignored.
    auto below_home = [&](const std::optional<std::string>& folder) {
      return folder ? std::optional(prefix + *folder) : std::nullopt;
    };
    ScopedEnv config("XDG_CONFIG_HOME", below_home(c.config_home));
    ScopedEnv data("XDG_DATA_HOME", below_home(c.data_home));
    if (c.user_dirs != nullptr) {
      // The file has to lie in the config home in force for the case, cfg/ or the default
      // .config/, or the lookup would miss it.
      WriteFile(prefix + c.config_home.value_or(".config") + "/user-dirs.dirs", c.user_dirs);
    }
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), prefix + c.desktop);
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::kStartMenu), prefix + c.start_menu);
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::kStartup), prefix + c.startup);
  }
}

// The XDG base directory rules accept absolute paths only, so "cfg" and "data" count as unset and
// the defaults below the home folder apply.
TEST(AutostartFolders, RelativeVariablesAreIgnored) {
  FakeHome home;
  ScopedEnv config("XDG_CONFIG_HOME", "cfg");
  ScopedEnv data("XDG_DATA_HOME", "data");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kStartMenu),
            home.home() + "/.local/share/applications/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kStartup), home.home() + "/.config/autostart/");
}

// With no working folder given, Path is the folder of the target, here /opt/Tools.
const char kEntry[] =
    "[Desktop Entry]\nType=Application\nName=korvisto\nExec=/opt/Tools/korvisto\n"
    "Path=/opt/Tools\n";
// The autostart entry also names the program's icon.
const char kAutostartEntry[] =
    "[Desktop Entry]\nType=Application\nName=korvisto\nExec=/opt/Tools/korvisto\n"
    "Path=/opt/Tools\nIcon=korvisto\n";

// Installing twice checks that the second call overwrites whatever stands there, with and without
// XDG_CONFIG_HOME.
TEST(Autostart, InstallWritesTheStartupEntryAndReplacesIt) {
  for (const bool config_home : {false, true}) {
    SCOPED_TRACE(config_home ? "XDG_CONFIG_HOME set" : "XDG_CONFIG_HOME unset");
    FakeHome home;
    ScopedEnv config("XDG_CONFIG_HOME",
                     config_home ? std::optional(home.home() + "/cfg") : std::nullopt);
    const std::string folder = home.home() + (config_home ? "/cfg" : "/.config") + "/autostart";
    const std::string entry = folder + "/korvisto.desktop";

    EXPECT_EQ(InstallAutostart("/opt/Tools/korvisto"), entry);
    EXPECT_EQ(ReadFile(entry), kAutostartEntry);
    // Hidden=true makes a desktop session treat the entry as absent, so leaving this content in
    // place would keep the program from starting.
    WriteFile(entry, "[Desktop Entry]\nHidden=true\n");
    EXPECT_EQ(InstallAutostart("/opt/Tools/korvisto"), entry);
    EXPECT_EQ(ReadFile(entry), kAutostartEntry);
    // Exactly one directory entry means that the replacement left neither a second entry nor a
    // temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// Every path below the home folder, relative to it.
std::set<std::string> Tree(const std::string& home) {
  // A set makes two snapshots comparable, whatever order the directory iterator returns.
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    paths.insert(std::filesystem::relative(entry.path(), home).string());
  }
  return paths;
}

// A location's own folder may be created, as .local/share/applications is, but a named subfolder
// has to exist already, and so do the desktop and a kFolder path. kQuickLaunch and kSendTo yield
// nothing even when "links" exists.
TEST(Autostart, EntryGoesIntoTheLocationsFolderAndNeverCreatesASubfolder) {
  struct Case {
    const char* name;
    ShortcutLocation location;
    const char* subfolder;             // kFolder: the folder itself; all below the home folder
    std::vector<const char*> folders;  // present before
    const char* entry;                 // below the home folder; nullptr: nothing is written
  } cases[] = {
      {"folder", ShortcutLocation::kFolder, "links", {"links"}, "links/korvisto.desktop"},
      {"missing folder", ShortcutLocation::kFolder, "links", {}, nullptr},
      {"start menu, created",
       ShortcutLocation::kStartMenu,
       "",
       {},
       ".local/share/applications/korvisto.desktop"},
      {"start menu subfolder",
       ShortcutLocation::kStartMenu,
       "Korvisto",
       {".local/share/applications/Korvisto"},
       ".local/share/applications/Korvisto/korvisto.desktop"},
      {"missing start menu subfolder", ShortcutLocation::kStartMenu, "Korvisto", {}, nullptr},
      {"startup subfolder", ShortcutLocation::kStartup, "Korvisto", {}, nullptr},
      {"desktop", ShortcutLocation::kDesktop, "", {"Desktop"}, "Desktop/korvisto.desktop"},
      {"missing desktop", ShortcutLocation::kDesktop, "", {}, nullptr},
      {"quick launch", ShortcutLocation::kQuickLaunch, "", {"links"}, nullptr},
      {"send to", ShortcutLocation::kSendTo, "links", {"links"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHome home;
    const std::string prefix = home.home() + "/";
    for (const char* folder : c.folders) MakeDirs(prefix + folder);
    // For kFolder the argument is the whole path of the folder; for the other locations it is a
    // name below the location's folder, so it gets no prefix.
    const std::string subfolder =
        c.location == ShortcutLocation::kFolder ? prefix + c.subfolder : c.subfolder;
    // Taken after the case's folders are made, so a refused shortcut has to leave the tree exactly
    // like this, with no half-created folders.
    const std::set<std::string> before = Tree(home.home());

    const std::string entry =
        CreateShortcut("/opt/Tools/korvisto", c.location, subfolder, "", "", "");
    if (c.entry == nullptr) {
      EXPECT_EQ(entry, "");
      EXPECT_EQ(Tree(home.home()), before);
    } else {
      EXPECT_EQ(entry, prefix + c.entry);
      EXPECT_EQ(ReadFile(prefix + c.entry), kEntry);
    }
  }
}

TEST(Autostart, QuoteExecArgumentQuotesReservedCharactersAndDoublesPercent) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"/opt/Tools/korvisto", "/opt/Tools/korvisto"},
      {"/opt/My Tools/korvisto", "\"/opt/My Tools/korvisto\""},
      {"/opt/$HOME/korvisto", "\"/opt/\\$HOME/korvisto\""},
      {"/opt/100%/korvisto", "/opt/100%%/korvisto"},
      {"/opt/a\"b`c\\d", "\"/opt/a\\\"b\\`c\\\\d\""},
      {"/opt/it's", "\"/opt/it's\""},
      {"/opt/a;b", "\"/opt/a;b\""},
      {"/opt/50% off", "\"/opt/50%% off\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QuoteExecArgument(c.text), c.quoted);
  }
}

// The inputs of one CreateShortcut call with the file name and content it has to produce; two
// tests share the table.
struct EntryCase {
  const char* name;
  const char* target;
  const char* working_folder;
  const char* arguments;
  const char* description;
  const char* file_name;
  const char* content;
};

// Exec passes through two layers, argument quoting and then the escaping of string values. One
// backslash in the target becomes two by quoting and four in the file, while Path has only the
// second layer and shows two. The entry's file name drops the target's extension, run.sh giving
// run.desktop, but Name keeps it. A trailing slash of the working folder is dropped.
const EntryCase kEntryCases[] = {
    {"arguments, working folder, comment", "/opt/Tools/korvisto", "/srv/work/", "--pause 0",
     "Nightly backup", "korvisto.desktop",
     "[Desktop Entry]\nType=Application\nName=korvisto\nExec=/opt/Tools/korvisto --pause 0\n"
     "Path=/srv/work\nComment=Nightly backup\n"},
    {"blank", "/opt/My Tools/korvisto", "", "", "", "korvisto.desktop",
     "[Desktop Entry]\nType=Application\nName=korvisto\nExec=\"/opt/My Tools/korvisto\"\n"
     "Path=/opt/My Tools\n"},
    {"dollar", "/opt/$dir/korvisto", "", "", "", "korvisto.desktop",
     "[Desktop Entry]\nType=Application\nName=korvisto\nExec=\"/opt/\\\\$dir/korvisto\"\n"
     "Path=/opt/$dir\n"},
    {"percent", "/opt/100%/korvisto", "", "", "", "korvisto.desktop",
     "[Desktop Entry]\nType=Application\nName=korvisto\nExec=/opt/100%%/korvisto\n"
     "Path=/opt/100%\n"},
    {"backslash", "/opt/a\\b/run.sh", "", "", "", "run.desktop",
     "[Desktop Entry]\nType=Application\nName=run.sh\nExec=\"/opt/a\\\\\\\\b/run.sh\"\n"
     "Path=/opt/a\\\\b\n"},
    {"line break in the comment", "/korvisto", "", "", "two\nlines", "korvisto.desktop",
     "[Desktop Entry]\nType=Application\nName=korvisto\nExec=/korvisto\nPath=/\n"
     "Comment=two\\nlines\n"},
};

class AutostartEntryTest : public ::testing::Test {
 protected:
  std::string Create(const EntryCase& c) {
    return CreateShortcut(c.target, ShortcutLocation::kFolder, folder_.path(), c.working_folder,
                          c.arguments, c.description);
  }

  // Shared by the cases of one test, so a later korvisto.desktop replaces the earlier one; each
  // entry has to be checked before the next is created.
  testing::TempDir folder_;
};

TEST_F(AutostartEntryTest, ValuesAreQuotedAndEscaped) {
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(c.name);
    const std::string entry = Create(c);
    EXPECT_EQ(entry, folder_ / c.file_name);
    EXPECT_EQ(ReadFile(entry), c.content);
  }
}

TEST_F(AutostartEntryTest, EntriesPassDesktopFileValidate) {
  // The validator is an external tool, so the test is skipped rather than failed on machines
  // without it.
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed";
  }
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(c.name);
    const std::string entry = Create(c);
    // The path is put in single quotes for the shell, and the validator's messages go to stderr
    // next to the test's own output.
    const std::string command = "desktop-file-validate '" + entry + "' >&2";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(entry);
  }
}

}  // namespace
}  // namespace korvisto
