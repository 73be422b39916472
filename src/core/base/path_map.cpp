/*
 * Translates paths between a source tree and its backup by cutting and joining text. The backup
 * direction drops the prefix or the root and appends the rest to the target. The restore direction
 * swaps one base for another, then may prefer a second place under the prefix, a choice left to
 * the caller's folder probe. Choosing a folder for restore reuses that mapping with an empty
 * target base.
 */
#include "core/base/path_map.h"

#include <algorithm>

namespace korvisto {

std::string MapToBackupPath(std::string_view file_path, std::string_view target,
                            std::string_view prefix, PathStyle style) {
  std::string result(target);
  if (!prefix.empty() && StartsWith(file_path, prefix)) {
    result.append(file_path.substr(prefix.size()));
    return result;
  }
  const size_t first = file_path.find(PathDelimiter(style));
  result.append(first == std::string_view::npos ? file_path : file_path.substr(first + 1));
  return result;
}

std::string MapToRestorePath(std::string_view source_base, std::string_view target_base,
                             std::string_view prefix, std::string_view file_path,
                             const FolderProbe& folder_exists, PathStyle style) {
  std::string result(target_base);
  // No delimiter is added or removed at the joint, so both bases must end in one or neither. The
  // min keeps substr from throwing when `file_path` is the shorter.
  result.append(file_path.substr(std::min(source_base.size(), file_path.size())));
  if (prefix.empty()) return result;
  const size_t root_length =
      style == PathStyle::kWindows ? 3 : IncludeTrailingPathDelimiter(target_base, style).size();
  // A POSIX root is a folder of its own: the prefixed place is re-created below it too, so that
  // a restore to a scratch folder never writes into the live folder the prefix names.
  std::string candidate = style == PathStyle::kWindows ? std::string() : BelowRoot(target_base, "");
  candidate.append(prefix);
  // With bases /backup and /mnt/new and prefix /srv/, /backup/home/a.txt first gives
  // /mnt/new/home/a.txt; cutting the 9 characters of /mnt/new/ leaves home/a.txt, and the
  // candidate is /mnt/new/srv/home/a.txt.
  candidate.append(std::string_view(result).substr(std::min(root_length, result.size())));
  if (folder_exists(ExtractFilePath(candidate, style))) return candidate;
  return result;
}

namespace {

// `path` without trailing delimiters; "/" gives "".
std::string_view WithoutTrailingDelimiters(std::string_view path) {
  while (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

}  // namespace

std::string SelectedRestoreFolder(std::string_view backup, std::string_view folder,
                                  std::string_view prefix, const FolderProbe& folder_exists) {
  const std::string_view base = WithoutTrailingDelimiters(backup);
  const std::string_view rest = folder.substr(std::min(base.size(), folder.size()));
  // The delimiter test keeps a sibling such as /backup2 from counting as inside /backup.
  const bool inside = StartsWith(folder, base) && (rest.empty() || rest.front() == '/');
  if (base.empty() || !inside) return std::string(folder);
  const std::string mapped = MapToRestorePath(base, "", prefix, folder, folder_exists);
  // Choosing the backup folder itself leaves nothing after the base, which stands for the root.
  return mapped.empty() ? "/" : mapped;
}

std::string BelowRoot(std::string_view root, std::string_view path) {
  return std::string(WithoutTrailingDelimiters(root)) + std::string(path);
}

}  // namespace korvisto
