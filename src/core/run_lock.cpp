#include "core/run_lock.h"

#include <cstdint>
#include <cstdio>

#include "core/path_utils.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"
#include "core/user_paths.h"

namespace korvisto {
namespace {

// FNV-1a: a stable name for any path, whatever its length or bytes. Two target folders that
// met in it would only keep their runs apart.
uint64_t PathHash(const std::string& path) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string LockName(const std::string& target_folder) {
  std::string key = RealPath(target_folder).value_or(target_folder);
  while (key.size() > 1 && key.ends_with('/')) key.pop_back();
  char name[32];
  std::snprintf(name, sizeof name, "run-%016llx.lock",
                static_cast<unsigned long long>(PathHash(key)));
  return name;
}

}  // namespace

std::optional<std::string> RunLockFile(const std::string& target_folder) {
  const std::string runtime = SpecialFolderPath(SpecialFolder::kRuntime);
  const std::string candidates[] = {
      runtime.empty() ? runtime : runtime + std::string(kProgramName) + "/",
      InitUserPaths(kProgramName, FolderCreation::kLeaveMissing).AppDataFolder,
  };
  for (const std::string& folder : candidates) {
    if (!folder.empty() && ForceDirectories(folder, 0700)) return folder + LockName(target_folder);
  }
  return std::nullopt;
}

}  // namespace korvisto
