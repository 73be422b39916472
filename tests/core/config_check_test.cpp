#include "core/config/config_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The findings as "line: message" texts.
std::vector<std::string> Findings(const std::string& file, const std::string& home) {
  // `home` is the folder that a leading "~/" in a job row stands for. The order is kept as
  // CheckConfiguration returns it, since the tests compare the list as a whole.
  std::vector<std::string> lines;
  for (const ConfigFinding& finding : CheckConfiguration(IniDocument::Load(file), home, Locale{})) {
    lines.push_back(std::to_string(finding.line) + ": " + finding.message);
  }
  return lines;
}

// `text` with every "@" replaced by `dir`.
std::string At(std::string text, const std::string& dir) {
  // The search goes on behind the inserted path. Starting again at `at` would find an "@" inside
  // `dir` itself and replace it without end.
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size())) {
    text.replace(at, 1, dir);
  }
  return text;
}

TEST(CheckConfiguration, ReportsWhatWouldSurpriseWithItsLine) {
  TempDir dir;
  testing::MakeDirs(dir / "home/docs");
  testing::MakeDirs(dir / "src/keep");
  const std::string good_rows =
      "[Verzeichnisse]\nAnzahl=2\nVerzeichnis1=@/src\nFilter1=*.*\nAusschluss1=No\n"
      "Verzeichnis2=~/docs\nFilter2=*.odt\nAusschluss2=No\nZielverzeichnis=/mnt/backup\n";
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> findings;
  } cases[] = {
      {"a clean file, with the sections of the window program",
       good_rows + "[Backup]\nDatum=2026-12-14\n[Einstellungenformular]\nSektionVorhanden=1\n"
                   "Sekunden=10\ntage=7\nprefix=\n[Check]\nWroteSuccesful=1\n[Info]\nHomepage=x\n",
       {}},
      {"unknown text",
       "; comment\n[Verzeichnise]\nAnzahl=1\n[Verzeichnisse]\nAnzahl=0\nZiel=/mnt\nno pair\n"
       "Zielverzeichnis=/mnt/backup\nzielverzeichnis=/other\nVerzeichnis01=/x\n",
       {"2: section [Verzeichnise] is unknown; nothing reads it",
        "6: key Ziel is unknown in [Verzeichnisse]; nothing reads it",
        "7: 'no pair' is no key=value line; nothing reads it",
        "9: zielverzeichnis stands a second time (first in line 8); only the first counts",
        "10: key Verzeichnis01 is unknown in [Verzeichnisse]; nothing reads it"}},
      {"no job list",
       "[Backup]\nDatum=gestern\n",
       {"0: no [Verzeichnisse] section: the file holds no folders and no target folder",
        "2: Datum=gestern is no date: a backup counts as due"}},
      {"missing count and rows beyond it",
       "[Verzeichnisse]\nVerzeichnis1=@/src\nZielverzeichnis=/mnt/backup\n",
       {"1: Anzahl is missing: no job row is read",
        "2: Verzeichnis1 is beyond Anzahl=0: the row is not read"}},
      {"count that is no number",
       "[Verzeichnisse]\nAnzahl=zwei\nZielverzeichnis=/b\n",
       {"2: Anzahl=zwei is no number: no job row is read"}},
      {"negative count",
       "[Verzeichnisse]\nAnzahl=-1\nZielverzeichnis=/b\n",
       {"2: Anzahl=-1 is below 0: no job row is read"}},
      {"huge count",
       "[Verzeichnisse]\nAnzahl=100001\nZielverzeichnis=/b\n",
       {"2: Anzahl=100001 is above 100000: the file is refused"}},
      {"rows beyond the count",
       "[Verzeichnisse]\nAnzahl=1\nVerzeichnis1=@/src\nVerzeichnis2=@/src/keep\nFilter2=*.*\n"
       "Zielverzeichnis=/mnt/backup\n",
       {"4: Verzeichnis2 is beyond Anzahl=1: the row is not read",
        "5: Filter2 is beyond Anzahl=1: the row is not read"}},
      {"rows that a backup would refuse or miss",
       "[Verzeichnisse]\nAnzahl=5\nVerzeichnis1=src\nVerzeichnis2=@/gone\n"
       "Verzeichnis3=@/src\nAusschluss3=yes\nVerzeichnis4=~docs\nAusschluss4=Yes\n"
       "Filter5=*.*\nZielverzeichnis=/mnt/backup\n",
       {"3: Verzeichnis1=src is no absolute folder: the row is not backed up",
        "4: Verzeichnis2=@/gone is missing or no folder: nothing is backed up",
        "6: Ausschluss3=yes is not \"Yes\": the folder is backed up",
        "7: Verzeichnis4=~docs is no absolute folder: it excludes nothing",
        "9: row 5 has no folder: the row is dropped"}},
      {"job folders written with .., . or //",
       "[Verzeichnisse]\nAnzahl=2\nVerzeichnis1=@//src/./x/..\nVerzeichnis2=~/./docs\n"
       "Ausschluss2=Yes\nZielverzeichnis=/b\n",
       {"3: Verzeichnis1=@//src/./x/.. is written with \"..\", \".\" or \"//\": it is taken as "
        "@/src/",
        "4: Verzeichnis2=~/./docs is written with \"..\", \".\" or \"//\": it is taken as "
        "@/home/docs"}},
      {"exclude values that look meant",
       "[Verzeichnisse]\nAnzahl=3\nVerzeichnis1=@/src\nAusschluss1=TRUE\nVerzeichnis2=@/src\n"
       "Ausschluss2=1\nVerzeichnis3=@/src\nAusschluss3=nein\nZielverzeichnis=/b\n",
       {"4: Ausschluss1=TRUE is not \"Yes\": the folder is backed up",
        "5: row 2 repeats row 1 (line 3): the same folder, masks and exclude flag; remove one",
        "6: Ausschluss2=1 is not \"Yes\": the folder is backed up",
        "7: row 3 repeats row 1 (line 3): the same folder, masks and exclude flag; remove one"}},
      {"a row twice, as written or as the same folder; other masks make another row",
       "[Verzeichnisse]\nAnzahl=5\nVerzeichnis1=@/src\nFilter1=*.*\nVerzeichnis2=@/src/\n"
       "Verzeichnis3=@/src\nFilter3=*.txt\nVerzeichnis4=@/home/docs\nAusschluss4=Yes\n"
       "Verzeichnis5=~/docs\nFilter5=*.odt\nAusschluss5=Yes\nZielverzeichnis=/b\n",
       {"5: row 2 repeats row 1 (line 3): the same folder, masks and exclude flag; remove one",
        "10: row 5 repeats row 4 (line 8): the same folder, masks and exclude flag; remove one"}},
      {"no target",
       "[Verzeichnisse]\nAnzahl=0\n",
       {"1: no target folder (Zielverzeichnis): every command refuses to start"}},
      {"relative target",
       "[Verzeichnisse]\nAnzahl=0\nZielverzeichnis=backup\n",
       {"3: Zielverzeichnis=backup is no absolute folder"}},
      {"relative target and a versions folder",
       "[Verzeichnisse]\nAnzahl=0\nZielverzeichnis=backup\n"
       "[Einstellungenformular]\nSektionVorhanden=1\nversionen=@/versions\n",
       {"3: Zielverzeichnis=backup is no absolute folder"}},
      {"target inside a job folder",
       "[Verzeichnisse]\nAnzahl=1\nVerzeichnis1=@/src\nZielverzeichnis=@/src/backup\n",
       {"4: the target folder lies inside the folder of row 1, @/src"}},
      {"target inside a job folder, below an excluded one",
       "[Verzeichnisse]\nAnzahl=2\nVerzeichnis1=@/src\nVerzeichnis2=@/src/keep\n"
       "Ausschluss2=Yes\nZielverzeichnis=@/src/keep/backup\n",
       {}},
      {"job folder inside the target",
       "[Verzeichnisse]\nAnzahl=1\nVerzeichnis1=@/src/keep\nZielverzeichnis=@/src/\n",
       {"4: the folder of row 1, @/src/keep, lies inside the target folder"}},
      {"a job folder beside the target with a longer name",
       "[Verzeichnisse]\nAnzahl=1\nVerzeichnis1=@/src\nZielverzeichnis=@/src2\n",
       {}},
      {"settings that are not taken",
       good_rows + "[Einstellungenformular]\nSekunden=5\n",
       {"10: [Einstellungenformular] lacks SektionVorhanden=1: its settings are not taken"}},
      {"settings that are no numbers",
       good_rows + "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=fast\ntage=7d\n",
       {"12: Sekunden=fast is no number: the setting keeps its value",
        "13: tage=7d is no number: the setting keeps its value"}},
      {"days of versions that are no whole number from 1",
       good_rows + "[Einstellungenformular]\nSektionVorhanden=1\nversionstage=0\n",
       {"12: versionstage=0 is no whole number of days from 1: versions are kept 30 days"}},
      {"a versions folder outside the job folders and the target",
       good_rows + "[Einstellungenformular]\nSektionVorhanden=1\nversionen=@/versions\n",
       {}},
      {"a versions folder inside a job folder",
       good_rows + "[Einstellungenformular]\nSektionVorhanden=1\nversionen=@/home/docs/old\n",
       {"12: The versions folder @/home/docs/old lies inside the folder @/home/docs, which is "
        "backed up: every backup would copy the kept files. Backup and Clean refuse to start."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "job.ini", At(c.file, dir.path()));
    std::vector<std::string> expected;
    for (const std::string& finding : c.findings) expected.push_back(At(finding, dir.path()));
    EXPECT_EQ(Findings(dir / "job.ini", dir / "home"), expected);
  }
}

// The window program puts the ".bak" copy in the place of a file without the write marker.
TEST(CheckConfiguration, WarnsOfACopyThatWouldReplaceTheFile) {
  TempDir dir;
  // No job rows and an absolute target give no finding, so whatever appears below comes from the
  // copy and the marker.
  const std::string rows = "[Verzeichnisse]\nAnzahl=0\nZielverzeichnis=/b\n";
  WriteFile(dir / "job.ini", rows);
  EXPECT_EQ(Findings(dir / "job.ini", "/home/anna"), std::vector<std::string>{});
  // The copy is looked for beside the job file, under the same name with ".bak" in place of
  // ".ini".
  WriteFile(dir / "job.bak", rows);
  EXPECT_EQ(Findings(dir / "job.ini", "/home/anna"),
            std::vector<std::string>{"0: no [Check] WroteSuccesful=1 while " + dir / "job.bak" +
                                     " exists: the window program puts that copy in this "
                                     "file's place when it loads the settings"});
  // The copy still exists; the marker alone is enough to end the warning.
  WriteFile(dir / "job.ini", rows + "[Check]\nWroteSuccesful=1\n");
  EXPECT_EQ(Findings(dir / "job.ini", "/home/anna"), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvisto
