/*
 * Carries out the commands that create, change, show and check the configuration file.
 * RunSetUpCommand picks the handler by the command's word. The handlers of add, remove, target and
 * set load the file through LoadForEdit, change it in memory and save it as the last step before
 * they report, so that a refusal, thrown as CannotRun, leaves the file as it was. The first three
 * change the job list, while set writes single keys into the INI document. The handlers of show
 * and check report what they read, as printed lines or, with --json, through the summary's
 * details.
 */
#include "cli/cli_setup_commands.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_context.h"
#include "cli/cli_journal.h"
#include "core/base/path_utils.h"
#include "core/base/text_encoding.h"
#include "core/config/automatic_mode.h"
#include "core/config/backup_date.h"
#include "core/config/config_check.h"
#include "core/config/config_schema.h"
#include "core/config/form_state.h"
#include "core/config/job_list_editor.h"
#include "core/config/job_list_file.h"
#include "core/config/known_target.h"
#include "core/config/settings.h"
#include "core/config/version_keeping.h"
#include "core/platform/clock.h"
#include "core/platform/file_system.h"
#include "core/platform/system_locale.h"
#include "core/platform/user_folders.h"

namespace korvisto::cli {
namespace {

using schema::verzeichnisse::kAusschlussYes;

// For things the user should know that do not stop the command: the caller goes on after it.
void Note(const std::string& text) { Complain(Severity::kWarning, text); }

// The configuration file that a command changes, with its job list.
struct EditedFile {
  std::string file;
  JobList jobs;
};

// The start shared by the commands that change an existing file. The per-user folder is left
// missing if it is not there, as Init is the one command here that asks for it to be made.
EditedFile LoadForEdit(const CliOptions& options) {
  EditedFile edited{ConfigFile(options, InitUserPaths(kProgramName, FolderCreation::kLeaveMissing)),
                    {}};
  RequireConfigFile(edited.file);
  LoadJobList(edited.jobs, edited.file, nullptr);
  return edited;
}

// A target folder as given: absolute, "~/" standing for the home folder.
std::string TargetFolder(const std::string& word) {
  const std::string folder = AbsoluteFolder(word);
  // A path that JobFolderPath does not accept is kept as AbsoluteFolder gave it, so the caller
  // gets a folder in either case.
  return JobFolderPath(folder, HomeFolder()).value_or(folder);
}

// Called after the file is written: a target that is not there yet earns a warning and does not
// undo the change or alter the exit status.
void NoteMissingTarget(const std::string& target) {
  if (DirectoryExists(target)) return;
  Note("the target folder " + EscapeName(target) +
       " does not exist yet; the first backup asks before it creates it");
}

int Init(const CliOptions& options) {
  // The per-user folder holds the default configuration; another file needs none.
  const UserPaths paths =
      InitUserPaths(kProgramName, options.config ? FolderCreation::kLeaveMissing
                                                 : FolderCreation::kCreateMissing);
  const std::string file = ConfigFile(options, paths);
  JobList jobs;
  // Resolved before it is stored, so that the file does not depend on the folder in which init was
  // run.
  if (options.target) jobs.Zielverzeichnis = TargetFolder(*options.target);
  // No test for an existing file comes first; the creation itself refuses, and its ConfigError is
  // turned into a message that says what init will not do.
  try {
    CreateJobListFile(jobs, file);
  } catch (const ConfigError&) {
    throw CannotRun("the configuration file " + file +
                    " exists already; init never writes over one");
  }
  PrintLine("Wrote " + EscapeName(file) + "; add a folder with 'korvisto-cli add FOLDER'.");
  if (options.target) NoteMissingTarget(jobs.Zielverzeichnis);
  return kExitOk;
}

// The folder that a job row's cell or a folder on the command line stands for, for comparing
// the two; nullopt for a cell that names no absolute folder.
std::optional<std::string> FolderKey(const std::string& folder) {
  // Both steps are needed to bring the two spellings to one form: with the home folder /home/user,
  // a cell "~/docs" and a typed /home/user/docs must give the same key.
  const std::optional<std::string> path = JobFolderPath(folder, HomeFolder());
  if (!path) return std::nullopt;
  return AbsoluteFolder(*path);
}

// The job rows whose folder is `folder`: the same text, or the same folder.
std::vector<int> RowsOf(const JobList& jobs, const std::string& word) {
  const std::optional<std::string> key = FolderKey(AbsoluteFolder(word));
  std::vector<int> rows;
  // Job rows run from 1 to RowCount() - 1, so a count of 3 means rows 1 and 2, and a list without
  // jobs has a count below 2.
  for (int row = 1; row < jobs.RowCount(); ++row) {
    const std::string& cell = jobs.Cell(kFolderColumn, row);
    // The plain comparison also finds cells that name no absolute folder, by their exact text. The
    // test of `key` matters because two empty optionals compare equal: without it, a word that
    // gives no key would match every cell that gives none.
    if (cell == word || (key && FolderKey(cell) == key)) rows.push_back(row);
  }
  return rows;
}

// Refuses a folder whose name a configuration file cannot hold: a byte that is not UTF-8, written
// into a file without a byte-order mark, reads back as another name.
void RefuseNameNotUtf8(const std::string& folder) {
  if (IsValidUtf8(folder)) return;
  throw CannotRun("the name " + EscapeName(folder) +
                  " is not valid UTF-8 and cannot be kept in a configuration file so that it "
                  "reads back the same; rename the folder (or a folder above it) to UTF-8");
}

// Builds the new row on a copy of the job list, compares it with the rows there before, and only
// then takes the copy over and saves it.
int Add(const CliOptions& options) {
  EditedFile edited = LoadForEdit(options);
  const std::string folder = AbsoluteFolder(options.arguments.front());
  // Checks the whole absolute path, so a parent folder with such a name is refused too.
  RefuseNameNotUtf8(folder);
  const std::optional<std::string> path = JobFolderPath(folder, HomeFolder());
  if (!path || !DirectoryExists(*path)) {
    throw CannotRun("there is no folder " + folder);
  }
  // The old list stays untouched in edited.jobs; searched in the changed list, the new row would
  // find itself and count as a duplicate.
  JobList added = edited.jobs;
  JobListEditor editor(added);
  // Without a mask given, the row gets *.*, which stands for all files here.
  editor.fields = {folder, options.mask.value_or("*.*"), options.exclude};
  editor.AnfuegenbutClick();
  // The editor appends the row, so it is the last one. It is read back from the list for the
  // comparison below, in the form in which the editor stored it.
  const int new_row = added.RowCount() - 1;
  const auto row_of = [](const JobList& jobs, int row) {
    return JobList::Row{jobs.Cell(kFolderColumn, row), jobs.Cell(kFilterColumn, row),
                        jobs.Cell(kExcludeColumn, row)};
  };
  // The same folder with other masks, or once backed up and once excluded, is a row of its own;
  // the same row twice would only scan its files twice.
  for (const int row : RowsOf(edited.jobs, folder)) {
    const std::string said = EscapeName(folder) + " is row " + std::to_string(row) + " already";
    // Each row with this folder is mentioned, but only an equal row ends the command, before
    // anything is saved. With row 1 holding the folder and *.*, adding it with *.txt notes row 1
    // and still saves the new row.
    Note(said);
    if (SameJobRow(row_of(edited.jobs, row), row_of(added, new_row), HomeFolder())) {
      return kExitErrors;
    }
  }
  edited.jobs = std::move(added);
  SaveJobList(edited.jobs, edited.file, nullptr);
  PrintLine("Row " + std::to_string(edited.jobs.RowCount() - 1) + ": " + EscapeName(folder) +
            (options.exclude ? " (excluded)" : ""));
  return kExitOk;
}

// Takes either a row number or a folder, and deletes one row at most.
int Remove(const CliOptions& options) {
  EditedFile edited = LoadForEdit(options);
  const std::string& word = options.arguments.front();
  int row = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), row);
  // The word counts as a number only if all of it was read: "2" is row 2, while "2024photos" stops
  // after 2024 and is looked up as a folder. A number too large for an int sets the error and is
  // looked up as a folder as well.
  if (error == std::errc() && end == word.data() + word.size()) {
    // Catches 0 and negative numbers too: "-1" is read as a number and refused here, not searched
    // for as a folder.
    if (row < 1 || row >= edited.jobs.RowCount()) {
      throw CannotRun("there is no job row " + word + "; 'korvisto-cli show' lists them");
    }
  } else {
    const std::vector<int> rows = RowsOf(edited.jobs, word);
    if (rows.empty()) throw CannotRun("no job row holds the folder " + word);
    // Add allows one folder in several rows with different masks, so the folder alone may not say
    // which row is meant. Nothing is removed then; the message lists the numbers, such as "rows 1,
    // 3", to choose from.
    if (rows.size() > 1) {
      std::string numbers;
      for (const int r : rows) numbers += (numbers.empty() ? "" : ", ") + std::to_string(r);
      throw CannotRun("rows " + numbers + " hold the folder " + word +
                      "; remove one by its number");
    }
    row = rows.front();
  }
  // A copy, not a reference: the row is gone by the time its folder is printed.
  const std::string folder = edited.jobs.Cell(kFolderColumn, row);
  JobListEditor editor(edited.jobs);
  // DelbutClick is given no row, so the click that selects it has to come first.
  editor.GridClick(row, [] { return false; });
  editor.DelbutClick();
  SaveJobList(edited.jobs, edited.file, nullptr);
  PrintLine("Removed row " + std::to_string(row) + ": " + EscapeName(folder));
  return kExitOk;
}

