/*
 * Runs the command line program in a temporary folder and checks what it prints and how it ends,
 * above all for the list command. A test writes source files and INI text, mostly built by
 * Config(), and passes arguments to Run(), which gives the program a home folder inside the same
 * temporary folder. Runs that succeed are checked for status 0 and their output; refused ones for
 * status 2 and a message on the error stream. Two tests call RunCli directly, because they need
 * another user or another environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/cli_run.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::CliResult;
using testing::MakeDirs;
using testing::RunCli;
using testing::TempDir;
using testing::WriteFile;

class CliListTest : public ::testing::Test {
 protected:
  CliListTest() { MakeDirs(home()); }

  // Joining with / gives a string here and binds tighter than +, so b + dir_ / "src/a.doc" is b
  // followed by the whole path of the file.
  std::string home() const { return dir_ / "home"; }
  std::string default_config() const { return home() + "/.config/Tandrel/korvisto/korvisto.ini"; }

  CliResult Run(const std::vector<std::string>& args) {
    // XDG_CONFIG_HOME gets no value, so that the configuration is looked for under HOME, where
    // default_config() points. LC_ALL=C keeps the system's error texts untranslated for the
    // comparison with std::strerror.
    return RunCli(args, {{"HOME", home()}, {"XDG_CONFIG_HOME", std::nullopt}, {"LC_ALL", "C"}});
  }

  // A configuration with one job row per (folder, masks, flag).
  static std::string Config(const std::vector<std::array<std::string, 3>>& rows,
                            const std::string& target, const std::string& settings = "") {
    // The settings go first and must end with a line feed, or the section header would join their
    // last line.
    std::string text = settings + "[Verzeichnisse]\nAnzahl=" + std::to_string(rows.size()) + "\n";
    for (size_t i = 0; i < rows.size(); ++i) {
      // Keys count from 1: a single row {"/src", "*.*", "No"} gives Anzahl=1, Verzeichnis1=/src,
      // Filter1=*.* and Ausschluss1=No.
      const std::string n = std::to_string(i + 1);
      text += "Verzeichnis" + n + "=" + rows[i][0] + "\nFilter" + n + "=" + rows[i][1] +
              "\nAusschluss" + n + "=" + rows[i][2] + "\n";
    }
    return text + "Zielverzeichnis=" + target + "\n";
  }

  TempDir dir_;
};

// Masks are worked off one after another, each through the subfolders too: sub/d.doc comes before
// b.txt although its folder lies deeper.
TEST_F(CliListTest, PrintsTheCatalogueInScanOrder) {
  WriteFile(dir_ / "src/a.doc", "a");
  WriteFile(dir_ / "src/b.txt", "b");
  WriteFile(dir_ / "src/c.pdf", "c");
  WriteFile(dir_ / "src/sub/d.doc", "d");
  WriteFile(dir_ / "src/tmp/e.doc", "e");
  // The byte E9 followed by a dot is not valid UTF-8, so this name cannot be printed as it is.
  WriteFile(dir_ / "src/caf\xE9.txt", "latin-1 name");
  WriteFile(dir_ / "src/two\nlines.txt", "a line feed in the name");
  WriteFile(dir_ / "config.ini",
            Config({{dir_ / "src", "*.doc;*.txt", "No"}, {dir_ / "src/tmp", "*.*", "Yes"}},
                   dir_ / "backup"));
  const std::string b = dir_ / "backup";
  // The option is accepted after the command and before it, with its value as the next word or
  // behind an equals sign.
  for (const auto& args : {std::vector<std::string>{"list", "--config", dir_ / "config.ini"},
                           std::vector<std::string>{"--config=" + dir_ / "config.ini", "list"}}) {
    const CliResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string out = result.out;
    // Within one folder the order is the listing's; check each block.
    const std::string doc_block = dir_ / "src/a.doc" + " → " + b + dir_ / "src/a.doc\n" +
                                  dir_ / "src/sub/d.doc" + " → " + b + dir_ / "src/sub/d.doc\n";
    EXPECT_EQ(out.substr(0, doc_block.size()), doc_block);
    const std::string rest = out.substr(doc_block.size());
    EXPECT_NE(rest.find(dir_ / "src/b.txt" + " → " + b + dir_ / "src/b.txt\n"), std::string::npos);
    // Names are escaped: each entry stays one line of valid UTF-8.
    EXPECT_NE(rest.find(dir_ / "src/caf\\xE9.txt" + " → " + b + dir_ / "src/caf\\xE9.txt\n"),
              std::string::npos);
    EXPECT_NE(rest.find(dir_ / "src/two\\nlines.txt" + " → " + b + dir_ / "src/two\\nlines.txt\n"),
              std::string::npos);
    // Seven files are written and five listed: c.pdf fits no mask, and tmp/e.doc falls under the
    // row marked "Yes". An unescaped line feed in a name would raise the count.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
  }
}

// The prefix shows which settings won, since it is cut from the source path before the target is
// put in front. The command line beats the job's file, and the default configuration serves only
// where that file has no marked settings section.
TEST_F(CliListTest, SettingsComeFromTheFileThenTheDefaultConfigurationThenTheCommandLine) {
  WriteFile(dir_ / "home/anna/a.txt", "a");
  const std::string job = Config({{dir_ / "home/anna", "*.*", "No"}}, "/backup");
  const std::string stored = "[Einstellungenformular]\nSektionVorhanden=1\n";
  const std::string anna = stored + "prefix=" + dir_ / "home/anna" + "\n";
  const std::string home_prefix = stored + "prefix=" + dir_ / "home" + "\n";
  // Values that the window program's dialog would not take: the section was not written by it.
  const std::string unmarked = "[Einstellungenformular]\nprefix=" + dir_ / "home/anna" + "\n";
  // With this prefix a.txt lands at /backup/anna/a.txt; with the one in with.ini it lands at
  // /backup/a.txt.
  WriteFile(default_config(), home_prefix);
  WriteFile(dir_ / "with.ini", Config({{dir_ / "home/anna", "*.*", "No"}}, "/backup", anna));
  WriteFile(dir_ / "without.ini", job);
  WriteFile(dir_ / "unmarked.ini",
            Config({{dir_ / "home/anna", "*.*", "No"}}, "/backup", unmarked));
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"list", "--config", dir_ / "with.ini"}, "/backup/a.txt"},
      {{"list", "--config", dir_ / "without.ini"}, "/backup/anna/a.txt"},
      {{"list", "--config", dir_ / "unmarked.ini"}, "/backup/anna/a.txt"},
      {{"list", "--config", dir_ / "with.ini", "--prefix", " "},
       "/backup" + dir_ / "home/anna/a.txt"},
      {{"--config", dir_ / "without.ini", "list", "--prefix", dir_ / "home/anna/"},
       "/backup/a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    // The source side keeps its full path in every case; a blank prefix on the command line cuts
    // nothing from the target side either.
    EXPECT_EQ(result.out, dir_ / "home/anna/a.txt" + " → " + c.expected + "\n");
  }
}

TEST_F(CliListTest, UsesTheDefaultConfigurationAndChangesNoFile) {
  WriteFile(dir_ / "src/a.txt", "a");
  // An empty mask still lists a.txt.
  WriteFile(default_config(), Config({{dir_ / "src", "", "No"}}, dir_ / "backup"));
  const auto before = std::filesystem::last_write_time(default_config());
  const CliResult result = Run({"list", "--pause", "0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, dir_ / "src/a.txt" + " → " + dir_ / "backup" + dir_ / "src/a.txt\n");
  EXPECT_EQ(std::filesystem::last_write_time(default_config()), before);
  size_t files = 0;
  // The walk covers the home folder too, so a settings or log file left there would make the count
  // 3.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 2u);  // the source file and the configuration, nothing written besides
}

TEST_F(CliListTest, RefusesWhatCannotRun) {
  // A target or a folder made of blanks counts as none.
  WriteFile(dir_ / "no-target.ini", Config({{"/src", "*.*", "No"}}, "  "));
  WriteFile(dir_ / "no-rows.ini", Config({{" ", "*.*", "No"}}, "/backup"));
  // Written by hand because Config() takes Anzahl from the rows it gets; here the count alone, one
  // above the limit, must be refused.
  WriteFile(dir_ / "huge.ini", "[Verzeichnisse]\nAnzahl=100001\nZielverzeichnis=/backup\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"list", "--config", dir_ / "no-target.ini"}, "no target folder"},
      {{"list", "--config", dir_ / "no-rows.ini"}, "no folders to back up"},
      {{"list", "--config", dir_ / "huge.ini"}, "at most 100000"},
      {{"list", "--config", dir_ / "missing.ini"}, "cannot find the configuration file"},
      {{"list"},
       "cannot find the configuration file " + default_config() +
           "; 'korvisto-cli init' writes one"},
      {{"lst"}, "unknown command lst"},
      {{"list", "--frobnicate"}, "unknown option --frobnicate"},
      {{"list", "--pause", "soon"}, "--pause: needs a number"},
      {{"list", "--config"}, "--config needs a value: FILE"},
      {{"list", "extra"}, "unexpected word extra"},
      {{}, "no command given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    // Nothing may reach the output, where a caller would take it for catalogue lines.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

// A configuration file that the user may not reach is no missing one: each command that reads or
// edits it says why it cannot.
TEST_F(CliListTest, AConfigurationThatCannotBeReachedIsNotMissing) {
  // Only a privileged process can switch to another user, and root itself would pass the folder's
  // mode bits.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  // Others must be able to enter the outer folder, so that the refusal comes from "private" alone.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  const std::string config = dir_ / "private/config.ini";
  WriteFile(config, Config({{"/src", "*.*", "No"}}, "/backup"));
  ASSERT_EQ(chmod((dir_ / "private").c_str(), 0700), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", "--config", config},
        std::vector<std::string>{"check", "--config", config},
        std::vector<std::string>{"target", "/elsewhere", "--config", config}}) {
    SCOPED_TRACE(args.front());
    const CliResult result =
        RunCli(args, {{"HOME", home()}, {"XDG_CONFIG_HOME", std::nullopt}, {"LC_ALL", "C"}},
               nullptr, "", {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    // These are the customary codes for a command that cannot be run or is not found.
    if (result.status == 126 || result.status == 127) GTEST_SKIP() << "no setpriv";
    EXPECT_EQ(result.status, 2) << result.err;
    // A lookup that took every failure for absence would print this text.
    EXPECT_EQ(result.err.find("cannot find"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(std::strerror(EACCES)), std::string::npos) << result.err;
  }
}

TEST_F(CliListTest, HelpAndVersion) {
  const CliResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: korvisto-cli"), std::string::npos);
  // The default configuration as this environment has it.
  const CliResult elsewhere =
      RunCli({"--help"}, {{"HOME", home()}, {"XDG_CONFIG_HOME", dir_ / "xdg"}, {"COLUMNS", "200"}});
  // The closing bracket pins the end of the path, and the wide COLUMNS leaves room for it on one
  // line.
  EXPECT_NE(elsewhere.out.find(dir_ / "xdg/Tandrel/korvisto/korvisto.ini)"), std::string::npos)
      << elsewhere.out;
  // A mistake points at the help of its command.
  const CliResult mistake = Run({"list", "--frobnicate"});
  EXPECT_EQ(mistake.err,
            "korvisto-cli: unknown option --frobnicate\nTry 'korvisto-cli help list'.\n");
  // No configuration exists in this test, so the version is printed without one, even behind a
  // command.
  const CliResult version = Run({"list", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("korvisto-cli ") + KORVISTO_VERSION + "\n");
}

}  // namespace
}  // namespace korvisto
