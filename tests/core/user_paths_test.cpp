/*
 * Checks where the per-user configuration and documents folders are placed and which call creates
 * them. Each test sets up a FakeHome first, so the expected paths lie below a test home, and
 * ScopedEnv then changes one variable on top of it.
 */
#include "core/config/user_paths.h"

#include <gtest/gtest.h>

#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::FakeHome;
using testing::ScopedEnv;
using testing::WriteFile;

TEST(UserPaths, FirstStartCreatesTheFolderAndNoFile) {
  FakeHome home;
  const UserPaths paths = InitUserPaths();
  EXPECT_EQ(paths.AppDataFolder, home.home() + "/.config/Tandrel/korvisto/");
  EXPECT_EQ(paths.ConfigFileName, home.home() + "/.config/Tandrel/korvisto/korvisto.ini");
  EXPECT_TRUE(DirectoryExists(paths.AppDataFolder));
  EXPECT_FALSE(FileExists(paths.ConfigFileName));
}

TEST(UserPaths, ProgramNameAndConfigHomeShapeThePaths) {
  FakeHome home;
  // Declared after home, whose path it uses, and therefore undone before it.
  ScopedEnv config("XDG_CONFIG_HOME", home.home() + "/cfg");
  const UserPaths paths = InitUserPaths("other", FolderCreation::kLeaveMissing);
  EXPECT_EQ(paths.AppDataFolder, home.home() + "/cfg/Tandrel/other/");
  EXPECT_EQ(paths.ConfigFileName, home.home() + "/cfg/Tandrel/other/other.ini");
  EXPECT_FALSE(DirectoryExists(paths.AppDataFolder));
}

TEST(UserPaths, RelativeConfigHomeIsIgnored) {
  FakeHome home;
  // A relative path would depend on the working directory, so the default below the home is used
  // instead.
  ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kAppData), home.home() + "/.config/");
}

TEST(UserPaths, DocumentsFolderFollowsUserDirsThenDocumentsThenHome) {
  FakeHome home;
  // Each step adds a source that wins over those before: the home itself, then an existing
  // Documents folder, then the XDG_DOCUMENTS_DIR entry. $HOME is expanded in the entry, and a
  // slash is added at the end.
  EXPECT_EQ(InitUserPaths().DocumentsFolder, home.home() + "/");
  testing::MakeDirs(home.home() + "/Documents");
  EXPECT_EQ(InitUserPaths().DocumentsFolder, home.home() + "/Documents/");
  WriteFile(home.home() + "/.config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(InitUserPaths().DocumentsFolder, home.home() + "/Dokumente/");
  WriteFile(home.home() + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(InitUserPaths().DocumentsFolder, "/srv/docs/");
}

}  // namespace
}  // namespace korvisto
