// Loading and saving the job list and target folder in a configuration file, section
// [Verzeichnisse] (its layout: config_schema.h).
#pragma once

#include <stdexcept>
#include <string>

#include "core/config/job_list.h"

namespace korvisto {

inline constexpr int kMaxJobRows = 100000;

// A configuration file whose content cannot be taken over.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings dialog's part in loading and saving a job list. The window program implements it
// once its settings dialog exists; elsewhere no steps are taken.
class SettingsFormSteps {
 public:
  virtual ~SettingsFormSteps() = default;
  // Loads the settings dialog's values from the default configuration file.
  virtual void LoadFromDefaultFile() = 0;
  // Stores the settings dialog's values into the default configuration file.
  virtual void SaveToDefaultFile() = 0;
};

// Replaces the job rows and the target folder of `jobs` with those of `file` (a missing file
// gives no rows and an empty target; missing keys give "" and an exclude flag "No"), then runs
// settings->LoadFromDefaultFile() when `settings` is given. Throws FileError when the file
// cannot be read and ConfigError when it lists more than kMaxJobRows rows; `jobs` is then
// unchanged.
void LoadJobList(JobList& jobs, const std::string& file, SettingsFormSteps* settings);

// Tidies `jobs` (TidyJobList), writes it into `file` in place of the file's [Verzeichnisse]
// section (the other sections stay), then runs settings->SaveToDefaultFile() when `settings` is
// given. Throws FileError when the file cannot be read or written; the settings step is then not
// taken.
void SaveJobList(JobList& jobs, const std::string& file, SettingsFormSteps* settings);

// Writes `jobs` into the new file `file` as SaveJobList writes it, with the form state store's
// write marker (SetWriteMarker, form_state.h), so that the window program takes the file as it
// stands. Throws ConfigError when an entry stands at `file` already (it is looked at just before
// writing; nothing is written then) and FileError when the file cannot be written.
void CreateJobListFile(JobList& jobs, const std::string& file);

}  // namespace korvisto
