/*
 * Finds the lock file that stands for a target folder. NormalisedPath reduces the spellings of the
 * folder to one path, PathHash turns that into a number and LockName into a file name, which
 * RunLockFile puts into the first per-user folder that can be made. Creating or taking the lock is
 * left to the caller.
 */
#include "core/runs/run_lock.h"

#include <cstdint>
#include <cstdio>

#include "core/base/path_utils.h"
#include "core/config/user_paths.h"
#include "core/platform/file_system.h"
#include "core/platform/user_folders.h"

namespace korvisto {
namespace {

// FNV-1a: a stable name for any path, whatever its length or bytes. Two target folders that
// met in it would only keep their runs apart.
uint64_t PathHash(const std::string& path) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    // Through unsigned char, as a signed char above 127 would be sign-extended and change the
    // upper bits as well.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string LockName(const std::string& target_folder) {
  // Needs 26 bytes: "run-", 16 hex digits, ".lock" and the closing zero.
  char name[32];
  std::snprintf(name, sizeof name, "run-%016llx.lock",
                static_cast<unsigned long long>(PathHash(NormalisedPath(target_folder))));
  return name;
}

}  // namespace

std::string NormalisedPath(const std::string& path) {
  if (std::optional<std::string> real = RealPath(path)) return *real;
  // The missing part, name by name from the end, until a folder exists.
  std::string existing = path;
  std::string rest;
  // For "/a/b/./c/" where only "/a" exists, the empty name and "." are dropped, rest grows from
  // "c" to "b/c", and the result is the real path of "/a" followed by "/b/c".
  while (!existing.empty()) {
    const size_t slash = existing.find_last_of('/');
    const std::string name = existing.substr(slash == std::string::npos ? 0 : slash + 1);
    existing.resize(slash == std::string::npos ? 0 : slash);
    if (!name.empty() && name != ".") rest = rest.empty() ? name : name + "/" + rest;
    if (existing.empty() && slash == 0) existing = "/";
    if (std::optional<std::string> real = RealPath(existing.empty() ? "." : existing)) {
      return rest.empty() ? *real : IncludeTrailingPathDelimiter(*real) + rest;
    }
    // Cutting "/" yields "/" again, so without this the loop would not end.
    if (existing == "/") break;
  }
  return rest;
}

Result<std::string> RunLockFile(const std::string& target_folder,
                                const std::string& user_runtime_folders) {
  const std::string runtime = IncludeTrailingPathDelimiter(user_runtime_folders) + UserId();
  const std::string candidates[] = {
      DirectoryExists(runtime) ? runtime + "/" + std::string(kProgramName) + "/" : std::string(),
      InitUserPaths(kProgramName, FolderCreation::kLeaveMissing).AppDataFolder,
  };
  // Returned as it stands only when both candidates are empty.
  Failure last = Failure::System(ENOENT);
  for (const std::string& folder : candidates) {
    if (folder.empty()) continue;
    Status made = MakeFolders(folder, 0700);
    if (!made) return folder + LockName(target_folder);
    last = Failure::System(made->error, folder);
  }
  return last;
}

}  // namespace korvisto
