// A source tree, its configuration and a home folder of its own, for running korvisto-cli.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/temp_dir.h"

namespace korvisto::testing {

// Gives each test a fresh source tree, a job.ini naming it and a backup folder as target, all
// below one temporary folder. The constructor writes them; a test may then edit the tree or
// redirect the target, calls Run to start the program on that configuration, and checks the copies
// with copy_of or ExpectMirrored.
class CliTreeTest : public ::testing::Test {
 protected:
  CliTreeTest() {
    MakeDirs(home());
    WriteFile(dir_ / "src/a.txt", "alpha");
    WriteFile(dir_ / "src/sub/b.bin", std::string(100000, 'b'));
    // The lone byte E9 is not valid UTF-8, so this name shows whether file names pass through as
    // raw bytes.
    WriteFile(dir_ / "src/caf\xE9.txt", "latin-1 name");
    chmod((dir_ / "src/sub/b.bin").c_str(), 0640);
    WriteFile(config(),
              "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=0\n[Verzeichnisse]\nAnzahl=1\n"
              "Verzeichnis1=" +
                  dir_ / "src" +
                  "\nFilter1=*.*\nAusschluss1=No\n"
                  "Zielverzeichnis=" +
                  target() + "\n");
  }

  std::string home() const { return dir_ / "home"; }
  std::string runtime() const { return dir_ / "runtime"; }
  std::string app_data() const { return home() + "/.config/Tandrel/korvisto/"; }
  std::string config() const { return dir_ / "job.ini"; }
  std::string target() const { return dir_ / "backup"; }
  // The copy keeps the source's absolute path below the target: /t/src/a.txt goes to
  // /t/backup/t/src/a.txt. SetTarget does not change this result.
  std::string copy_of(const std::string& name) const { return target() + dir_ / name; }

  // Makes `folder` the configuration's target folder.
  void SetTarget(const std::string& folder) {
    std::string text = ReadFile(config());
    // 16 is the length of the key with its "=", which must be in the file.
    const size_t value = text.find("Zielverzeichnis=") + 16;
    text.replace(value, text.find_first_of("\r\n", value) - value, folder);
    WriteFile(config(), text);
  }

  std::map<std::string, std::optional<std::string>> Env() const {
    return {{"HOME", home()},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"XDG_RUNTIME_DIR", runtime()},
            {"LC_ALL", "C"}};
  }
  // Runs `command` on the tree's configuration with `args`.
  CliResult Run(const std::string& command, std::vector<std::string> args,
                const WhileRunning& while_running = nullptr,
                const std::vector<std::string>& launcher = {}) {
    // Run("backup", {"--yes"}) becomes backup --config job.ini --yes, with the full path of
    // job.ini.
    args.insert(args.begin(), {command, "--config", config()});
    return RunCli(args, Env(), while_running, "", launcher);
  }

  // Copy and source agree in content, modification time and permission bits.
  void ExpectMirrored(const std::string& name) {
    SCOPED_TRACE(name);
    struct stat source, copy;
    // A failed ASSERT leaves only this method; the calling test goes on.
    ASSERT_EQ(stat((dir_ / name).c_str(), &source), 0);
    ASSERT_EQ(stat(copy_of(name).c_str(), &copy), 0);
    EXPECT_EQ(ReadFile(copy_of(name)), ReadFile(dir_ / name));
    EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
    EXPECT_EQ(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
    EXPECT_EQ(copy.st_mode, source.st_mode);
  }

  TempDir dir_;
};

}  // namespace korvisto::testing
