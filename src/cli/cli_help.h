// The help texts of korvisto-cli: what `--help`, `help COMMAND` and `COMMAND --help` print
// beside the option names, as flowing text that the help wraps. The README and the manual page
// korvisto-cli(1) say the same.
#pragma once

namespace korvisto::cli::help {

// Broken into lines by hand. It is the program's description in CLI11, so WordsOf also puts it
// into the first row of the completion table.
inline constexpr const char* kProgram =
    "korvisto-cli: the backup commands of Korvisto without a display, for terminals,\n"
    "cron jobs and servers. Works on the job list and the target folder of a\n"
    "configuration file, as the window program does, and on the same files.";

// A raw string, so line breaks and indents are kept as they stand here. The 128+N row follows
// AbortOnSignals::ExitStatus: SIGINT is signal 2 and gives 130, SIGTERM is 15 and gives 143.
inline constexpr const char* kFooter =
    R"(A first backup:
  korvisto-cli init
  korvisto-cli add ~/Documents
  korvisto-cli target /mnt/backup
  korvisto-cli backup
  korvisto-cli show

Run 'korvisto-cli help COMMAND' for the options of a command.

Exit status:
  0      done without errors
  1      done, with errors: files that could not be copied or deleted, job
         folders that could not be scanned, differences found by compare,
         more files to delete than --max-delete allows, the date or the
         message file not written; check: findings
  2      could not run: bad command line, unreadable or incomplete
         configuration, refused root folder, a configuration or message
         file behind a link of another user
  3      the target or versions folder is not there: its drive is not
         mounted (also with --yes), or it does not exist yet and --yes
         was not given
  75     busy, try again later: another run works on the same target or
         versions folder (the message names it)
  128+N  stopped by signal N (130 for SIGINT, 143 for SIGTERM))";

// Set on each command, because a CLI11 subcommand otherwise inherits the footer of the program,
// here the long kFooter.
inline constexpr const char* kCommandFooter =
    "Run 'korvisto-cli --help' for the other commands and the exit status.";

// CLI11 puts commands with the same group text under one heading, so commands stand together by
// sharing one of these constants.
inline constexpr const char* kSetUpGroup = "Set-up commands";
inline constexpr const char* kRunGroup = "Run commands";
inline constexpr const char* kOtherGroup = "Help";

inline constexpr const char* kHelp = "show this help and exit";
inline constexpr const char* kVersion = "show the version and exit";
// Followed by the path of the default configuration file and ")".
inline constexpr const char* kConfig =
    "the configuration file (default: the window program's default configuration, ";
inline constexpr const char* kHelpCommand = "show the options of COMMAND";
inline constexpr const char* kHelpArgument = "a command";
inline constexpr const char* kCompletion =
    "print the completion script of SHELL for commands, options and paths (installed with "
    "the program)";
inline constexpr const char* kCompletionShell = "bash, zsh or fish";
// The blank at the end is needed: the grammar appends the shell's name, giving "the completion
// script of bash".
inline constexpr const char* kCompletionFor = "the completion script of ";

inline constexpr const char* kInit =
    "write a new configuration without folders; never over an existing one";
inline constexpr const char* kInitTarget = "the target folder, where the backup is kept";
inline constexpr const char* kAdd = "add a folder to back up as the last job row; it must exist";
inline constexpr const char* kAddFolder =
    "the folder; a relative one is taken from the working folder";
// Not allowed beside --exclude. In a shell the ';' has to be quoted, or it ends the command.
inline constexpr const char* kMask = "file masks separated by ';' (default *.*)";
inline constexpr const char* kExclude = "leave FOLDER and everything below it out of every run";
inline constexpr const char* kRemove = "remove a job row, by its number or its folder";
inline constexpr const char* kRemoveRow = "the row's number (as show prints it) or its folder";
inline constexpr const char* kTarget = "set the target folder, where the backup is kept";
inline constexpr const char* kTargetDir =
    "the target folder; a relative one is taken from the working folder";
inline constexpr const char* kShow =
    "print the job rows (numbered), the target folder, the settings, the last backup and "
    "when the next one is due";
