/*
 * Fills the engine's catalogue, by scans of a real temporary folder or entry by entry, and reads
 * the catalogue and the run log back as plain strings a test can compare. The scans use the same
 * source and target folders as the path helpers, so their pairs can be checked against them. The
 * stamp pattern must follow the formats set in TestLocale(): changing one without the other breaks
 * the log readers.
 */
#include "support/engine_fixture.h"

#include <regex>

#include "core/base/path_utils.h"
#include "core/runs/job_scan.h"
#include "core/runs/restore_scan.h"

namespace korvisto::testing {
namespace {

// A time stamp in TestLocale(): the date, and the time unless it is midnight.
constexpr char kStampPattern[] = R"(\d{4}-\d{2}-\d{2}( \d{2}\.\d{2}\.\d{2})?)";

}  // namespace

Locale TestLocale() {
  Locale locale;
  locale.short_date_format = "%Y-%m-%d";
  locale.long_time_format = "%H.%M.%S";
  return locale;
}

EngineFixture::EngineFixture() : engine_(host_, settings_, TestLocale()) {
  settings_.Sekunden = 0;
  jobs_.Zielverzeichnis = target();
}

std::string EngineFixture::src(std::string_view name) const {
  return dir_ / "src/" + std::string(name);
}

std::string EngineFixture::target() const { return dir_ / "backup"; }

std::string EngineFixture::bak(std::string_view name) const {
  return target() + "/" + std::string(name);
}

// The source path is appended whole, as <dir>/backup<dir>/src/f, which relies on src(name)
// starting with a slash.
std::string EngineFixture::copy_of(std::string_view name) const { return target() + src(name); }

void AppendEntry(Engine& engine, const TestEntry& entry) {
  const std::string_view file_name = entry.FileName;
  const std::string name = ExtractFileName(file_name);
  const std::string_view dest_name = entry.Destname;
  // Each folder plus the one shared name must give its path back. /s/f1 with /b/s/f1 keeps 2
  // characters: folders /s/ and /b/s/, name f1. With /b/x it keeps 0.
  const size_t kept = name.empty() || !dest_name.ends_with(name) ? 0 : name.size();
  const Catalogue::FolderIndex folder = engine.FileList.AddFolder(
      file_name.substr(0, file_name.size() - kept), dest_name.substr(0, dest_name.size() - kept));
  engine.AppendEntry(folder, name.substr(name.size() - kept), entry.time, entry.Filelen,
                     entry.kind);
}

void EngineFixture::AddJobRow(const std::string& folder, const std::string& masks,
                              const std::string& flag) {
  const int row = jobs_.RowCount();
  jobs_.SetRowCount(row + 1);
  jobs_.SetCell(kFolderColumn, row, folder);
  jobs_.SetCell(kFilterColumn, row, masks);
  jobs_.SetCell(kExcludeColumn, row, flag);
}

void EngineFixture::ScanSources(const std::string& masks) {
  engine_.ResetFileList();
  CollectBackupFiles(engine_, dir_ / "src", target(), masks);
}

void EngineFixture::ScanBackup() {
  engine_.ResetFileList();
  CollectRestoreFiles(engine_, target(), dir_ / "src", CopyLeftovers::kInclude);
}

// `count` must not exceed the number of lines; when equal, the result is empty.
std::vector<std::string> EngineFixture::LinesAfter(int count) const {
  const auto& lines = engine_.RunMessages.Lines().value();
  return {lines.begin() + count, lines.end()};
}

std::vector<std::string> EngineFixture::LogWithoutTimeStamps() const {
  // The lookahead leaves the ": " in place, so "2024-05-17 13.45.09: x" becomes "TS: x". A line
  // without a leading stamp stays unchanged.
  static const std::regex stamp(std::string("^") + kStampPattern + "(?=: )");
  std::vector<std::string> lines;
  for (const std::string& line : engine_.RunMessages.Lines().value()) {
    lines.push_back(std::regex_replace(line, stamp, "TS"));
  }
  return lines;
}

bool EngineFixture::IsStamped(const std::string& line, std::string_view text) {
  static const std::regex stamp(kStampPattern);
  // Testing the ending first keeps the subtraction from wrapping below zero. The whole rest must
  // be a stamp, so `text` has to include the ": " after it.
  return line.ends_with(text) && std::regex_match(line.substr(0, line.size() - text.size()), stamp);
}

std::vector<std::string> EngineFixture::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [file_name, dest_name] : Entries()) names.push_back(file_name);
  return names;
}

std::vector<std::pair<std::string, std::string>> EngineFixture::Entries() const {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < engine_.FileCount; ++i) {
    const Dateirec& entry = engine_.FileList[static_cast<size_t>(i)];
    entries.emplace_back(entry.FileName, entry.Destname);
  }
  return entries;
}

}  // namespace korvisto::testing
