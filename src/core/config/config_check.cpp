/*
 * Runs a series of checks over a loaded INI document and collects a message with a line number for
 * each thing found, leaving the document unchanged. The row count found first bounds the walk over
 * the job rows, and that walk sorts the usable folders into included and excluded ones. The checks
 * of the target folder and of the versions folder read these two lists, so they have to come after
 * it. At the end the findings are put in line order and handed to the caller.
 */
#include "core/config/config_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/path_utils.h"
#include "core/config/config_schema.h"
#include "core/config/form_state.h"
#include "core/config/job_list.h"
#include "core/config/job_list_file.h"
#include "core/config/settings.h"
#include "core/config/version_keeping.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

namespace v = schema::verzeichnisse;

// Given as the default to ReadDate and ReadFloat, so that isnan tells an unreadable value from any
// real number, 0 included.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// Only A to Z change; other bytes, such as those of UTF-8 umlauts, stay as they are, and the C
// locale has no influence.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), AsciiLower);
  return lower;
}

bool SameName(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

// The sections the program reads, each with the keys it may hold.
struct KnownSection {
  std::string_view name;
  std::span<const std::string_view> keys;
};

// CheckSections reports a section that is not in this table and skips its keys, so a section added
// to the schema needs an entry here too. The numbered keys of the job rows are not in kKeys;
// RowOfKey recognises them.
constexpr KnownSection kKnownSections[] = {
    {v::kSection, v::kKeys},
    {schema::backup::kSection, schema::backup::kKeys},
    {schema::target::kSection, schema::target::kKeys},
    {schema::einstellungen::kSection, schema::einstellungen::kKeys},
    {schema::selective_restore::kSection, schema::selective_restore::kKeys},
    {schema::form_store::kCheckSection, schema::form_store::kCheckKeys},
    {schema::info::kSection, schema::info::kKeys},
};

// The row number of a job row's key ("Filter12" gives 12): one of the row keys followed by a
// decimal number from 1, without leading zeros, as the program writes and looks them up.
std::optional<int> RowOfKey(std::string_view key) {
  for (const std::string_view name : v::kRowKeys) {
    // The key must be longer than the name, so digits below is not empty and digits[0] can be
    // read.
    if (key.size() <= name.size() || !SameName(key.substr(0, name.size()), name)) continue;
    const std::string_view digits = key.substr(name.size());
    int row = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    // The whole rest must be used up: for "Filter12a" the end stands before the "a" and the key is
    // refused, as is "Filter012" for its leading zero. A number too large for an int sets error.
    if (error == std::errc() && end == digits.data() + digits.size() && digits[0] != '0') {
      return row;
    }
  }
  return std::nullopt;
}

// An exclude value that is not "Yes", and so includes the folder, yet looks meant to exclude it.
bool LooksLikeYes(const std::string& value) {
  const std::string lower = Lower(value);
  // The exact "Yes" is ruled out first, since its lower-case form would match too. "YES" or "yes"
  // passes both parts and is reported.
  return value != v::kAusschlussYes &&
         (lower == "yes" || lower == "true" || lower == "1" || lower == "on" || lower == "ja");
}

// Made for a single Run, which moves the findings out. The document, the home folder and the
// locale are held by reference and must outlive the object.
class Checker {
 public:
  Checker(const IniDocument& ini, const std::string& home, const Locale& locale)
      : ini_(ini), home_(home), locale_(locale) {}

  std::vector<ConfigFinding> Run() {
    CheckSections();
    CheckJobRows(CheckCount());
    CheckTarget();
    CheckBackupDate();
    CheckSettings();
    CheckWriteMarker();
    std::ranges::stable_sort(findings_, {}, &ConfigFinding::line);
    return std::move(findings_);
  }

 private:
  // A job row whose folder could be resolved; path is the result of JobFolderPath, not the text in
  // the file.
  struct JobFolder {
    int row;
    std::string path;
  };

  void Add(int line, std::string message) { findings_.push_back({line, std::move(message)}); }

  // A missing key has no line of its own, so the finding points to the section's line instead.
  int LineOf(std::string_view section, std::string_view key) const {
    const int line = ini_.LineNumber(section, key);
    return line != 0 ? line : ini_.LineNumber(section);
  }

  void CheckSections() {
    for (const IniDocument::Section& section : ini_.sections()) {
      const auto known = std::ranges::find_if(
          kKnownSections, [&](const KnownSection& s) { return SameName(s.name, section.name); });
      if (known == std::end(kKnownSections)) {
        Add(section.number, "section [" + section.name + "] is unknown; nothing reads it");
        continue;
      }
      // Keyed by the lower-case name, because "filter1" and "Filter1" are the same key.
      std::unordered_map<std::string, int> first_line;
      for (const IniDocument::Line& line : section.lines) {
        if (!line.has_key) {
          Add(line.number, "'" + line.value + "' is no key=value line; nothing reads it");
          continue;
        }
        // try_emplace leaves an existing entry alone, so a third occurrence still names the line
        // of the first.
        const auto [first, inserted] = first_line.try_emplace(Lower(line.key), line.number);
        const bool listed = std::ranges::any_of(
            known->keys, [&](std::string_view key) { return SameName(key, line.key); });
        // Repetition is tested before the name: an unknown key that stands twice is reported once
        // as unknown and then as repeated. Row keys are accepted in [Verzeichnisse] only, so
        // "Filter3" in another section is unknown.
        if (!inserted) {
          Add(line.number, line.key + " stands a second time (first in line " +
                               std::to_string(first->second) + "); only the first counts");
        } else if (!listed && !(known->name == v::kSection && RowOfKey(line.key))) {
          Add(line.number, "key " + line.key + " is unknown in [" + std::string(known->name) +
                               "]; nothing reads it");
        }
      }
    }
  }

  // The number of job rows that a load reads.
  int CheckCount() {
    // Gives 0 in each case where no row can be read, so the caller's loop over the rows does not
    // run. A count from 0 to kMaxJobRows is returned without a finding.
    if (!ini_.SectionExists(v::kSection)) {
      Add(0, "no [Verzeichnisse] section: the file holds no folders and no target folder");
      return 0;
    }
    const int line = LineOf(v::kSection, v::kAnzahl);
    if (!ini_.ValueExists(v::kSection, v::kAnzahl)) {
      Add(line, "Anzahl is missing: no job row is read");
      return 0;
    }
    const std::string text = "Anzahl=" + ini_.ReadString(v::kSection, v::kAnzahl, "");
    // A value that is no number reads as the default, whichever it is.
    const int32_t count = ini_.ReadInteger(v::kSection, v::kAnzahl, -1);
    // The two reads differ only in their default. "abc" gives -1 and then 0, so it is no number; a
    // written "-1" gives -1 both times and falls to the next branch.
    if (count == -1 && ini_.ReadInteger(v::kSection, v::kAnzahl, 0) == 0) {
      Add(line, text + " is no number: no job row is read");
    } else if (count < 0) {
      Add(line, text + " is below 0: no job row is read");
    } else if (count > kMaxJobRows) {
      Add(line, text + " is above " + std::to_string(kMaxJobRows) + ": the file is refused");
    } else {
      return count;
    }
    return 0;
  }

  void CheckJobRows(int count) {
    if (const IniDocument::Section* section = Section(v::kSection)) {
      for (const IniDocument::Line& line : section->lines) {
        const std::optional<int> row = line.has_key ? RowOfKey(line.key) : std::nullopt;
        if (row && *row > count) {
          Add(line.number,
              line.key + " is beyond Anzahl=" + std::to_string(count) + ": the row is not read");
        }
      }
    }
    // Rows are taken in ascending order, so that CheckRepeatedRow compares each with the ones
    // before it.
    for (int row = 1; row <= count; ++row) CheckRow(row);
  }

  // Checks one row and, if its folder can be resolved, files it under included_ or excluded_. A
  // row without a folder or with a relative one returns early and stays out of both lists, so
  // later checks do not see it.
  void CheckRow(int row) {
    const std::string folder_key = v::RowKey(v::kVerzeichnis, row);
    const std::string exclude_key = v::RowKey(v::kAusschluss, row);
    const std::string folder = ini_.ReadString(v::kSection, folder_key, "");
    const std::string exclude = ini_.ReadString(v::kSection, exclude_key, v::kAusschlussNo);
    const int line = RowLine(row);
    if (Trim(folder).empty()) {
      Add(line, "row " + std::to_string(row) + " has no folder: the row is dropped");
      return;
    }
    // The comparison is exact: any other spelling leaves the row included, and the checks below
    // treat it so.
    const bool excluded = exclude == v::kAusschlussYes;
    if (LooksLikeYes(exclude)) {
      Add(LineOf(v::kSection, exclude_key),
          exclude_key + "=" + exclude + " is not \"Yes\": the folder is backed up");
    }
    const std::optional<std::string> path = JobFolderPath(folder, home_);
    if (!path) {
      Add(line, folder_key + "=" + folder + " is no absolute folder: " +
                    (excluded ? "it excludes nothing" : "the row is not backed up"));
      return;
    }
    // What follows the leading "/" (or "~") as written.
    const std::string written = folder.starts_with("~/") ? folder.substr(1) : folder;
    // For "~/a/../b" the text compared is "/a/../b"; its normal form "/b" differs, so the row is
    // reported. Since the "~" is cut off rather than replaced, the spelling of the home folder
    // itself plays no part.
    if (LexicallyNormal(written) != written) {
      Add(line, folder_key + "=" + folder + " is written with \"..\", \".\" or \"//\": it is " +
                    "taken as " + *path);
    }
    // Stands before the split so that excluded rows are compared too; the flag is one of the
    // cells, so an included and an excluded row for one folder are no repetition.
    CheckRepeatedRow(
        row, {folder, ini_.ReadString(v::kSection, v::RowKey(v::kFilter, row), ""), exclude});
    // An excluded folder may be missing without a finding, so this return comes before the test
    // for existence.
    if (excluded) {
      excluded_.push_back({row, *path});
      return;
    }
    if (!DirectoryExists(*path)) {
      Add(line, folder_key + "=" + folder + " is missing or no folder: nothing is backed up");
    }
    // A missing folder is reported but still listed, so its position relative to the target is
    // checked as well.
    included_.push_back({row, *path});
  }

  // A row that an earlier one holds already: the same folder, masks and exclude flag.
  void CheckRepeatedRow(int row, const JobList::Row& cells) {
    const int line = RowLine(row);
    // A repeated row returns before it is recorded. With rows 1, 2 and 3 alike, both 2 and 3 are
    // therefore reported as repeating row 1.
    for (const auto& [first, first_cells] : rows_) {
      if (SameJobRow(first_cells, cells, home_)) {
        Add(line, "row " + std::to_string(row) + " repeats row " + std::to_string(first) +
                      " (line " + std::to_string(RowLine(first)) +
                      "): the same folder, masks and exclude flag; remove one");
        return;
      }
    }
    rows_.emplace_back(row, cells);
  }

  // The line of a job row: its folder key's, else another of its keys', else Anzahl's.
  int RowLine(int row) const {
    for (const std::string_view key : v::kRowKeys) {
      if (const int line = ini_.LineNumber(v::kSection, v::RowKey(key, row))) return line;
    }
    return LineOf(v::kSection, v::kAnzahl);
  }

  void CheckTarget() {
    // CheckCount has already reported the missing section, and a second finding about the target
    // would add nothing.
    if (!ini_.SectionExists(v::kSection)) return;
    const std::string target = ini_.ReadString(v::kSection, v::kZielverzeichnis, "");
    const int line = LineOf(v::kSection, v::kZielverzeichnis);
    if (Trim(target).empty()) {
      Add(line, "no target folder (Zielverzeichnis): every command refuses to start");
      return;
    }
    // Unlike the folder of a job row, the target is not resolved against the home folder here, so
    // "~/backup" is reported.
    if (!target.starts_with('/')) {
      Add(line, "Zielverzeichnis=" + target + " is no absolute folder");
      return;
    }
    // An excluded folder around the target makes it acceptable inside an included one: with
    // "/home/a" included and "/home/a/bak" excluded, a target "/home/a/bak/x" gives no finding.
    const auto covers = [&](const JobFolder& excluded) {
      return InsideFolder(target, excluded.path);
    };
    for (const JobFolder& folder : included_) {
      if (InsideFolder(target, folder.path) && std::ranges::none_of(excluded_, covers)) {
        Add(line, "the target folder lies inside the folder of row " + std::to_string(folder.row) +
                      ", " + folder.path);
      } else if (InsideFolder(folder.path, target)) {
        Add(line, "the folder of row " + std::to_string(folder.row) + ", " + folder.path +
                      ", lies inside the target folder");
      }
    }
  }

  void CheckBackupDate() {
    using schema::backup::kDatum;
    using schema::backup::kSection;
    // A file without a date is normal before the first backup, so only a value that is present
    // gets tested.
    if (!ini_.ValueExists(kSection, kDatum)) return;
    if (std::isnan(ini_.ReadDate(kSection, kDatum, kNoNumber, locale_))) {
      Add(LineOf(kSection, kDatum),
          "Datum=" + ini_.ReadString(kSection, kDatum, "") + " is no date: a backup counts as due");
    }
  }

  void CheckSettings() {
    namespace e = schema::einstellungen;
    if (!ini_.SectionExists(e::kSection)) return;
    // Without the marker the section is ignored as a whole, so findings about its single values
    // would mislead.
    if (!FormSectionPresent(ini_, e::kSection)) {
      Add(ini_.LineNumber(e::kSection),
          "[Einstellungenformular] lacks SektionVorhanden=1: its settings are not taken");
      return;
    }
    for (const std::string_view key : e::kNumberKeys) {
      // The days of versions are left to CheckVersionDays, which has a stricter rule and a message
      // of its own; tested here as well, a value such as "abc" would be reported twice.
      if (key != e::kVersionstage && ini_.ValueExists(e::kSection, key) &&
          std::isnan(ini_.ReadFloat(e::kSection, key, kNoNumber, locale_))) {
        Add(LineOf(e::kSection, key), std::string(key) + "=" +
                                          ini_.ReadString(e::kSection, key, "") +
                                          " is no number: the setting keeps its value");
      }
    }
    CheckVersionDays();
    CheckVersionsFolder();
  }

  // Days of versions that the settings replace by the default (ValidVersionstage).
  void CheckVersionDays() {
    namespace e = schema::einstellungen;
    // An absent key is no finding. An unreadable value reaches ValidVersionstage as NaN, which
    // leaves the decision to the same function for text and numbers alike.
    if (!ini_.ValueExists(e::kSection, e::kVersionstage) ||
        ValidVersionstage(ini_.ReadFloat(e::kSection, e::kVersionstage, kNoNumber, locale_))) {
      return;
    }
    Add(LineOf(e::kSection, e::kVersionstage),
        std::string(e::kVersionstage) + "=" + ini_.ReadString(e::kSection, e::kVersionstage, "") +
            " is no whole number of days from 1: versions are kept " +
            std::to_string(e::kVersionstageDefault) + " days");
  }

  // A versions folder that backup and clean would refuse.
  void CheckVersionsFolder() {
    namespace e = schema::einstellungen;
    const std::string folder = ini_.ReadString(e::kSection, e::kVersionen, "");
    // A blank folder means that no versions are kept, so there is nothing to check.
    if (Trim(folder).empty()) return;
    // VersionsFolderProblem takes a job list, so one is built from the rows that CheckRow
    // accepted, with their resolved paths. Included rows come first and masks are left out, so its
    // row numbers are not those of the file.
    JobList jobs;
    const auto add_row = [&jobs](const JobFolder& row, std::string_view exclude) {
      const int index = jobs.RowCount();
      // The count before growing is the index of the new row, 0 for the first; the row is added
      // before its cells are set.
      jobs.SetRowCount(index + 1);
      jobs.SetCell(kFolderColumn, index, row.path);
      jobs.SetCell(kExcludeColumn, index, std::string(exclude));
    };
    for (const JobFolder& row : included_) add_row(row, "No");
    for (const JobFolder& row : excluded_) add_row(row, schema::verzeichnisse::kAusschlussYes);
    jobs.Zielverzeichnis = ini_.ReadString(v::kSection, v::kZielverzeichnis, "");
    if (const std::optional<std::string> problem = VersionsFolderProblem(folder, jobs, home_)) {
      Add(LineOf(e::kSection, e::kVersionen), *problem + " Backup and Clean refuse to start.");
    }
  }

  void CheckWriteMarker() {
    // A document without a path has no copy beside it to look for, and with the marker present the
    // copy is not put in its place.
    if (ini_.path().empty() || HasWriteMarker(ini_)) return;
    const std::string copy = FormStateBackupPath(ini_.path());
    if (FileExists(copy)) {
      Add(0, "no [Check] WroteSuccesful=1 while " + copy +
                 " exists: the window program puts that copy in this file's place when it "
                 "loads the settings");
    }
  }

  // Finds the first section of that name without regard to case. The pointer leads into the
  // document, which must stay unchanged while it is used; nullptr means there is no such section.
  const IniDocument::Section* Section(std::string_view name) const {
    for (const IniDocument::Section& section : ini_.sections()) {
      if (SameName(section.name, name)) return &section;
    }
    return nullptr;
  }

  const IniDocument& ini_;
  const std::string& home_;
  const Locale& locale_;
  std::vector<ConfigFinding> findings_;
  std::vector<std::pair<int, JobList::Row>> rows_;  // the rows checked so far, by number
  // Filled by CheckRow in row order, and complete only once CheckJobRows has returned.
  std::vector<JobFolder> included_;
  std::vector<JobFolder> excluded_;
};

}  // namespace

std::vector<ConfigFinding> CheckConfiguration(const IniDocument& ini, const std::string& home,
                                              const Locale& locale) {
  // The temporary Checker lasts until the end of this statement, so the references it holds to the
  // arguments stay valid throughout the run.
  return Checker(ini, home, locale).Run();
}

}  // namespace korvisto
