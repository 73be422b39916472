#include "cli/cli_options.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <set>

namespace korvisto::cli {
namespace {

struct CommandSpec {
  std::set<std::string> options;  // besides --config, --help and --version
  size_t arguments = 0;           // words the command takes after its name
};

const std::map<std::string, CommandSpec>& Commands() {
  static const std::map<std::string, CommandSpec> commands = {
      {"list", {{"--pause", "--prefix"}, 0}},
      {"backup",
       {{"--pause", "--prefix", "--hash", "--no-hash", "--dry-run", "--if-due", "--yes"}, 0}},
      {"restore",
       {{"--mode", "--to", "--dry-run", "--pause", "--prefix", "--hash", "--no-hash", "--yes"}, 0}},
      {"restore-folder",
       {{"--mode", "--to", "--dry-run", "--pause", "--prefix", "--hash", "--no-hash", "--yes"}, 1}},
      {"compare", {{"--pause", "--prefix", "--hash", "--no-hash", "--yes"}, 0}},
      {"clean", {{"--root", "--dry-run", "--max-delete", "--pause", "--prefix", "--yes"}, 0}},
  };
  return commands;
}

// A whole number from `min` to `max` for `option`; `what` names it in the message.
int32_t ParseNumber(const std::string& option, const std::string& text, int32_t min, int32_t max,
                    const std::string& what) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw UsageError(option + " needs " + what + ", not '" + text + "'");
  }
  return value;
}

}  // namespace

CliOptions ParseCommandLine(int argc, const char* const* argv) {
  CliOptions options;
  std::vector<std::string> words;
  std::vector<std::string> given;  // options as named on the line, to check against the command
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (options_ended || word.size() < 2 || word.compare(0, 2, "--") != 0) {
      words.push_back(std::move(word));
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    std::optional<std::string> inline_value;
    if (const size_t equals = word.find('='); equals != std::string::npos) {
      inline_value = word.substr(equals + 1);
      word.resize(equals);
    }
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= argc) throw UsageError(word + " needs a value");
      return argv[++i];
    };
    auto flag = [&]() {
      if (inline_value) throw UsageError(word + " takes no value");
      return true;
    };
    if (word == "--help") {
      options.help = flag();
    } else if (word == "--version") {
      options.version = flag();
    } else if (word == "--config") {
      options.config = value();
    } else if (word == "--pause") {
      options.pause = ParseNumber(word, value(), 0, INT32_MAX, "a number of milliseconds");
    } else if (word == "--mode") {
      options.mode = ParseNumber(word, value(), 0, 4, "a restore mode from 0 to 4");
    } else if (word == "--max-delete") {
      options.max_delete = ParseNumber(word, value(), 0, INT32_MAX, "a number of files");
    } else if (word == "--to") {
      options.to = value();
    } else if (word == "--root") {
      options.root = value();
    } else if (word == "--prefix") {
      options.prefix = value();
    } else if (word == "--hash" || word == "--no-hash") {
      if (options.hash && *options.hash != (word == "--hash")) {
        throw UsageError("--hash and --no-hash exclude each other");
      }
      options.hash = flag() && word == "--hash";
    } else if (word == "--dry-run") {
      options.dry_run = flag();
    } else if (word == "--if-due") {
      options.if_due = flag();
    } else if (word == "--yes") {
      options.yes = flag();
    } else {
      throw UsageError("unknown option " + word);
    }
    given.push_back(word);
  }
  if (options.help || options.version) return options;
  if (words.empty()) throw UsageError("no command given");

  options.command = words.front();
  options.arguments.assign(words.begin() + 1, words.end());
  const auto spec = Commands().find(options.command);
  if (spec == Commands().end()) throw UsageError("unknown command " + options.command);
  for (const std::string& option : given) {
    if (option != "--config" && !spec->second.options.contains(option)) {
      throw UsageError(options.command + " does not take " + option);
    }
  }
  if (options.if_due && options.dry_run) {
    throw UsageError("--if-due and --dry-run exclude each other");
  }
  if (options.arguments.size() > spec->second.arguments) {
    throw UsageError("unexpected word " + options.arguments[spec->second.arguments]);
  }
  if (options.arguments.size() < spec->second.arguments) {
    throw UsageError(options.command + " needs more arguments");
  }
  return options;
}

std::string UsageText() {
  return R"(Usage: korvisto-cli [--config FILE] COMMAND [OPTIONS]

Works on the job list and target folder of a configuration file, as the window
program does, without a display.

Commands:
  list        print every file that a backup would look at, one line each:
              SOURCE → PLACE IN THE BACKUP (nothing is copied or written)
  backup      copy every file that is missing from the backup or differs
              from its copy; prints the run log as it goes
  restore     copy the files of the backup back below a root folder
  restore-folder FOLDER
              restore one source folder (or a folder inside the backup,
              which stands for the source folder it holds)
  compare     report every file whose copy differs in length, time or
              (with --hash) content; changes nothing
  clean       delete from the backup every file whose source is gone

Options:
  --config FILE   the configuration file (default: the window program's
                  default configuration, ~/.config/Tandrel/korvisto/korvisto.ini)
  --pause MS      pause in milliseconds on entering each folder
                  (default: the configuration's setting, else 10)
  --prefix TEXT   leading folder part left out of backup paths
                  (default: the configuration's setting, else none)
  --hash          also compare contents by SHA-1 digest (backup, restore,
                  restore-folder, compare)
  --no-hash       compare by length and time only
  --dry-run       print what the command would copy (backup), write
                  (restore, restore-folder: BACKUP FILE → PLACE (new) or
                  (replace)) or delete (clean), one file a line, and change
                  nothing
  --max-delete N  delete nothing when more than N files would be deleted;
                  print the count instead and exit 1 (clean)
  --if-due        back up only when the last backup is older than the
                  interval of the settings (default 7 days); else print the
                  date of the next backup and change nothing (backup). With
                  no backup recorded yet, a backup is due
  --yes           go on when the target folder is missing (a backup
                  creates it)
  --mode N        restore mode (restore, restore-folder), default 0:
                    0 only missing files
                    1 missing files, and older ones in the source folder
                    2 missing files, and changed ones (needs --hash)
                    3 missing, older and changed files
                    4 overwrite all files with the backed-up files
  --to ROOT       root folder under which the source paths are re-created
                  (restore, restore-folder; default /, where they were)
  --root ROOT     root folder under which the sources are looked for
                  (clean; default /); must be an existing absolute folder
  --help          show this text
  --version       show the version

Options may stand before or after the command word.

Exit status:
  0    done without errors
  1    done, with errors: files that could not be copied or deleted, job
       folders that could not be scanned, differences found by compare,
       more files to delete than --max-delete allows, or the date or the
       message file could not be written
  2    could not run: bad command line, unreadable or incomplete
       configuration, refused root folder
  3    the target folder is not there (and --yes was not given)
  128+N  stopped by signal N (130 for SIGINT, 143 for SIGTERM)
)";
}

}  // namespace korvisto::cli
