<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <location filename="../src/gui/run_dialogs.cpp" line="+30"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Options|Options for Restore of the Files</source>
        <translation>Optionen|Wie die Dateien wiederhergestellt werden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Only missing Files</source>
        <translation>Nur fehlende Dateien</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Missing and older Files in the Source Folder</source>
        <translation>Fehlende und ältere Dateien im Quellordner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Missing and changed Files in the Source Folder</source>
        <translation>Fehlende und geänderte Dateien im Quellordner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Missing, older and changed Files in the Source Folder</source>
        <translation>Fehlende, ältere und geänderte Dateien im Quellordner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Overwrite all Files with the backuped Files</source>
        <translation>Alle Dateien mit den gesicherten Dateien überschreiben</translation>
    </message>
    <message>
        <location filename="../src/gui/run_notifications.cpp" line="+18"/>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Restore</source>
        <translation>Wiederherstellung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Compare</source>
        <translation>Vergleich</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clean</source>
        <translation>Bereinigung</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>%1 file copied</source>
        <translation>%1 Datei kopiert</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 files copied</source>
        <translation>%1 Dateien kopiert</translation>
    </message>
    <message>
        <location line="-16"/>
        <source> (%1)</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 copy (%2) read from the drive</source>
        <translation>%1 Kopie (%2) vom Laufwerk gelesen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 copies (%2) read from the drive</source>
        <translation>%1 Kopien (%2) vom Laufwerk gelesen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1 file written back</source>
        <translation>%1 Datei zurückgeschrieben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files written back</source>
        <translation>%1 Dateien zurückgeschrieben</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no differences found</source>
        <translation>keine Unterschiede gefunden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 difference found</source>
        <translation>%1 Unterschied gefunden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 differences found</source>
        <translation>%1 Unterschiede gefunden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 file deleted</source>
        <translation>%1 Datei gelöscht</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files deleted</source>
        <translation>%1 Dateien gelöscht</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1 started</source>
        <translation>%1 gestartet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 file to go through</source>
        <translation>%1 Datei zu bearbeiten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files to go through</source>
        <translation>%1 Dateien zu bearbeiten</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 finished</source>
        <translation>%1 beendet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 stopped</source>
        <translation>%1 gestoppt</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 ended with errors</source>
        <translation>%1 mit Fehlern beendet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Errors: %1. Show Messages (Ctrl+M) lists them.</source>
        <translation>Fehler: %1. „Meldungen anzeigen“ (Strg+M) führt sie auf.</translation>
    </message>
    <message>
        <location line="+15"/>
        <location filename="../src/gui/shown_dates.cpp" line="+64"/>
        <source>No backup yet</source>
        <translation>Noch keine Sicherung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Korvisto has not made a backup yet.</source>
        <translation>Korvisto hat noch keine Sicherung erstellt.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Time for a backup</source>
        <translation>Zeit für eine Sicherung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The last backup was made on %1, more than %2 days ago.</source>
        <translation>Die letzte Sicherung wurde am %1 erstellt, vor mehr als %2 Tagen.</translation>
    </message>
    <message>
        <location filename="../src/gui/run_progress.cpp" line="+150"/>
        <source>about %1 h %2 min</source>
        <translation>etwa %1 h %2 min</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>about %1 min %2 s</source>
        <translation>etwa %1 min %2 s</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>about %1 s</source>
        <translation>etwa %1 s</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%2 of %1 file</source>
        <translation>%2 von %1 Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%2 of %1 files</source>
        <translation>%2 von %1 Dateien</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>, %1 error</source>
        <translation>, %1 Fehler</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>, %1 errors</source>
        <translation>, %1 Fehler</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 finished %2: %3</source>
        <translation>%1 am %2 beendet: %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 stopped %2: %3</source>
        <translation>%1 am %2 gestoppt: %3</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 stopped: %2</source>
        <translation>%1 gestoppt: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/run_questions.cpp" line="+32"/>
        <source>%1 file of the backup will be deleted, its source is gone:</source>
        <translation>%1 Datei der Sicherung wird gelöscht, ihre Quelle gibt es nicht mehr:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files of the backup will be deleted, their sources are gone:</source>
        <translation>%1 Dateien der Sicherung werden gelöscht, ihre Quellen gibt es nicht mehr:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete them?</source>
        <translation>Löschen?</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>writes %1 new file</source>
        <translation>schreibt %1 neue Datei</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>writes %1 new files</source>
        <translation>schreibt %1 neue Dateien</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>replaces %1 file that is there</source>
        <translation>ersetzt %1 vorhandene Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>replaces %1 files that are there</source>
        <translation>ersetzt %1 vorhandene Dateien</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The restore (%1) %2 (%3) below %4:</source>
        <translation>Die Wiederherstellung (%1) %2 (%3) unter %4:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Restore them?</source>
        <translation>Wiederherstellen?</translation>
    </message>
    <message>
        <location filename="../src/gui/shown_dates.cpp" line="-32"/>
        <source>(just now)</source>
        <translation>(gerade eben)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>(%1 minute ago)</source>
        <translation>(vor %1 Minute)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>(%1 minutes ago)</source>
        <translation>(vor %1 Minuten)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>(%1 hour ago)</source>
        <translation>(vor %1 Stunde)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>(%1 hours ago)</source>
        <translation>(vor %1 Stunden)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>(%1 day ago)</source>
        <translation>(vor %1 Tag)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>(%1 days ago)</source>
        <translation>(vor %1 Tagen)</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>today</source>
        <translation>heute</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>yesterday</source>
        <translation>gestern</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Last backup: %1</source>
        <translation>Letzte Sicherung: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/versions_window.cpp" line="+46"/>
        <source>same</source>
        <translation>gleich</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>differs</source>
        <translation>verschieden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <location filename="../src/gui/past_state_tree.cpp" line="+57"/>
        <source>%1 (link)</source>
        <translation>%1 (symbolische Verknüpfung)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>the backup</source>
        <translation>der Sicherung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the run of %1</source>
        <translation>dem Lauf vom %1</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Content kept in</source>
        <translation>Inhalt aufbewahrt in</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>The versions folder %1 holds no run folder yet, so no earlier state can be told (%2).</source>
        <translation>Der Versionsordner %1 enthält noch keinen Ordner eines Laufs, daher lässt sich kein früherer Stand angeben (%2).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The versions folder %1 holds no run folder yet, so no earlier state can be told.</source>
        <translation>Der Versionsordner %1 enthält noch keinen Ordner eines Laufs, daher lässt sich kein früherer Stand angeben.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 lies before the oldest moment that the versions folder %2 can tell, %3.</source>
        <translation>%1 liegt vor dem ältesten Zeitpunkt, den der Versionsordner %2 angeben kann: %3.</translation>
    </message>
    <message>
        <location filename="../src/gui/versions_window_past.cpp" line="+29"/>
        <source>Nothing stood at %1 at %2.</source>
        <translation>Am %2 gab es %1 nicht.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 at %2: %3, %4.</source>
        <translation>%1 am %2: %3, %4.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 file</source>
        <translation>%1 Datei</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 file that was backed up only later is not shown.</source>
        <translation>%1 Datei, die erst später gesichert wurde, ist nicht aufgeführt.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files that were backed up only later are not shown.</source>
        <translation>%1 Dateien, die erst später gesichert wurden, sind nicht aufgeführt.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 place could not be read, its files are missing: %2</source>
        <translation>%1 Ort konnte nicht gelesen werden, seine Dateien fehlen: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 places could not be read, their files are missing; the first: %2</source>
        <translation>%1 Orte konnten nicht gelesen werden, ihre Dateien fehlen; der erste: %2</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Another command is running: restore when it has ended.</source>
        <translation>Ein anderer Befehl läuft: Stellen Sie wieder her, wenn er beendet ist.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Restored %1 as it was at %2 below %3.</source>
        <translation>%1 im Stand vom %2 unter %3 wiederhergestellt.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 step failed; Show Messages says why.</source>
        <translation>%1 Schritt ist misslungen; „Meldungen anzeigen“ nennt den Grund.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 steps failed; Show Messages says why.</source>
        <translation>%1 Schritte sind misslungen; „Meldungen anzeigen“ nennt die Gründe.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The restore was stopped; Show Messages lists what it wrote.</source>
        <translation>Die Wiederherstellung wurde angehalten; „Meldungen anzeigen“ führt auf, was sie geschrieben hat.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nothing was restored.</source>
        <translation>Nichts wurde wiederhergestellt.</translation>
    </message>
    <message>
        <location filename="../src/gui/window_caption.cpp" line="+15"/>
        <source>Search for File to Backup</source>
        <translation>Suche Dateien zum Sichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Search for Files for Restore</source>
        <translation>Suche Dateien zum Wiederherstellen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Search for Files for Compare</source>
        <translation>Suche Dateien zum Vergleichen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Search for Files for Clean/Delete</source>
        <translation>Suche Dateien zum Bereinigen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Copy File %1 of %2</source>
        <translation>Kopiere Datei %1 von %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Compare File %1 of %2,</source>
        <translation>Vergleiche Datei %1 von %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Examine file %1 of %2.</source>
        <translation>Prüfe Datei %1 von %2</translation>
    </message>
    <message numerus="yes">
        <location line="+9"/>
        <source>Backup finished %n files copied</source>
        <translation>
            <numerusform>Gesichert: %n Datei kopiert</numerusform>
            <numerusform>Gesichert: %n Dateien kopiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>Restore finished %n Files write back</source>
        <translation>
            <numerusform>Wiederhergestellt: %n Datei</numerusform>
            <numerusform>Wiederhergestellt: %n Dateien</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Compare finished, no differences found</source>
        <translation>Verglichen: keine Unterschiede</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n Files gave Errors</source>
        <translation>
            <numerusform>Verglichen: %n Datei weicht ab</numerusform>
            <numerusform>Verglichen: %n Dateien weichen ab</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>Cleaning finished %1 of %n files deleted</source>
        <translation>
            <numerusform>Bereinigt: %1 von %n Datei gelöscht</numerusform>
            <numerusform>Bereinigt: %1 von %n Dateien gelöscht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+18"/>
        <source>%n files found.</source>
        <translation>
            <numerusform>%n Datei gefunden.</numerusform>
            <numerusform>%n Dateien gefunden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n Files found</source>
        <translation>
            <numerusform>%n Datei gefunden</numerusform>
            <numerusform>%n Dateien gefunden</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Nothing compared: the target folder is missing</source>
        <translation>Nichts verglichen: Der Zielordner fehlt</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Backup starts at %1</source>
        <translation>Sicherung beginnt um %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Korvisto closes at %1</source>
        <translation>Korvisto schließt um %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next Backup at %1</source>
        <translation>Nächste Sicherung am %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Backup started at %1</source>
        <translation>Sicherung beginnt um %1</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::BereinigenForm</name>
    <message>
        <location filename="../src/gui/run_dialogs.cpp" line="+91"/>
        <source>Clean from deleted Files</source>
        <translation>Sicherung von gelöschten Dateien bereinigen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Target Parition:</source>
        <translation>Ziellaufwerk:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Target|Sets the target Drive for Searching and Restore.</source>
        <translation>Ziel|Das Ziellaufwerk, auf dem gesucht und wiederhergestellt wird.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ok|Close Dialog ans Start Restore / Delete.</source>
        <translation>OK|Schließt den Dialog und startet die Wiederherstellung bzw. das Löschen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel|Cancel and close Dialog.</source>
        <translation>Abbrechen|Bricht ab und schließt den Dialog.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Help|Calls contextsensitive Help</source>
        <translation>Hilfe|Ruft die Hilfe zu diesem Dialog auf</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::Einstellungenformular</name>
    <message>
        <location filename="../src/gui/settings_dialog.cpp" line="+41"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Include copied Files in the Protokoll</source>
        <translation>Kopierte Dateien ins Protokoll aufnehmen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Close Korvisto after automatic Backup</source>
        <translation>Korvisto nach der automatischen Sicherung beenden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Prefix for ignored Folders</source>
        <translation>Präfix für übergangene Ordner</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Check Content with 32-Bit Hash</source>
        <translation>Inhalt mit 32-Bit-Prüfsumme vergleichen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Keep replaced and deleted files in</source>
        <translation>Ersetzte und gelöschte Dateien aufbewahren in</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Run automatic Backups at low Priority</source>
        <translation>Automatische Sicherungen mit niedriger Priorität ausführen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Back up when the Target Drive is connected</source>
        <translation>Sichern, sobald das Ziellaufwerk angeschlossen wird</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Install in the Autostartmenu:</source>
        <translation>Im Autostart-Menü eintragen:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Backup starts automatic after xx Minutes:</source>
        <translation>Automatischer Start der Sicherung nach Minuten:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pause after every copied file:</source>
        <translation>Pause nach jeder kopierten Datei:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exceute every</source>
        <translation>Sichern alle</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>0 is full speed; a pause leaves the disk to other programs between files.</source>
        <translation>0 ist volle Geschwindigkeit; eine Pause lässt die Platte zwischen den Dateien anderen Programmen.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Autostart|Install Korvisto in the Autostart menu.</source>
        <translation>Autostart|Korvisto im Autostart-Menü eintragen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Autostart|Installs Korvisto in the Autostart menu.</source>
        <translation>Autostart|Trägt Korvisto im Autostart-Menü ein.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start delay|Starts a Backup in automtaic Mode after this Time.</source>
        <translation>Startverzögerung|Startet im automatischen Modus nach dieser Zeit eine Sicherung.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pause|Make a Pause after every copied File. The Delay should bei in the time frame form some Millisekunds up to 100 ms .</source>
        <translation>Pause|Macht nach jeder kopierten Datei eine Pause. Sie sollte zwischen einigen Millisekunden und 100 ms liegen.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Days|Exceute Backup every xxx Days</source>
        <translation>Tage|Der Abstand der Sicherungen in Tagen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Prefix for ignored Folders|This part of the Folder is not included in the Target Path</source>
        <translation>Präfix für übergangene Ordner|Dieser Teil des Ordners wird nicht in den Zielpfad übernommen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Include copied Files in the Protokoll|If not marked, the messages include only failures.If marked, the messages about successful Copied Files are included</source>
        <translation>Kopierte Dateien ins Protokoll aufnehmen|Nicht markiert: die Meldungen enthalten nur Fehler. Markiert: auch die Meldungen über erfolgreich kopierte Dateien</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Automatic Close|Closes Korvisto if launched in Automatic Mode after the Backup</source>
        <translation>Automatisch beenden|Beendet Korvisto nach der Sicherung, wenn es im automatischen Modus gestartet wurde</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chack Content|Opens at Backup, Compare und Restore and hecks via Hash wether Sourcefiles and Targetfiles are identical</source>
        <translation>Inhalt prüfen|Öffnet beim Sichern, Vergleichen und Wiederherstellen die Dateien und prüft per Prüfsumme, ob Quell- und Zieldateien gleich sind</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Versions|Before a Backup replaces a File in the Target, or Clean deletes one, the old File is kept in this Folder, below a Folder named after the Run. Blank: nothing is kept</source>
        <translation>Versionen|Bevor eine Sicherung eine Datei im Ziel ersetzt oder die Bereinigung eine löscht, wird die alte Datei in diesem Ordner aufbewahrt, in einem Unterordner, der nach dem Lauf benannt ist. Leer: nichts wird aufbewahrt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Days|Kept Files older than this are deleted at the End of a Backup</source>
        <translation>Tage|Aufbewahrte Dateien, die älter sind, werden am Ende einer Sicherung gelöscht</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Low Priority|Backups of the automatic Mode leave the Processor and the Disks to the Programs you work with, and take their full Speed when nobody else needs them</source>
        <translation>Niedrige Priorität|Sicherungen im automatischen Modus lassen Prozessor und Platten den Programmen, mit denen Sie arbeiten, und laufen mit voller Geschwindigkeit, wenn niemand sonst sie braucht</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Drive connected|While Korvisto runs, a Backup starts when the Drive of the Target Folder is connected and the last Backup is older than the Days above</source>
        <translation>Laufwerk angeschlossen|Solange Korvisto läuft, startet eine Sicherung, sobald das Laufwerk des Zielordners angeschlossen wird und die letzte Sicherung älter ist als die Tage oben</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>OK|Close Dialog</source>
        <translation>OK|Schließt den Dialog</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Help|Call contextsensitive Help</source>
        <translation>Hilfe|Ruft die Hilfe zu diesem Dialog auf</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+12"/>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>for</source>
        <translation>für</translation>
    </message>
    <message>
        <location line="+88"/>
        <source>&quot;%1&quot; is not a number. The field keeps its value %2.</source>
        <translation>„%1“ ist keine Zahl. Das Feld behält seinen Wert %2.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>A Value of less than 10 Minutes means a Deactivation of the Automatic Close