inline constexpr const char* kCheck =
    "report with line numbers what would surprise in the configuration: unknown sections or "
    "keys, a bad or missing Anzahl, rows beyond it, relative or missing folders, exclude "
    "values that look meant but are not \"Yes\", a target inside a job folder; exit 0 when "
    "clean, 1 with findings, 2 when unreadable";
// Covers all four settings in one text, as `set` takes the setting as an argument. The names must
// stay the same as the words offered in SetCommand and the list in kSetSetting.
inline constexpr const char* kSet =
    "change a setting of the configuration, as the settings dialog stores it: versions, the "
    "folder that keeps the backup files which backups replace and clean deletes (\"\" turns "
    "versions off); pause, the milliseconds a run waits after each file it copies or deletes "
    "(compare: each content difference) and on entering each folder of a backup scan, which leaves "
    "the disk to other programs (0, the "
    "default, is full speed); priority, low or normal, how unattended runs (--if-due, the "
    "window program's automatic mode) share the processor and the disks (default low); threads, "
    "how many threads make a backup's or restore's copies (0, the default, is automatic: one on a "
    "rotational disk, else one for each processor)";
inline constexpr const char* kSetSetting = "the setting: versions, pause, priority or threads";
// The grammar puts no check on VALUE, since its form depends on the setting: "" is meant for
// versions, while pause and threads want a number.
inline constexpr const char* kSetValue =
    "its value: for versions an absolute folder outside the job folders and the target "
    "folder, or \"\"; for pause a number of milliseconds; for priority low or normal; for "
    "threads a number, 0 for automatic";
inline constexpr const char* kSetVersions =
    "the folder that keeps the files which backups replace and clean deletes";
inline constexpr const char* kSetPause = "the milliseconds a run waits after each file";
inline constexpr const char* kSetPriority = "how unattended runs share the processor and disks";
inline constexpr const char* kSetThreads = "how many threads make a backup's or restore's copies";
// Explains the 0 that completion offers after `set pause`; kAutomatic does the same for the 0
// after `set threads`.
inline constexpr const char* kFullSpeed = "full speed";
inline constexpr const char* kAutomatic = "automatic";
// The parser accepts 1 to 36500. With 30, a run folder 31 days old goes at the end of a backup.
inline constexpr const char* kDays =
    "how many days each run's kept files stay; older run folders are deleted at the end of "
    "a backup (default: the configuration's setting, else 30)";

inline constexpr const char* kVersions =
    "list the run folders of the versions folder with their files and bytes, or with PATH "
    "the kept versions of one source file: run stamp, time and size; with --as-of the files "
    "of PATH as they stood at a moment";
inline constexpr const char* kVersionsPath =
    "a source file; a relative one is taken from the working folder";
inline constexpr const char* kRestoreVersion =
    "write the version of a source file that the run STAMP kept back to its place, "
    "replacing what is there";
inline constexpr const char* kRestoreVersionPath =
    "the source file; a relative one is taken from the working folder";
// The last six digits are the time: a run at 14:07:09 has a stamp ending in _140709. The option is
// required, but the grammar passes its text on without checking the form.
inline constexpr const char* kAt = "the run stamp, YYYY-MM-DD_HHMMSS, as versions PATH lists it";
// A date alone means the first moment of that day, so a file changed at noon is listed as it stood
// before that change. For the state at the end of a day, the next date is the one to give.
inline constexpr const char* kAsOfVersions =
    "list the state of PATH at MOMENT instead, one line per file that stood there then: its "
    "time, size and the run folder that keeps it now (\"backup\" for the backup's copy); MOMENT "
    "in local time, YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DD (its first moment), within the days "
    "that versions keep";
inline constexpr const char* kRestoreVersionDryRun =
    "print VERSION → PLACE (new) or (replace) and change nothing";

// The grammar declares this as a listing, not a run: --null works without --dry-run, and there is
// no --yes or --priority.
inline constexpr const char* kList =
    "print every file that a backup would look at, one line each: SOURCE → PLACE IN THE "
    "BACKUP; nothing is copied or written";
inline constexpr const char* kBackup =
    "copy every file that is missing from the backup or differs from its copy, printing the "
    "run log as it goes";
inline constexpr const char* kRestore = "copy the files of the backup back below a root folder";
inline constexpr const char* kRestoreFolder =
    "restore one source folder, or a folder inside the backup, which stands for the source "
    "folder it holds";
inline constexpr const char* kRestoreFolderArgument =
    "the folder; a relative one is taken from the working folder";
inline constexpr const char* kCompare =
    "report every file whose copy differs in length, time or (with --hash) content; "
    "changes nothing";
inline constexpr const char* kClean = "delete from the backup every file whose source is gone";

// Shared by the commands that go through Common, hence the wording for copies, deletions,
// differences and folders alike. A pause of 20 adds 10 seconds to a run that copies 500 files (500
// times 20 ms), not counting the folders scanned.
inline constexpr const char* kPause =
    "pause in milliseconds after each file that a run copies or deletes (compare: each content "
    "difference), and on entering each folder of a backup scan; it leaves the disk to other "
    "programs (default: the configuration's setting, else 0, full speed)";
// Without the option the kind of run decides: a plain backup runs as started even when low is
// stored, while --if-due runs low unless normal is stored.
inline constexpr const char* kPriority =
    "low: run at CPU nice 10 and the lowest best-effort I/O priority, so that the programs "
    "you work with go first; normal: as started (default: low with --if-due unless 'set "
    "priority normal' is stored, else normal)";
inline constexpr const char* kPriorityLow = "CPU nice 10 and the lowest best-effort I/O priority";
inline constexpr const char* kPriorityNormal = "as started";
inline constexpr const char* kPrefix =
    "leading folder part left out of backup paths (default: the configuration's setting, "
    "else none)";
inline constexpr const char* kQuiet =
    "print only the lines of failures, on standard error, and no progress line; nothing at "
    "all when the run did its job or had nothing to do";
inline constexpr const char* kVerbose =
    "print the scan lines too, on standard error: folders searched, files found (and in the "
    "journal the line of each file)";
// Exit status 3 has two causes, and this option removes one: a folder that does not exist yet is
// created. An unmounted drive still ends in 3, since a folder made at its empty mount point would
// fill the disk beneath.
inline constexpr const char* kYes =
    "create the target or versions folder when it does not exist yet (never when its drive is "
    "not mounted)";
// The failures list is cut: a run with 250 failures names the first 100. Log lines move to
// standard error so that standard output can go straight to a JSON reader. Common picks this text
// for runs and kJsonList for listings.
inline constexpr const char* kJson =
    "end with one line of JSON on standard output: format, command, started, exit_status, "
    "copied, deleted, differences (each with path, copy and kind), errors, failures (the first "
    "100, each with path and reason), bytes, seconds, and a message when there is one; "
    "with --dry-run also dry_run and files, the files it would change, instead of the lines; "
    "the log lines go to standard error (JSON ANSWERS in korvisto-cli(1) lists every field)";
inline constexpr const char* kJsonList =
    "answer with one line of JSON on standard output instead of the lines: the counts and "
    "files, each with from and to (JSON ANSWERS in korvisto-cli(1) lists every field)";
inline constexpr const char* kJsonShow =
    "answer with one line of JSON: config, jobs, target, settings, versions, last_backup, "
    "next_backup and due (JSON ANSWERS in korvisto-cli(1) lists every field)";
inline constexpr const char* kJsonCheck =
    "answer with one line of JSON: config and findings, each with line and message (JSON "
    "ANSWERS in korvisto-cli(1) lists every field)";
inline constexpr const char* kJsonVersions =
    "answer with one line of JSON: versions (folder and days) and runs, or with PATH its path "
    "and the versions kept of it (JSON ANSWERS in korvisto-cli(1) lists every field)";
// A NUL byte cannot occur in a Unix path, so names with blanks or line breaks come through whole.
// The parser refuses --null beside --json.
inline constexpr const char* kNullVersions =
    "print the path of each run folder, or with PATH of each kept version, as it is, "
    "followed by a NUL byte, instead of the lines (for xargs -0)";
