#include "core/engine.h"

#include <cstdio>

#include "core/path_map.h"
#include "core/path_utils.h"
#include "core/platform/clock.h"

namespace korvisto {

Engine::Engine(Host& host, const Settings& settings, Locale locale)
    : host_(host), settings_(settings), locale_(std::move(locale)) {}

void Engine::ResetFileList() {
  FileCount = 0;
  FileIndex = 0;
  ResultCount = 0;
  FileList.clear();
  HashCheck = settings_.Hash;
}

void Engine::ScanTree(const std::string& folder, const std::string& mask,
                      const EntryCallback& entry) {
  korvisto::ScanTree(folder, mask, FilePause, host_, entry);
}

void Engine::AppendEntry(Dateirec entry) {
  if (FileCount == static_cast<int32_t>(FileList.size())) FileList.resize(FileList.size() + 1000);
  FileList[static_cast<size_t>(FileCount)] = std::move(entry);
  ++FileCount;
}

bool Engine::AddBackupEntry(const std::string& path, const SearchRec& rec) {
  const bool go_on = !AbortRun;
  for (const std::string& excluded : ExcludedFolders) {
    if (StartsWith(path, excluded)) return go_on;
  }
  std::string file_name = path + rec.Name;
  std::string dest_name = MapToBackupPath(file_name, TargetBase, IgnorePrefix);
  AppendEntry({std::move(file_name), std::move(dest_name), rec.TimeStamp, rec.Size});
  return go_on;
}

void Engine::CollectBackupFiles(const std::string& folder, const std::string& target,
                                const std::string& masks) {
  FilePause = settings_.Sekunden;
  AddTimestamped(": Search files with Mask: " + masks + " to Backup in " + folder);
  TargetBase = target;
  if (folder.empty()) return;
  const std::string start = IncludeTrailingPathDelimiter(folder);
  TargetBase = IncludeTrailingPathDelimiter(TargetBase);
  for (const std::string& mask : SplitAtSemicolons(masks)) {
    ScanTree(start, mask, [this](const std::string& path, const SearchRec& rec) {
      return AddBackupEntry(path, rec);
    });
    const std::string count = std::to_string(FileCount) + " files found.";
    host_.SetCaption(count);
    RunMessages.Add(count);
    host_.ProcessMessages();
  }
}

void Engine::AddTimestamped(std::string_view text) {
  RunMessages.Add(DateTimeToStr(Now(), locale_) + std::string(text));
}

}  // namespace korvisto
