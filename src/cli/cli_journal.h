// Messages for their reader: how severe a message is, and the systemd journal's priority marks.
//
// Run under systemd, standard output and error are the journal, and JOURNAL_STREAM names that
// stream by its device and inode. A line written there may begin with a syslog priority in angle
// brackets, which the journal keeps as the line's priority (sd-daemon(3)), so that
// `journalctl -p err` shows the failures alone.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvisto::cli {

enum class Severity {
  kError,    // a step failed, or the command could not do its job: <3>
  kWarning,  // something was passed over or not kept, the job went on: <4>
  kInfo,     // what the command did: <6>
};

// Whether `stream` (stdout or stderr) is the stream that JOURNAL_STREAM names.
bool IsJournal(FILE* stream);

// Whether standard output or standard error is the journal: the command runs as a service.
bool RunsUnderJournal();

// `text` (whole lines, each ending in '\n') as it is to be written to `stream`: on the journal
// each line begins with the priority of `severity`, elsewhere the text is unchanged.
std::string Marked(FILE* stream, Severity severity, std::string_view text);

// Writes "korvisto-cli: " + `message` as one line to standard error, marked with `severity`.
void Complain(Severity severity, const std::string& message);

}  // namespace korvisto::cli