This is necessary that you can open the Main Windows after the Start.
If You want no automatic Backup insert 0 as delay</source>
        <translation>Ein Wert unter 10 Minuten schaltet das automatische Beenden ab.
So können Sie nach dem Start das Hauptfenster öffnen.
Wenn Sie keine automatische Sicherung wollen, geben Sie 0 als Verzögerung ein.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The versions folder %1 cannot be created: %2</source>
        <translation>Der Versionsordner %1 kann nicht angelegt werden: %2</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::HelpWindow</name>
    <message>
        <location filename="../src/gui/help_window.cpp" line="+23"/>
        <source>Korvisto Help</source>
        <translation>Korvisto-Hilfe</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Forward</source>
        <translation>&amp;Vor</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>C&amp;lose</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::KorvistoMainForm</name>
    <message>
        <location filename="../src/gui/main_window.cpp" line="+208"/>
        <source>The default configuration cannot be read: %1
Korvisto starts with an empty job list.</source>
        <translation>Die Standardkonfiguration kann nicht gelesen werden: %1
Korvisto startet mit einer leeren Auftragsliste.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The default configuration %1 was damaged: it had not been written completely.</source>
        <translation>Die Standardkonfiguration %1 war beschädigt: Sie war nicht vollständig geschrieben worden.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The default configuration %1 was missing.</source>
        <translation>Die Standardkonfiguration %1 fehlte.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>no target folder</source>
        <translation>kein Zielordner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the target folder %1</source>
        <translation>der Zielordner %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Korvisto has restored it from its backup copy %1: %2 and %3, with the settings.</source>
        <translation>Korvisto hat sie aus ihrer Sicherungskopie %1 wiederhergestellt: %2 und %3, mit den Einstellungen.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 source folder</source>
        <translation>%1 Quellordner</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 source folders</source>
        <translation>%1 Quellordner</translation>
    </message>
    <message>
        <location line="+63"/>
        <source>No Default Configuration exists
Should the actual Settings saved as Defaults?</source>
        <translation>Es gibt keine Standardkonfiguration.
Sollen die aktuellen Einstellungen als Standard gespeichert werden?</translation>
    </message>
    <message>
        <location filename="../src/gui/main_window_commands.cpp" line="+144"/>
        <source>Configurations (*.ini);;All Files (*)</source>
        <translation>Konfigurationen (*.ini);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Open Configuration</source>
        <translation>Konfiguration laden</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Save Configuration</source>
        <translation>Konfiguration speichern</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Should the Values of the Editfields append to the List?</source>
        <translation>Sollen die Werte der Eingabefelder an die Liste angefügt werden?</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Should the Values of the Editfields write back to the List?</source>
        <translation>Sollen die Werte der Eingabefelder in die Liste zurückgeschrieben werden?</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Default configuration saved: %1</source>
        <translation>Standardkonfiguration gespeichert: %1</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>You have changed the Edit-Fields.
Should this Change write back in the Table?</source>
        <translation>Sie haben die Eingabefelder geändert.
Soll die Änderung in die Tabelle zurückgeschrieben werden?</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Folder not found</source>
        <translation>Ordner nicht gefunden</translation>
    </message>
    <message>
        <location filename="../src/gui/main_window_run_controls.cpp" line="+31"/>
        <location line="+20"/>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Backup</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compare</source>
        <translation>Vergleichen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clean</source>
        <translation>Bereinigen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Run commands</source>
        <translation>Befehle ausführen</translation>
    </message>
    <message>
        <location filename="../src/gui/main_window_status.cpp" line="+82"/>
        <source>Show Application</source>
        <translation>Fenster anzeigen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Start Backup</source>
        <translation>Sicherung starten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start Restore</source>
        <translation>Wiederherstellung starten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start Selective Restore</source>
        <translation>Auswahl wiederherstellen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start Compare</source>
        <translation>Vergleich starten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start Clean/Delete</source>
        <translation>Bereinigung starten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Versions…</source>
        <translation>Versionen…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Messages</source>
        <translation>Meldungen anzeigen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location filename="../src/gui/main_window_target_watch.cpp" line="+31"/>
        <source>Backup starts</source>
        <translation>Sicherung startet</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>The target folder %1 is connected.</source>
        <translation>Der Zielordner %1 ist angeschlossen.</translation>
    </message>
    <message>
        <location filename="../src/gui/main_window_widgets.cpp" line="+47"/>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Target Folder:</source>
        <translation>&amp;Zielordner:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Target Folder|The Folder, where the Backup is stored</source>
        <translation>Zielordner|Der Ordner, in dem die Sicherung liegt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Target Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Source Files and Folders</source>
        <translation>Quelldateien und -ordner</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Source Folder:</source>
        <translation>&amp;Quellordner:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Source Folder|The Folder from which the Files were copied</source>
        <translation>Quellordner|Der Ordner, aus dem die Dateien kopiert werden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Source Folder</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Source folder|Folder from which the Files are backed up</source>
        <translation>Quellordner|Ordner, aus dem die Dateien gesichert werden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Filtermask:</source>
        <translation>Filtermaske:</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Filterstring|Mask for the files which are copied. Separate multiple Masks for one folder with an semicolon (;)</source>
        <translation>Filtermaske|Maske für die Dateien, die kopiert werden. Mehrere Masken für einen Ordner trennen Sie mit Semikolon (;)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Exclude this Folder?</source>
        <translation>Diesen Ordner ausschließen?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Exclude|Do not save this Folder</source>
        <translation>Ausschließen|Diesen Ordner nicht sichern</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Append</source>
        <translation>Anfügen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Delete|Deletes the marked line from the list</source>
        <translation>Löschen|Löscht die markierte Zeile aus der Liste</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Append|Appends the Values in the Editfields at the end of the list</source>
        <translation>Anfügen|Fügt die Werte der Eingabefelder am Ende der Liste an</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Change|Replaces the Values in the marked line with the Values in the Edit fields</source>
        <translation>Ändern|Ersetzt die Werte der markierten Zeile durch die Werte der Eingabefelder</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Folder- and Filterlist</source>
        <translation>Ordner- und Filterliste</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Folder- and Filterlist|List which contains the Folders and the included Files (by Mask) which were backuped</source>
        <translation>Ordner- und Filterliste|Liste der Ordner und der (per Maske) eingeschlossenen Dateien, die gesichert werden</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>No folders to back up yet. Choose the target folder, type a source folder and click Append, then Backup (Ctrl+B).</source>
        <translation>Noch keine Ordner zum Sichern. Wählen Sie den Zielordner, geben Sie einen Quellordner ein und klicken Sie auf „Anfügen“, dann auf „Sichern“ (Strg+B).</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save &amp;Default Configuration</source>
        <translation>Standard&amp;konfiguration speichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Save Configuration</source>
        <translation>Konfiguration &amp;speichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Open Configuration</source>
        <translation>Konfiguration &amp;laden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Minimize</source>
        <translation>&amp;Minimieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Close</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Action</source>
        <translation>&amp;Aktion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Backup</source>
        <translation>&amp;Sichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Restore selected</source>
        <translation>Auswahl wiederherstellen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Compare</source>
        <translation>&amp;Vergleichen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ver&amp;ify</source>
        <translation>&amp;Prüfen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Clean/&amp;Sweep</source>
        <translation>&amp;Bereinigen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Versions…</source>
        <translation>Ve&amp;rsionen…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Search &amp;&amp; &amp;Replace</source>
        <translation>&amp;Suchen &amp;&amp; Ersetzen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show &amp;Messages</source>
        <translation>&amp;Meldungen anzeigen</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+1"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Info</source>
        <translation>&amp;Info</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::Meldungsformular</name>
    <message>
        <location filename="../src/gui/messages_window.cpp" line="+61"/>
        <location line="+6"/>
        <source>Messages</source>
        <translation>Meldungen</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Save Messages</source>
        <translation>&amp;Meldungen speichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Action</source>
        <translation>&amp;Aktion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Clear Text</source>
        <translation>Text &amp;leeren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Copy to Clipboard</source>
        <translation>In die Zwischenablage &amp;kopieren</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+1"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Messages of the actual %1</source>
        <translation>Meldungen des aktuellen Laufs: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+4"/>
        <source>Messages of the last Backup</source>
        <translation>Meldungen der letzten Sicherung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No new Messages</source>
        <translation>Keine neuen Meldungen</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Save Messages</source>
        <translation>Meldungen speichern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The messages could not be saved:
