/*
 * Moves the job rows and the target folder between a JobList and one section of an ini file. Row 0
 * of the list holds titles, so job row n is stored under the keys that RowKey builds for n, and
 * the stored count is RowCount() - 1. Loading fills a separate list and hands it over at the end,
 * while saving and creating share WriteJobList, which touches only the document in memory until
 * UpdateFile is called.
 */
#include "core/config/job_list_file.h"

#include "core/config/config_schema.h"
#include "core/config/form_state.h"
#include "core/config/ini_document.h"
#include "core/platform/file_system.h"

namespace korvisto {

namespace {

using schema::verzeichnisse::kAnzahl;
using schema::verzeichnisse::kAusschluss;
using schema::verzeichnisse::kAusschlussNo;
using schema::verzeichnisse::kFilter;
using schema::verzeichnisse::kSection;
using schema::verzeichnisse::kVerzeichnis;
using schema::verzeichnisse::kZielverzeichnis;
using schema::verzeichnisse::RowKey;

// Tidies `jobs` and writes them in place of the section of `ini`.
void WriteJobList(JobList& jobs, IniDocument& ini) {
  TidyJobList(jobs);
  // Rows are stored under numbered keys, so without the erase a list that shrank from 5 rows to 3
  // would leave the keys of rows 4 and 5 behind.
  ini.EraseSection(kSection);
  ini.WriteInteger(kSection, kAnzahl, jobs.RowCount() - 1);
  for (int row = 1; row < jobs.RowCount(); ++row) {
    ini.WriteString(kSection, RowKey(kVerzeichnis, row), jobs.Cell(kFolderColumn, row));
    ini.WriteString(kSection, RowKey(kFilter, row), jobs.Cell(kFilterColumn, row));
    ini.WriteString(kSection, RowKey(kAusschluss, row), jobs.Cell(kExcludeColumn, row));
  }
  ini.WriteString(kSection, kZielverzeichnis, jobs.Zielverzeichnis);
}

}  // namespace

void LoadJobList(JobList& jobs, const std::string& file, SettingsFormSteps* settings) {
  const IniDocument ini = IniDocument::Load(file);
  const int32_t count = ini.ReadInteger(kSection, kAnzahl, 0);
  // Checked before any row is allocated; the limit also keeps count + 1 below from overflowing.
  if (count > kMaxJobRows) {
    throw ConfigError("The configuration file " + file + " lists " + std::to_string(count) +
                      " folders; at most " + std::to_string(kMaxJobRows) + " are possible.");
  }
  // Filled apart from `jobs`, so an exception during the reads leaves the caller's list untouched.
  JobList loaded;
  loaded.SetRowCount(count + 1);
  for (int row = 1; row < loaded.RowCount(); ++row) {
    loaded.SetCell(kFolderColumn, row, ini.ReadString(kSection, RowKey(kVerzeichnis, row), ""));
    loaded.SetCell(kFilterColumn, row, ini.ReadString(kSection, RowKey(kFilter, row), ""));
    loaded.SetCell(kExcludeColumn, row,
                   ini.ReadString(kSection, RowKey(kAusschluss, row), kAusschlussNo));
  }
  // The title row belongs to the window, not to the file.
  for (int column = 0; column < JobList::kColumns; ++column) {
    loaded.SetCell(column, 0, jobs.Cell(column, 0));
  }
  loaded.Zielverzeichnis = ini.ReadString(kSection, kZielverzeichnis, "");
  jobs = std::move(loaded);
  // Runs after the handover: if this step throws, `jobs` already holds the new rows.
  if (settings != nullptr) settings->LoadFromDefaultFile();
}

void SaveJobList(JobList& jobs, const std::string& file, SettingsFormSteps* settings) {
  IniDocument ini = IniDocument::Load(file);
  WriteJobList(jobs, ini);
  ini.UpdateFile();
  if (settings != nullptr) settings->SaveToDefaultFile();
}

void CreateJobListFile(JobList& jobs, const std::string& file) {
  // With links not followed, a dangling link counts as an existing entry too.
  if (StatEntry(file, Links::kNoFollow))
    throw ConfigError("The configuration file " + file + " exists already.");
  IniDocument ini = IniDocument::Load(file);
  WriteJobList(jobs, ini);
  // Set in the same document before UpdateFile, so the rows and the marker go out in one update.
  SetWriteMarker(ini);
  ini.UpdateFile();
}

}  // namespace korvisto
