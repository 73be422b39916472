// The engine of one test on a real temporary folder: the test's host, settings and job list,
// paths of a source tree and its backup below the folder, scans of them into the catalogue, and
// readers of the run log and the catalogue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/locale_formats.h"
#include "core/config/job_list.h"
#include "core/config/settings.h"
#include "core/runs/engine.h"
#include "support/manual_clock.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"

namespace korvisto::testing {

// Dates as 2024-05-17 and times as 13.45.09: formats unlike the defaults, so that text
// formatted with any other locale shows.
Locale TestLocale();

// A catalogue entry as a test gives it: as a Dateirec, with the time as the walk reports it.
struct TestEntry {
  std::string FileName;
  std::string Destname;
  timespec time{};
  int64_t Filelen = 0;
  EntryKind kind = EntryKind::kFile;
};

// Appends `entry` to the engine's catalogue as a scan would: its file name in the folder pair of
// its two paths (or, when Destname does not end in that name, the whole paths with an empty name).
void AppendEntry(Engine& engine, const TestEntry& entry);

class EngineFixture : public ::testing::Test {
 protected:
  // The engine runs in TestLocale() with the settings' pause at 0, so that walks and runs do
  // not wait, and on clock_, so that what depends on elapsed time happens the same way on
  // every machine; jobs_ has no job rows and target() as its target folder.
  EngineFixture();

  // <dir>/src/<name>: a file of the source tree.
  std::string src(std::string_view name) const;
  // <dir>/backup: the target folder.
  std::string target() const;
  // <dir>/backup/<name>: a file below the target folder as it stands.
  std::string bak(std::string_view name) const;
  // Where a backup into target() keeps src(name).
  std::string copy_of(std::string_view name) const;

  // Appends a job row to jobs_.
  void AddJobRow(const std::string& folder, const std::string& masks, const std::string& flag);

  // Empties the catalogue and fills it as a backup or a compare does: the files of <dir>/src
  // that match `masks`, each paired with its copy_of place.
  void ScanSources(const std::string& masks = "*.*");
  // Empties the catalogue and fills it as a clean does: every file below target(), bak(name)
  // paired with src(name), leftovers of cut-off copies included.
  void ScanBackup();

  // The lines of the run log after the first `count`.
  std::vector<std::string> LinesAfter(int count) const;
  // The run log with each leading time stamp (TestLocale(), before ": ") replaced by "TS", since
  // the stamps hold the moment of the test.
  std::vector<std::string> LogWithoutTimeStamps() const;
  // Whether `line` is a time stamp in TestLocale() followed by `text`.
  static bool IsStamped(const std::string& line, std::string_view text);

  // FileName of each catalogue entry, in catalogue order.
  std::vector<std::string> FileNames() const;
  // (FileName, Destname) of each catalogue entry, in catalogue order.
  std::vector<std::pair<std::string, std::string>> Entries() const;

  ManualClockOs clock_;
  ScopedOs use_clock_{clock_};
  TempDir dir_;
  RecordingHost host_;
  Settings settings_;
  Engine engine_;
  JobList jobs_;
};

}  // namespace korvisto::testing
