/*
 * Moves a job list between its rows and one section of an INI file, where Anzahl holds the number
 * of jobs and numbered keys hold their cells. The numbers start at 1, as row 0 carries the titles.
 * When `settings` is given, its own load or save comes last, after the list is done.
 */
#include "core/job_list_file.h"

#include "core/ini_document.h"

namespace korvisto {
namespace {

constexpr std::string_view kSection = "Verzeichnisse";

}  // namespace

void LoadJobList(JobList& jobs, const std::string& file, SettingsFormSteps* settings) {
  const IniDocument ini = IniDocument::Load(file);
  const int32_t count = ini.ReadInteger(kSection, "Anzahl", 0);
  // Checked before the rows are made, so that a huge count allocates nothing. A negative count
  // passes and gives an empty list, since SetRowCount keeps at least the title row.
  if (count > kMaxJobRows) {
    throw ConfigError("The configuration file " + file + " lists " + std::to_string(count) +
                      " folders; at most " + std::to_string(kMaxJobRows) + " are possible.");
  }
  // Filled apart from `jobs`, which stays as it was if a step before the assignment throws.
  JobList loaded;
  loaded.SetRowCount(count + 1);
  for (int row = 1; row < loaded.RowCount(); ++row) {
    const std::string n = std::to_string(row);
    loaded.SetCell(kFolderColumn, row, ini.ReadString(kSection, "Verzeichnis" + n, ""));
    loaded.SetCell(kFilterColumn, row, ini.ReadString(kSection, "Filter" + n, ""));
    loaded.SetCell(kExcludeColumn, row, ini.ReadString(kSection, "Ausschluss" + n, "No"));
  }
  // The title row belongs to the window, not to the file.
  for (int column = 0; column < JobList::kColumns; ++column) {
    loaded.SetCell(column, 0, jobs.Cell(column, 0));
  }
  loaded.Zielverzeichnis = ini.ReadString(kSection, "Zielverzeichnis", "");
  jobs = std::move(loaded);
  if (settings != nullptr) settings->LoadFromDefaultFile();
}

void SaveJobList(JobList& jobs, const std::string& file, SettingsFormSteps* settings) {
  TidyJobList(jobs);
  IniDocument ini = IniDocument::Load(file);
  // Without this, saving 2 jobs over 5 would leave the keys Verzeichnis3 to Verzeichnis5 in the
  // file.
  ini.EraseSection(kSection);
  ini.WriteInteger(kSection, "Anzahl", jobs.RowCount() - 1);
  for (int row = 1; row < jobs.RowCount(); ++row) {
    const std::string n = std::to_string(row);
    ini.WriteString(kSection, "Verzeichnis" + n, jobs.Cell(kFolderColumn, row));
    ini.WriteString(kSection, "Filter" + n, jobs.Cell(kFilterColumn, row));
    ini.WriteString(kSection, "Ausschluss" + n, jobs.Cell(kExcludeColumn, row));
  }
  ini.WriteString(kSection, "Zielverzeichnis", jobs.Zielverzeichnis);
  ini.UpdateFile();
  if (settings != nullptr) settings->SaveToDefaultFile();
}

}  // namespace korvisto