%1</source>
        <translation>Die Meldungen konnten nicht gespeichert werden:
%1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Marked Text was copied into the Clipboard</source>
        <translation>Der markierte Text wurde in die Zwischenablage kopiert</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::MomentChooser</name>
    <message>
        <location filename="../src/gui/moment_chooser.cpp" line="+45"/>
        <source>A&amp;s of:</source>
        <translation>Stand &amp;vom:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Moment whose state is shown</source>
        <translation>Zeitpunkt, dessen Stand gezeigt wird</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show the files as they are now, as they were before a run, or at another moment</source>
        <translation>Die Dateien zeigen, wie sie jetzt sind, wie sie vor einem Lauf waren oder zu einem anderen Zeitpunkt</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Date and time of the state shown</source>
        <translation>Datum und Uhrzeit des gezeigten Stands</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The date and time whose state is shown</source>
        <translation>Datum und Uhrzeit, deren Stand gezeigt wird</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>As it is now</source>
        <translation>Wie jetzt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Before the run of %1</source>
        <translation>Vor dem Lauf vom %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Another moment</source>
        <translation>Anderer Zeitpunkt</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::PathEdit</name>
    <message>
        <location filename="../src/gui/path_edit.cpp" line="+26"/>
        <location line="+1"/>
        <source>Choose a folder</source>
        <translation>Ordner wählen</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::RestoreForm</name>
    <message>
        <location filename="../src/gui/run_dialogs.cpp" line="-97"/>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Target drive:</source>
        <translation>Ziellaufwerk:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Target drive</source>
        <translation>Ziellaufwerk</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Target|Target drive for the Restore</source>
        <translation>Ziel|Ziellaufwerk für die Wiederherstellung</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hilfe</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Okay|Close Dialog and start with the restore run</source>
        <translation>OK|Schließt den Dialog und startet die Wiederherstellung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel|Close Dialog and do nothing</source>
        <translation>Abbrechen|Schließt den Dialog, ohne etwas zu tun</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Help|Calls contextsensitiv Help</source>
        <translation>Hilfe|Ruft die Hilfe zu diesem Dialog auf</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::RunFailures</name>
    <message>
        <location filename="../src/gui/run_failures.cpp" line="+16"/>
        <source>Errors of the last run</source>
        <translation>Fehler des letzten Laufs</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Show &amp;All Messages</source>
        <translation>Alle &amp;Meldungen anzeigen</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>1 problem in the last run:</source>
        <translation>1 Problem im letzten Lauf:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 problems in the last run:</source>
        <translation>%1 Probleme im letzten Lauf:</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::RunStatusBar</name>
    <message>
        <location filename="../src/gui/run_status_bar.cpp" line="+48"/>
        <source>Run progress</source>
        <translation>Fortschritt des Laufs</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Files and bytes done</source>
        <translation>Bearbeitete Dateien und Bytes</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Current file</source>
        <translation>Aktuelle Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last run</source>
        <translation>Letzter Lauf</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>Searching: %1 file found</source>
        <translation>Suche: %1 Datei gefunden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Searching: %1 files found</source>
        <translation>Suche: %1 Dateien gefunden</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Stopping after the current file…</source>
        <translation>Stoppt nach der aktuellen Datei…</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::SelectiveRestoreForm</name>
    <message>
        <location filename="../src/gui/run_dialogs.cpp" line="+16"/>
        <source>Selective Restore</source>
        <translation>Auswahl wiederherstellen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Folder which should be restored:</source>
        <translation>Ordner, der wiederhergestellt werden soll:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Folder which should be restored</source>
        <translation>Ordner, der wiederhergestellt werden soll</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore Path|Select a folder from the Backup or Source which should be restored</source>
        <translation>Wiederherstellungspfad|Wählen Sie einen Ordner der Sicherung oder der Quelle, der wiederhergestellt werden soll</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Okay|Close Dialog and start with the restore run</source>
        <translation>OK|Schließt den Dialog und startet die Wiederherstellung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel|Close Dialog and do nothing</source>
        <translation>Abbrechen|Schließt den Dialog, ohne etwas zu tun</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Help|Calls contextsensitiv Help</source>
        <translation>Hilfe|Ruft die Hilfe zu diesem Dialog auf</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Set Drive where the Traget Folder is</source>
        <translation>Laufwerk des Zielordners angeben</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Target Drive?</source>
        <translation>Ziellaufwerk?</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::SuchenErsetzenForm</name>
    <message>
        <location filename="../src/gui/search_replace_dialog.cpp" line="+20"/>
        <source>Replace only once</source>
        <translation>Nur einmal ersetzen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Search and Replace Foldernames</source>
        <translation>Ordnernamen suchen und ersetzen</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Search Text:</source>
        <translation>Suchtext:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replace Text:</source>
        <translation>Ersetzen durch:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>korvisto::gui::VersionsWindow</name>
    <message>
        <location filename="../src/gui/versions_window.cpp" line="+31"/>
        <source>Versions</source>
        <translation>Versionen</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>&amp;File or folder:</source>
        <translation>&amp;Datei oder Ordner:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>File or folder whose versions are listed</source>
        <translation>Datei oder Ordner, deren Versionen aufgeführt werden</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+1"/>
        <source>Choose a file</source>
        <translation>Datei wählen</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Kept versions</source>
        <translation>Aufbewahrte Versionen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Kept by run</source>
        <translation>Aufbewahrt vom Lauf</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Mirror&apos;s copy</source>
        <translation>Kopie im Spiegel</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Files as they were then</source>
        <translation>Die Dateien, wie sie damals waren</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+124"/>
        <source>Open a read-only copy of the version</source>
        <translation>Eine schreibgeschützte Kopie der Version öffnen</translation>
    </message>
    <message>
        <location line="-123"/>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore the version to its place</source>
        <translation>Die Version an ihrem Ort wiederherstellen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Restore &amp;to…</source>
        <translation>Wiederherstellen &amp;nach…</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+120"/>
        <source>Restore the version into another folder</source>
        <translation>Die Version in einen anderen Ordner wiederherstellen</translation>
    </message>
    <message>
        <location line="-118"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Help on this window</source>
        <translation>Hilfe zu diesem Fenster</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Close this window</source>
        <translation>Dieses Fenster schließen</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Versions of</source>
        <translation>Versionen von</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Versions are off: choose a folder for them in Settings (&quot;Keep replaced and deleted files in&quot;).</source>
        <translation>Versionen sind ausgeschaltet: Wählen Sie dafür in den Einstellungen einen Ordner („Ersetzte und gelöschte Dateien aufbewahren in“).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Give the full path of a file or folder that is backed up.</source>
        <translation>Geben Sie den vollständigen Pfad einer gesicherten Datei oder eines gesicherten Ordners an.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No place in the backup stands for %1.</source>
        <translation>%1 hat keine Entsprechung in der Sicherung.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>No version of %1 is kept.</source>
        <translation>Von %1 ist keine Version aufbewahrt.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 version kept of %1.</source>
        <translation>1 Version von %1 aufbewahrt.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 versions kept of %2.</source>
        <translation>%1 Versionen von %2 aufbewahrt.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Open a read-only copy of the file as it was then</source>
        <translation>Eine schreibgeschützte Kopie der Datei öffnen, wie sie damals war</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore the file or folder as it was then below a root folder</source>
        <translation>Die Datei oder den Ordner, wie sie damals waren, unter einem Stammordner wiederherstellen</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The version %1 could not be copied to be opened:
%2</source>
        <translation>Die Version %1 konnte zum Öffnen nicht kopiert werden:
%2</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>No program opens %1.</source>
        <translation>Kein Programm öffnet %1.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Replace %1 with its version of the run %2?
The file there now is kept as a version first.</source>
        <translation>Datei %1 durch ihre Version aus dem Lauf %2 ersetzen?
Die Datei, die jetzt dort liegt, wird zuvor als Version aufbewahrt.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>%1 exists. Replace it with the version of the run %2?</source>
        <translation>%1 gibt es schon. Durch die Version aus dem Lauf %2 ersetzen?</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Restored %1 from the run %2.</source>
        <translation>%1 aus dem Lauf %2 wiederhergestellt.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The version was not fully restored to %1; Show Messages says why.</source>
        <translation>Die Version wurde nicht vollständig nach %1 wiederhergestellt; „Meldungen anzeigen“ nennt den Grund.</translation>
    </message>
    <message>
        <location filename="../src/gui/versions_window_past.cpp" line="+13"/>
        <source>Choose a moment from %1 on, or As it is now.</source>
        <translation>Wählen Sie einen Zeitpunkt ab %1 oder „Wie jetzt“.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Only the files as they are now can be shown.</source>
        <translation>Nur die Dateien, wie sie jetzt sind, lassen sich zeigen.</translation>
    </message>
</context>
</TS>