int Target(const CliOptions& options) {
  EditedFile edited = LoadForEdit(options);
  // The name is checked before the job list is changed, and in its resolved form, since that is
  // what gets stored.
  RefuseNameNotUtf8(TargetFolder(options.arguments.front()));
  edited.jobs.Zielverzeichnis = TargetFolder(options.arguments.front());
  SaveJobList(edited.jobs, edited.file, nullptr);
  PrintLine("Target folder: " + EscapeName(edited.jobs.Zielverzeichnis));
  NoteMissingTarget(edited.jobs.Zielverzeichnis);
  return kExitOk;
}

std::string OnOff(bool value) { return value ? "on" : "off"; }

// Used by both show and set, so that a pause reads the same in the two places.
std::string PauseText(int32_t pause_ms) {
  return pause_ms == 0 ? std::string("0 ms, full speed")
                       : std::to_string(pause_ms) + " ms, leaving the disk to other programs";
}

// `text` as a whole number of 0 or more; nullopt when it is none.
std::optional<int32_t> WholeNumber(const std::string& text) {
  // The whole text has to be a number: "12ms" stops at the m, an empty text and 3000000000 set the
  // error, and "-5" is read but refused as negative. All of these give nullopt.
  int32_t number = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < 0) return std::nullopt;
  return number;
}