// Says nothing of --dry-run, unlike the three texts after it: for those commands Common makes
// --null need that flag.
inline constexpr const char* kNullList =
    "print each source file's name as it is, followed by a NUL byte, instead of the lines";
inline constexpr const char* kNullBackup =
    "with --dry-run: print each source file's name as it is, followed by a NUL byte, "
    "instead of the lines";
inline constexpr const char* kNullRestore =
    "with --dry-run: print each place's name as it is, followed by a NUL byte, instead of "
    "the lines";
inline constexpr const char* kNullClean =
    "with --dry-run: print each backup file's name as it is, followed by a NUL byte, "
    "instead of the lines";
// Given to list, compare, show, check and versions, so that a script may add -n to them as it does
// to commands that write.
inline constexpr const char* kChangesNothing =
    "taken for a dry run alike: this command never changes anything";
inline constexpr const char* kHash = "also compare contents by SHA-1 digest";
inline constexpr const char* kNoHash = "compare by length and time only";
// The parser refuses it beside --no-hash. The flag itself sets o_.verify and leaves o_.hash as it
// is.
inline constexpr const char* kVerify =
    "compare contents (turns on --hash) with each copy read from the drive, not from the page "
    "cache; ends with the copies and bytes read there";
inline constexpr const char* kBackupDryRun =
    "print each file that the backup would copy, SOURCE → COPY, and change nothing";
// With the default of 7 days, a last backup 8 days old leads to a run, and one 5 days old to the
// date of the next. Not allowed beside --dry-run.
inline constexpr const char* kIfDue =
    "back up only when no backup is recorded or the last one is older than the interval of "
    "the settings (default 7 days); else print the date of the next backup and change "
    "nothing";
inline constexpr const char* kRestoreDryRun =
    "print each file that the restore would write, BACKUP FILE → PLACE (new) or "
    "(replace), and change nothing";
// The help of --mode is kModeIntro, then each mode's number and text on a line of its own.
inline constexpr const char* kModeIntro = "restore mode, default 0; a file already at its place is";
// The index is the number given to --mode. ModeHelp and ModeWords count through the array, so
// inserting or moving an entry changes what numbers in existing scripts mean. Restoring accepts 0
// to 4 for these five entries; the two must change together.
inline constexpr const char* kModes[] = {
    "left alone: only missing files are restored",
    "replaced when it is older than the backed-up file",
    "replaced when its content differs (needs --hash)",
    "replaced when its content differs (with --hash), else when its length differs and it is "
    "older",
    "always replaced",
};
// Source paths are kept whole below ROOT: with --to /tmp/r, /home/a/b.txt is written to
// /tmp/r/home/a/b.txt. Shared by restore, restore-folder and restore-version.
inline constexpr const char* kTo =
    "root folder under which the source paths are re-created (default /, where they were)";
inline constexpr const char* kAsOf =
    "restore the state of the backup at MOMENT (local time, YYYY-MM-DD HH:MM[:SS] or "
    "YYYY-MM-DD, its first moment) from the backup's copies and the versions kept since; "
    "files made after MOMENT are left alone; a moment before the oldest run folder is refused";
inline constexpr const char* kCleanDryRun =
    "print each backup file that the clean would delete, and delete nothing";
// Lets the sources be looked for in a tree mounted elsewhere: with --root /mnt/old, /home/a is
// expected at /mnt/old/home/a. Under a wrong root sources seem gone, and their copies count as
// files to delete.
inline constexpr const char* kRoot =
    "root folder under which the sources are looked for (default /); it must be an existing "
    "absolute folder";
// The limit is all or nothing: with 100, a clean that finds 100 files deletes them, and one that
// finds 101 deletes none. 0 is accepted, and then a single file to delete is already too many.
inline constexpr const char* kMaxDelete =
    "delete nothing when more than N files would be deleted; print the count instead and "
    "exit 1";

}  // namespace korvisto::cli::help
