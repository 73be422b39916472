/*
 * Builds the per-user paths from the platform's special folders and the program name, and creates
 * the data folder on request.
 */
#include "core/config/user_paths.h"

#include "core/base/path_utils.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"

namespace korvisto {

UserPaths InitUserPaths(std::string_view program_name, FolderCreation creation) {
  UserPaths paths;
  const std::string name(program_name);
  paths.AppDataFolder = IncludeTrailingPathDelimiter(SpecialFolderPath(SpecialFolder::kAppData)) +
                        "Tandrel/" + name + "/";
  if (creation == FolderCreation::kCreateMissing && !DirectoryExists(paths.AppDataFolder)) {
    IgnoreFailure(MakeFolders(paths.AppDataFolder),
                  "a folder that cannot be made shows when the first file is written there");
  }
  paths.DocumentsFolder = SpecialFolderPath(SpecialFolder::kDocuments);
  // Plain joining works because AppDataFolder was built with a trailing "/"; the creation step
  // above does not alter it.
  paths.ConfigFileName = paths.AppDataFolder + name + ".ini";
  return paths;
}

}  // namespace korvisto