// 0 is a setting of its own, not a count: it leaves the number of threads to the program.
std::string ThreadsText(int32_t threads) {
  return threads == 0 ? "automatic" : std::to_string(threads);
}

std::string PriorityText(bool low) { return low ? "low priority" : "normal priority"; }

// What show tells as the JSON answer's details.
// What the last backup into the job list's target folder found its file system cannot hold;
// nullopt when none went there yet.
std::optional<TargetTraits> KnownTargetTraits(const Context& context) {
  const std::optional<KnownTarget> known = ReadKnownTarget(context.paths.ConfigFileName);
  // The record belongs to the folder of the last backup. Once the target is changed the two
  // differ, and limits of the old file system must not be shown for the new one.
  if (!known || known->folder != context.jobs.Zielverzeichnis) return std::nullopt;
  return known->traits;
}

// Takes `last` and `due` from Show, so that the JSON answer and the printed one rest on the same
// reading of the date and the clock.
JsonObject ShowJson(const Context& context, const std::optional<TDateTime>& last, bool due) {
  const JobList& jobs = context.jobs;
  std::vector<JsonObject> rows;
  for (int row = 1; row < jobs.RowCount(); ++row) {
    // These are the numbers that remove accepts.
    rows.push_back(JsonObject()
                       .Add("row", row)
                       .Add("folder", jobs.Cell(kFolderColumn, row))
                       .Add("mask", jobs.Cell(kFilterColumn, row))
                       .Add("excluded", jobs.Cell(kExcludeColumn, row) == kAusschlussYes));
  }
  const Settings& s = context.settings;
  JsonObject json;
  json.Add("config", context.config_file)
      .Add("jobs", rows)
      .Add("target", Trim(jobs.Zielverzeichnis))
      .Add("settings", JsonObject()
                           .Add("pause_ms", s.Sekunden)
                           .Add("interval_days", s.Tage)
                           .Add("prefix", Trim(s.Prefix))
                           .Add("hash", s.Hash)
                           .Add("close_after_backup", s.Closeafterbackup)
                           .Add("low_priority", s.Lowpriority)
                           .Add("threads", s.Threads));
  if (const std::optional<TargetTraits> traits = KnownTargetTraits(context)) {
    json.Add("target_limits", LimitsText(*traits));
  } else {
    // Written as null and not left out, here and below, so that a reader finds the same names
    // whatever the configuration holds.
    json.AddNull("target_limits");
  }
  // A versions folder that is empty or only spaces means that no versions are kept; the number of
  // days is then not reported either.
  if (Trim(s.Versionen).empty()) {
    json.AddNull("versions");
  } else {
    json.Add("versions", JsonObject()
                             .Add("folder", VersionsFolderPath(s.Versionen, HomeFolder()))
                             .Add("days", s.Versionstage));
  }
  if (last) {
    // A TDateTime counts in days, so the interval is simply added: a last backup on 2027-01-11
    // with 7 days gives 2027-01-18.
    json.Add("last_backup", DateToIsoText(*last)).Add("next_backup", DateToIsoText(*last + s.Tage));
  } else {
    json.AddNull("last_backup").AddNull("next_backup");
  }
  return json.Add("due", due);
}

int Show(const CliOptions& options, CommandSummary& summary) {
  const Context context = LoadContext(options, FolderCreation::kLeaveMissing, ContextUse::kShow);
  const Settings& s = context.settings;
  const Locale& locale = context.locale;
  const std::optional<TDateTime> last = ReadBackupDate(context.paths.ConfigFileName, locale);
  // A missing date is replaced by kNoBackupYet, so BackupDue decides that case too.
  const bool due = BackupDue(Now(), last.value_or(kNoBackupYet), s.Tage);
  // The JSON answer only fills in the details here; nothing may be printed beside it.
  if (options.json) {
    summary.details = ShowJson(context, last, due);
    return kExitOk;
  }
  const JobList& jobs = context.jobs;
  PrintLine("Configuration: " + EscapeName(context.config_file));
  PrintLine("Job rows:");
  if (jobs.RowCount() < 2) PrintLine("  none; add one with 'korvisto-cli add FOLDER'");
  for (int row = 1; row < jobs.RowCount(); ++row) {
    const bool excluded = jobs.Cell(kExcludeColumn, row) == kAusschlussYes;
    PrintLine("  " + std::to_string(row) + "  " + EscapeName(jobs.Cell(kFolderColumn, row)) + "  " +
              (excluded ? "(excluded)" : EscapeName(jobs.Cell(kFilterColumn, row))));
  }
  const std::string& target = jobs.Zielverzeichnis;
  PrintLine("Target folder: " + (Trim(target).empty()
                                     ? "none; set one with 'korvisto-cli target DIR'"
                                     : EscapeName(target)));
  if (!Trim(target).empty()) {
    const std::optional<TargetTraits> traits = KnownTargetTraits(context);
    const std::string limits = traits ? DescribeLimits(*traits) : std::string();
    // Three cases: no record for this target, a record without limits, whose description is empty,
    // and a record with limits, which are spelled out.
    PrintLine("Target file system: " + (!traits          ? "not known before the first backup"
                                        : limits.empty() ? "holds every name and attribute"
                                                         : limits));
  }
  PrintLine("Settings: pause " + PauseText(s.Sekunden) + ", every " + std::to_string(s.Tage) +
            " days, prefix " + (Trim(s.Prefix).empty() ? "none" : EscapeName(s.Prefix)) +
            ", content check " + OnOff(s.Hash) + ", close after backup " +
            OnOff(s.Closeafterbackup) + ", unattended runs at " + PriorityText(s.Lowpriority) +
            ", copy threads " + ThreadsText(s.Threads));
  const auto date = [&locale](TDateTime value) { return ShownDate(value, locale); };
  PrintLine("Versions: " + (Trim(s.Versionen).empty()
                                ? "off; turn them on with 'korvisto-cli set versions DIR'"
                                : KeptVersionsText(s.Versionen, s.Versionstage)));
  PrintLine("Last backup: " + (last ? date(*last) : "none recorded"));
  // `last` is read here without a test, which relies on `due` being true whenever no backup is
  // recorded. A change to BackupDue or kNoBackupYet has to keep that so.
  PrintLine("Next backup: " + (due ? "due now" : date(*last + s.Tage)));
  return kExitOk;
}

