// The names and defaults of everything Korvisto keeps in its configuration files, each spelled
// here once; the window program and korvisto-cli read and write through these constants.
//
// A configuration file is an INI text (ini_document.h; section and key names match without
// regard to case) with these sections:
//
//   [Verzeichnisse]          the job list: Anzahl, then for each job row n = 1..Anzahl
//                            Verzeichnis<n>, Filter<n>, Ausschluss<n> ("Yes" or "No"), then
//                            Zielverzeichnis (job_list_file.h)
//   [Backup]                 Datum, the date of the last backup, and the file systems it wrote
//                            to (Laufwerk, Dateisystem; VersionenLaufwerk,
//                            VersionenDateisystem); default file only (backup_date.h)
//   [Target]                 Folder and Limits: what the last backup found its target's file
//                            system cannot hold; default file only (known_target.h)
//   [Einstellungenformular]  the settings dialog's values (settings.h)
//   [SelectiveRestoreForm]   the selective-restore dialog's values; default file only
//   [Check]                  WroteSuccesful=1, the write marker of the form state store
//   [Info]                   addresses shown by the about dialog; read, never written
//
// A dialog's section is written by the form state store (form_state.h): SektionVorhanden=1,
// then one key per input control, named after the control. So the window program names those
// controls with the key constants below, and the key it writes is the one korvisto-cli reads.
//
// Each section lists every key it may hold in kKeys: a check of a hand-made file
// (config_check.h) reports any other key as one that nothing reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvisto::schema {

// [Verzeichnisse]: the job rows and the one target folder.
namespace verzeichnisse {
inline constexpr std::string_view kSection = "Verzeichnisse";
inline constexpr std::string_view kAnzahl = "Anzahl";  // number of job rows; default 0
// Followed by the row number (decimal, from 1): RowKey.
inline constexpr std::string_view kVerzeichnis = "Verzeichnis";  // source folder; default ""
inline constexpr std::string_view kFilter = "Filter";            // masks, ";"-separated
inline constexpr std::string_view kAusschluss = "Ausschluss";    // the exclude flag
inline constexpr std::string_view kZielverzeichnis = "Zielverzeichnis";  // default ""

// The exclude flag: "Yes" leaves the row's folder out of the backup; any other text includes it.
inline constexpr std::string_view kAusschlussYes = "Yes";
inline constexpr std::string_view kAusschlussNo = "No";  // also the default of a missing key

// The key of job row `row`: `key` followed by the row number, e.g. "Filter3".
inline std::string RowKey(std::string_view key, int row) {
  return std::string(key) + std::to_string(row);
}

// Every key of the section: these, and the three keys of each job row.
inline constexpr std::array kKeys{kAnzahl, kZielverzeichnis};
inline constexpr std::array kRowKeys{kVerzeichnis, kFilter, kAusschluss};
}  // namespace verzeichnisse

// [Backup]: when the last backup ran, and the mount point and identity of the file systems that
// held its target folder and its versions folder.
namespace backup {
inline constexpr std::string_view kSection = "Backup";
inline constexpr std::string_view kDatum = "Datum";
// The time of day of the last backup, HH:MM:SS: shown beside the date, never counted with it.
inline constexpr std::string_view kUhrzeit = "Uhrzeit";
inline constexpr std::string_view kLaufwerk = "Laufwerk";
inline constexpr std::string_view kDateisystem = "Dateisystem";
inline constexpr std::string_view kVersionenLaufwerk = "VersionenLaufwerk";
inline constexpr std::string_view kVersionenDateisystem = "VersionenDateisystem";

inline constexpr std::array kKeys{kDatum,       kUhrzeit,           kLaufwerk,
                                  kDateisystem, kVersionenLaufwerk, kVersionenDateisystem};
}  // namespace backup

// [Target]: the target folder of the last backup and its file system's limitations.
namespace target {
inline constexpr std::string_view kSection = "Target";
inline constexpr std::string_view kFolder = "Folder";
inline constexpr std::string_view kLimits = "Limits";

inline constexpr std::array kKeys{kFolder, kLimits};
}  // namespace target

// What the form state store writes beside a dialog's own keys.
namespace form_store {
// In the dialog's section: "1" once the store has written the section.
inline constexpr std::string_view kSektionVorhanden = "SektionVorhanden";
// One marker for the whole file: [Check] WroteSuccesful=1.
inline constexpr std::string_view kCheckSection = "Check";
inline constexpr std::string_view kWroteSuccesful = "WroteSuccesful";
// The copy kept beside a file that loaded with its marker: the name's extension replaced.
inline constexpr std::string_view kBackupExtension = ".bak";

inline constexpr std::array kCheckKeys{kWroteSuccesful};
}  // namespace form_store

