/*
 * Forms a backup path by cutting the front off the source path and appending the rest to `target`.
 */
#include "core/path_map.h"

namespace korvisto {

std::string MapToBackupPath(std::string_view file_path, std::string_view target,
                            std::string_view prefix, PathStyle style) {
  std::string result(target);
  // With prefix /home/ and target /backup/, /home/anna/a.txt becomes /backup/anna/a.txt.
  if (!prefix.empty() && StartsWith(file_path, prefix)) {
    result.append(file_path.substr(prefix.size()));
    return result;
  }
  const size_t first = file_path.find(PathDelimiter(style));
  result.append(first == std::string_view::npos ? file_path : file_path.substr(first + 1));
  return result;
}

}  // namespace korvisto