// Findings are the result of this command and not a reason to throw: they are listed, and the exit
// status tells whether there were any.
int Check(const CliOptions& options, CommandSummary& summary) {
  const std::string file =
      ConfigFile(options, InitUserPaths(kProgramName, FolderCreation::kLeaveMissing));
  RequireConfigFile(file);
  const std::vector<ConfigFinding> findings =
      CheckConfiguration(IniDocument::Load(file), HomeFolder(), LocaleFromEnvironment());
  std::vector<JsonObject> found;
  for (const ConfigFinding& finding : findings) {
    JsonObject json;
    if (finding.line != 0) json.Add("line", finding.line);
    found.push_back(json.Add("message", finding.message));
    const std::string line = finding.line == 0 ? "" : std::to_string(finding.line) + ":";
    if (!options.json) PrintLine(EscapeName(file) + ":" + line + " " + EscapeName(finding.message));
  }
  if (options.json) {
    summary.details.Add("config", file).Add("findings", found);
  } else if (findings.empty()) {
    PrintLine(EscapeName(file) + ": no findings");
  }
  return findings.empty() ? kExitOk : kExitErrors;
}

// Writes the value of `setting` into the settings section of `ini`; returns what a user is told.
std::string WriteSetting(const CliOptions& options, const EditedFile& edited, IniDocument& ini) {
  namespace stored = schema::einstellungen;
  // Both arguments are read with at(), which throws if one is absent, before anything is changed.
  const std::string& setting = options.arguments.at(0);
  const std::string& value = options.arguments.at(1);
  // Refused for other settings, where the days would otherwise be dropped without a word.
  if (options.days && setting != "versions") {
    throw CannotRun("--days goes with 'set versions'");
  }
  if (setting == "versions") {
    // An empty value turns the versions off. It must not go through TargetFolder, which is there
    // to make a path out of a word.
    const std::string folder = Trim(value).empty() ? std::string() : TargetFolder(value);
    // Comes before the folder is made, so that a folder which does not fit the job list is not
    // left behind on the disk.
    if (const auto problem = VersionsFolderProblem(folder, edited.jobs, HomeFolder())) {
      throw CannotRun(*problem);
    }
    // Made now, while the user names it: later runs take a missing versions folder for a disk
    // that is not mounted.
    const std::string versions = VersionsFolderPath(folder, HomeFolder());
    // Nothing is made when versions are turned off. Mode 0700 keeps the kept files to their owner.
    const Status made = versions.empty() ? Status::Ok() : MakeFolders(versions, 0700);
    if (!made.ok()) {
      throw CannotRun("the versions folder " + versions +
                      " cannot be made: " + ReasonText(made.failure()));
    }
    ini.WriteString(stored::kSection, stored::kVersionen, folder);
    // Without --days the number already in the file stays as it is.
    if (options.days) ini.WriteInteger(stored::kSection, stored::kVersionstage, *options.days);
    Settings settings;
    // Read back from the changed document, so that the message names the days now in force even
    // when --days was not given.
    ReadSettings(ini, LocaleFromEnvironment(), settings);
    return folder.empty() ? std::string("Versions: off")
                          : "Versions: " + KeptVersionsText(folder, settings.Versionstage);
  }
  if (setting == "pause") {
    const std::optional<int32_t> pause_ms = WholeNumber(value);
    if (!pause_ms) throw CannotRun("the pause needs a number of milliseconds, not '" + value + "'");
    ini.WriteInteger(stored::kSection, stored::kSekunden, *pause_ms);
    return "Pause: " + PauseText(*pause_ms);
  }
  if (setting == "threads") {
    const std::optional<int32_t> threads = WholeNumber(value);
    if (!threads) throw CannotRun("the threads need a number (0: automatic), not '" + value + "'");
    ini.WriteInteger(stored::kSection, stored::kThreads, *threads);
    return "Copy threads: " + ThreadsText(*threads);
  }
  if (setting == "priority") {
    const std::optional<RunPriority> priority = PriorityNamed(value);
    if (!priority) throw CannotRun("the priority is low or normal, not '" + value + "'");
    const bool low = *priority == RunPriority::kLow;
    // Stored as 1 or 0, while the user types and reads words.
    ini.WriteInteger(stored::kSection, stored::kLowpriority, low ? 1 : 0);
    return "Unattended runs: " + PriorityText(low);
  }
  // Reached when no branch above knew the setting. The list in this message has to grow with the
  // branches.
  throw CannotRun("there is no setting " + setting +
                  "; the settings are versions, pause, priority and threads");
}

// set SETTING VALUE: written into the settings dialog's section as the dialog would store it,
// so that the window program shows it and loads the dialog's other values as before.
int Set(const CliOptions& options) {
  // The job list is loaded only for the check of the versions folder. The change itself goes into
  // a second reading of the file as an INI document, and edited.jobs is not saved.
  const EditedFile edited = LoadForEdit(options);
  IniDocument ini = IniDocument::Load(edited.file);
  ini.WriteString(schema::einstellungen::kSection, schema::form_store::kSektionVorhanden, "1");
  // May throw, which is why it stands before UpdateFile: the changes so far exist in memory only.
  const std::string said = WriteSetting(options, edited, ini);
  // Set before the update, so that the marker goes out in the same write as the setting.
  SetWriteMarker(ini);
  ini.UpdateFile();
  PrintLine(said);
  return kExitOk;
}

}  // namespace

// Returns the exit status of the command. Only show and check receive the summary; the other
// handlers answer with printed lines. A new command needs its line here, or it ends as a
// UsageError.
int RunSetUpCommand(const CliOptions& options, CommandSummary& summary) {
  if (options.command == "init") return Init(options);
  if (options.command == "add") return Add(options);
  if (options.command == "remove") return Remove(options);
  if (options.command == "target") return Target(options);
  if (options.command == "show") return Show(options, summary);
  if (options.command == "check") return Check(options, summary);
  if (options.command == "set") return Set(options);
  throw UsageError("unknown command " + options.command);
}

}  // namespace korvisto::cli