// [Einstellungenformular]: the settings dialog, keys in the order the dialog writes them.
namespace einstellungen {
inline constexpr std::string_view kSection = "Einstellungenformular";
inline constexpr std::string_view kStartminuten = "startminuten";  // start delay, minutes
inline constexpr std::string_view kSekunden = "Sekunden";          // pause per file, ms
inline constexpr std::string_view kTage = "tage";                  // interval, days
inline constexpr std::string_view kAusfuehrlich = "ausfuehrlich";  // verbose log
inline constexpr std::string_view kCloseafterbackup = "closeafterbackup";
inline constexpr std::string_view kPrefix = "prefix";  // leading folder part left out
inline constexpr std::string_view kHash = "Hash";      // content check by digest
// Where replaced and deleted backup files are kept ("" keeps none), and for how many days.
inline constexpr std::string_view kVersionen = "versionen";
inline constexpr std::string_view kVersionstage = "versionstage";
// Whether unattended runs (the automatic mode, --if-due) lower their CPU and I/O priority.
inline constexpr std::string_view kLowpriority = "lowpriority";
// Whether the running program backs up when the target folder's drive is connected.
inline constexpr std::string_view kBackuponconnect = "backuponconnect";
// How many threads make a run's copies; 0 lets the run choose.
inline constexpr std::string_view kThreads = "threads";

// The values of a dialog that has never been stored.
inline constexpr int32_t kStartminutenDefault = 0;  // the automatic mode is off
// Full speed: a pause leaves the disks to other programs, and unattended runs lower their
// priority instead (process_priority.h).
inline constexpr int32_t kSekundenDefault = 0;
inline constexpr int32_t kTageDefault = 7;
inline constexpr bool kAusfuehrlichDefault = false;
inline constexpr bool kCloseafterbackupDefault = false;
inline constexpr std::string_view kPrefixDefault = "";
inline constexpr bool kHashDefault = false;
inline constexpr std::string_view kVersionenDefault = "";  // versions are off
inline constexpr int32_t kVersionstageDefault = 30;
inline constexpr bool kLowpriorityDefault = true;
inline constexpr bool kBackuponconnectDefault = true;
inline constexpr int32_t kThreadsDefault = 0;

// Every key of the section; the values that are numbers.
inline constexpr std::array kKeys{form_store::kSektionVorhanden,
                                  kStartminuten,
                                  kSekunden,
                                  kTage,
                                  kAusfuehrlich,
                                  kCloseafterbackup,
                                  kPrefix,
                                  kHash,
                                  kVersionen,
                                  kVersionstage,
                                  kLowpriority,
                                  kBackuponconnect,
                                  kThreads};
inline constexpr std::array kNumberKeys{kStartminuten, kSekunden, kTage, kVersionstage, kThreads};
}  // namespace einstellungen

// [SelectiveRestoreForm]: the selective-restore dialog.
namespace selective_restore {
inline constexpr std::string_view kSection = "SelectiveRestoreForm";
inline constexpr std::string_view kOptionen = "Optionen";        // restore mode, item index
inline constexpr std::string_view kRestorepath = "restorepath";  // folder to restore

inline constexpr int32_t kOptionenDefault = 0;  // only missing files

inline constexpr std::array kKeys{form_store::kSektionVorhanden, kOptionen, kRestorepath};
}  // namespace selective_restore

// [Info]: where the about dialog looks for updates and whom it names.
namespace info {
inline constexpr std::string_view kSection = "Info";
inline constexpr std::string_view kDownloadFolderUrl = "DownloadFolderUrl";
inline constexpr std::string_view kHomepage = "Homepage";
inline constexpr std::string_view kMailadresse = "Mailadresse";

inline constexpr std::string_view kDownloadFolderUrlDefault =
    "https://korvisto.example.org/download/";
inline constexpr std::string_view kHomepageDefault = "https://korvisto.example.org/en/";
inline constexpr std::string_view kMailadresseDefault = "korvisto@example.org";

inline constexpr std::array kKeys{kDownloadFolderUrl, kHomepage, kMailadresse};
}  // namespace info

}  // namespace korvisto::schema
