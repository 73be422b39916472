// Names of one source folder that differ only in case, backed up onto a target that does not tell
// them apart: here a normal folder whose BackupTraits say it folds case, so that what the scan
// leaves out shows as missing copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/config/ini_document.h"
#include "core/platform/case_folding.h"
#include "core/runs/commands.h"
#include "support/engine_fixture.h"
#include "support/fault_os.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::WriteFile;

TEST(FoldCaseTest, FoldsAsAnUpCaseTableOfUtf16Units) {
  const struct {
    const char* a;
    const char* b;
    bool one;
  } cases[] = {
      {"readme.txt", "README.TXT", true},
      {"\xC3\x84.txt", "\xC3\xA4.txt", true},  // Ä, ä
      {"\xCE\xA3", "\xCF\x83", true},          // Σ, σ
      {"stra\xC3\x9F"
       "e",
       "STRASSE", false},                               // ß has no simple upper-case letter
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},  // Deseret 𐐀, 𐐨: two UTF-16 units each
      {"caf\xE9", "CAF\xE9", true},                     // a stray byte stands for itself
      {"caf\xE9", "caf\xC3\xA9", false},
      {"a.txt", "a.txt.bak", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.one);
  }
}

class CasePairsTest : public testing::EngineFixture {
 protected:
  CasePairsTest() {
    AddJobRow(dir_ / "src", "*.*", "No");
    testing::MakeDirs(target());
  }

  std::string config() const { return dir_ / "korvisto.ini"; }
  bool DateWritten() const { return IniDocument::Load(config()).ValueExists("Backup", "Datum"); }

  // Backs up the source tree, made afresh of `files` (each holding its own name), with the target
  // taken to fold case or not.
  ScanOutcome BackUp(const std::vector<std::string>& files, bool case_insensitive) {
    fs::remove_all(dir_ / "src");
    fs::remove_all(target());
    fs::remove(config());
    testing::MakeDirs(target());
    for (const std::string& file : files) WriteFile(src(file), file);
    engine_.RunMessages = RunLog();
    engine_.BackupTraits = {};
    engine_.BackupTraits.names.case_insensitive = case_insensitive;
    return ScanAndBackUp(engine_, jobs_, config());
  }

  // The log lines that contain `text`.
  std::vector<std::string> LinesWith(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : engine_.RunMessages.Lines().value()) {
      if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
  }

  // The files below the copy of the source tree, relative to it.
  std::set<std::string> Copies() const {
    std::set<std::string> copies;
    const fs::path root = copy_of("");
    if (!fs::exists(root)) return copies;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) copies.insert(fs::relative(entry.path(), root).string());
    }
    return copies;
  }

  testing::FakeHome home_;
  testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(CasePairsTest, TheFirstNameByByteOrderIsStoredAndEachOtherIsAnError) {
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> left_out;  // (left out, stored)
    std::set<std::string> copies;
  } cases[] = {
      {"two files", {"readme.txt", "README.txt"}, {{"readme.txt", "README.txt"}}, {"README.txt"}},
      {"three files",
       {"a.txt", "A.txt", "A.TXT"},
       {{"A.txt", "A.TXT"}, {"a.txt", "A.TXT"}},
       {"A.TXT"}},
      {"two folders", {"docs/y.txt", "Docs/x.txt"}, {{"docs", "Docs"}}, {"Docs/x.txt"}},
      {"a file and a folder", {"notes", "Notes/a.txt"}, {{"notes", "Notes"}}, {"Notes/a.txt"}},
      {"a pair in a subfolder",
       {"sub/b.txt", "sub/B.txt"},
       {{"sub/b.txt", "sub/B.txt"}},
       {"sub/B.txt"}},
      {"letters beyond ASCII",
       {"\xC3\xA4.txt", "\xC3\x84.txt"},
       {{"\xC3\xA4.txt", "\xC3\x84.txt"}},
       {"\xC3\x84.txt"}},
      {"no pair", {"a.txt", "a.txt.bak", "b.txt"}, {}, {"a.txt", "a.txt.bak", "b.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BackUp(c.files, true), ScanOutcome::kComplete);

    std::vector<std::string> expected;
    for (const auto& [left_out, stored] : c.left_out) {
      expected.push_back(src(left_out) + " and " + src(stored) +
                         " differ only in case; this target does not tell them apart");
    }
    std::vector<std::string> lines = LinesWith(" differ only in case");
    std::ranges::sort(lines);
    std::ranges::sort(expected);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Copies(), c.copies);
    for (const std::string& copy : c.copies) EXPECT_EQ(testing::ReadFile(copy_of(copy)), copy);

    const int32_t left_out = static_cast<int32_t>(c.left_out.size());
    EXPECT_EQ(engine_.Tally.not_stored, left_out);
    EXPECT_EQ(engine_.Tally.errors, left_out);
    EXPECT_EQ(LinesWith(std::to_string(left_out) + " names cannot be stored on this target").size(),
              left_out > 0 ? 1u : 0u);
    host_.Tick();
    const std::string n = std::to_string(left_out);
    EXPECT_EQ(host_.captions.back(),
              "Backup finished " + std::to_string(c.copies.size()) + " files copied" +
                  (left_out > 0 ? ", " + n + " errors (see the messages), " + n +
                                      " names cannot be stored on this target"
                                : ""));
    // Such names can never be stored: they alone do not keep the backup due.
    EXPECT_TRUE(DateWritten());
  }
}

TEST_F(CasePairsTest, ATargetThatTellsCaseApartStoresEveryName) {
  EXPECT_EQ(BackUp({"readme.txt", "README.txt", "docs/y.txt", "Docs/x.txt"}, false),
            ScanOutcome::kComplete);
  EXPECT_EQ(Copies(),
            (std::set<std::string>{"readme.txt", "README.txt", "docs/y.txt", "Docs/x.txt"}));
  EXPECT_TRUE(LinesWith("differ only in case").empty());
  EXPECT_TRUE(LinesWith("cannot be stored").empty());
  EXPECT_EQ(engine_.Tally.errors, 0);
  EXPECT_TRUE(DateWritten());
}

TEST_F(CasePairsTest, AnotherFailureBesidesAPairRecordsNoDate) {
  testing::FaultOs os;
  os.FailNth(testing::OsCall::kOpen, 1, EACCES, src("b.txt"));
  {
    const ScopedOs installed(os);
    EXPECT_EQ(BackUp({"readme.txt", "README.txt", "b.txt"}, true), ScanOutcome::kComplete);
  }
  EXPECT_EQ(os.Injected(testing::OsCall::kOpen), 1);
  EXPECT_EQ(engine_.Tally.errors, 2);
  EXPECT_EQ(engine_.Tally.not_stored, 1);
  EXPECT_EQ(Copies(), std::set<std::string>{"README.txt"});
  EXPECT_FALSE(DateWritten());
}

}  // namespace
}  // namespace korvisto
