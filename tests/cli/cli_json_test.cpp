// The JSON answers of korvisto-cli as a script reads them: each one object on one line, with the
// same names for the same things in every command, and each name described in the manual page.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/json_answer.h"
#include "core/base/date_time.h"
#include "core/platform/clock.h"

namespace korvisto {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::ParseAnswer;
using testing::SetMtime;
using testing::Text;
using testing::WriteFile;

const std::regex kIsoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
const std::regex kIsoDate(R"(\d{4}-\d\d-\d\d)");

// Whether `text` names `name` as a word of its own.
bool Mentions(const std::string& text, const std::string& name) {
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !word(text[at - 1])) && (end == text.size() || !word(text[end]))) return true;
  }
  return false;
}

// The JSON ANSWERS section of the manual page.
std::string ManualJsonSection() {
  const std::string page = testing::ReadFile(KORVISTO_SOURCE_DIR "/data/man/korvisto-cli.1");
  const size_t start = page.find("\n.SH JSON ANSWERS\n");
  const size_t end = page.find("\n.SH ", start + 1);
  return start == std::string::npos ? "" : page.substr(start, end - start);
}

std::string TypeOf(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return "bool";
    case QJsonValue::Double:
      return "number";
    case QJsonValue::String:
      return "string";
    case QJsonValue::Array:
      return "array";
    case QJsonValue::Object:
      return "object";
    default:
      return "null";
  }
}

// Every member name of `object` and of the objects in it, with each value's type.
void CollectNames(const QJsonObject& object, std::multimap<std::string, std::string>& names) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    names.emplace(it.key().toStdString(), TypeOf(it.value()));
    if (it.value().isObject()) CollectNames(it.value().toObject(), names);
    for (const QJsonValue element : it.value().toArray()) {
      CollectNames(element.toObject(), names);
    }
  }
}

std::set<std::string> Keys(const QJsonObject& object) {
  std::set<std::string> keys;
  for (const QString& key : object.keys()) keys.insert(key.toStdString());
  return keys;
}

class CliJsonTest : public testing::CliTreeTest {
 protected:
  std::string versions() const { return dir_ / "versions"; }

  // A backup with versions on, then src/a.txt changed and backed up again (a run folder keeps
  // its old copy), changed once more, and src/sub/b.bin gone: each listing has something to list.
  void BackUpWithAVersion() {
    ASSERT_EQ(Run("set", {"versions", versions()}).status, 0);
    ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
    SetMtime(copy_of("src/a.txt"), 1'600'000'000);
    WriteFile(dir_ / "src/a.txt", "alpha, changed");
    ASSERT_EQ(Run("backup", {}).status, 0);
    WriteFile(dir_ / "src/a.txt", "third");
    fs::remove(dir_ / "src/sub/b.bin");
  }

  // The answer of korvisto-cli `args` --json, which exits with `status`.
  QJsonObject Answer(std::vector<std::string> args, int status) {
    args.push_back("--json");
    if (std::ranges::find(args, "-c") == args.end()) args.insert(args.end(), {"-c", config()});
    const CliResult result = testing::RunCli(args, Env());
    EXPECT_EQ(result.status, status) << result.out << result.err;
    return ParseAnswer(result.out);
  }
};

// Each answer holds the fields of every answer and its own, and a name means one kind of value in
// all of them; the manual page describes every name.
TEST_F(CliJsonTest, EveryAnswerUsesTheSameNamesForTheSameThings) {
  BackUpWithAVersion();
  const std::set<std::string> every = {"format", "command", "started", "exit_status", "seconds"};
  const std::set<std::string> counted = {"copied", "deleted",  "differences",
                                         "errors", "failures", "bytes"};
  const auto with = [&every](std::set<std::string> keys, const std::set<std::string>& more = {}) {
    keys.insert(every.begin(), every.end());
    keys.insert(more.begin(), more.end());
    return keys;
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    std::set<std::string> keys;
  } cases[] = {
      {{"show"},
       0,
       with({"config", "jobs", "target", "target_limits", "settings", "versions", "last_backup",
             "next_backup", "due"})},
      {{"check"}, 0, with({"config", "findings"})},
      {{"list"}, 0, with({"files"}, counted)},
      {{"versions"}, 0, with({"versions", "runs"})},
      {{"versions", dir_ / "src/a.txt"}, 0, with({"versions", "path", "kept"})},
      {{"backup", "-n"}, 0, with({"dry_run", "files"}, counted)},
      {{"restore", "--dry-run"}, 0, with({"dry_run", "files"}, counted)},
      {{"restore-folder", dir_ / "src", "-n"}, 0, with({"dry_run", "files"}, counted)},
      {{"clean", "-n"}, 0, with({"dry_run", "files"}, counted)},
      {{"compare"}, 1, with({}, counted)},
      {{"show", "-c", dir_ / "none.ini"}, 2, with({"message"})},
      {{"list", "--frobnicate"}, 2, with({"message"})},
  };
  const std::string manual = ManualJsonSection();
  ASSERT_FALSE(manual.empty());
  std::map<std::string, std::string> type_of;
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& word : c.args) trace += word + " ";
    SCOPED_TRACE(trace);
    const QJsonObject answer = Answer(c.args, c.status);
    EXPECT_EQ(Keys(answer), c.keys);
    EXPECT_EQ(answer["format"].toInt(), 2);
    EXPECT_EQ(answer["exit_status"].toInt(-1), c.status);
    EXPECT_EQ(Text(answer["command"]),
              c.args.front() == "list" && c.status == 2 ? "list" : c.args.front());
    EXPECT_TRUE(std::regex_match(Text(answer["started"]), kIsoTime)) << Text(answer["started"]);
    EXPECT_TRUE(answer["seconds"].isDouble());
    std::multimap<std::string, std::string> names;
    CollectNames(answer, names);
    for (const auto& [name, type] : names) {
      SCOPED_TRACE(name);
      // null stands for a value not there yet, of whatever kind.
      if (type != "null") {
        const auto [known, inserted] = type_of.emplace(name, type);
        EXPECT_EQ(known->second, type);
      }
      EXPECT_TRUE(Mentions(manual, name)) << name;
    }
  }
  // Times and dates are ISO 8601 wherever they stand.
  const QJsonObject versions = Answer({"versions", dir_ / "src/a.txt"}, 0);
  const QJsonArray kept = versions["kept"].toArray();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(std::regex_match(Text(kept[0].toObject()["time"]), kIsoTime));
  EXPECT_TRUE(std::regex_match(Text(kept[0].toObject()["modified"]), kIsoTime));
  const QJsonObject show = Answer({"show"}, 0);
  EXPECT_TRUE(std::regex_match(Text(show["last_backup"]), kIsoDate)) << Text(show["last_backup"]);
  EXPECT_TRUE(std::regex_match(Text(show["next_backup"]), kIsoDate)) << Text(show["next_backup"]);
}

// show --json says what show prints: the rows, the target, the settings and the dates.
TEST_F(CliJsonTest, ShowAnswersWithTheConfiguration) {
  QJsonObject show = Answer({"show"}, 0);
  EXPECT_EQ(Text(show["config"]), config());
  const QJsonArray jobs = show["jobs"].toArray();
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs[0].toObject()["row"].toInt(), 1);
  EXPECT_EQ(Text(jobs[0].toObject()["folder"]), dir_ / "src");
  EXPECT_EQ(Text(jobs[0].toObject()["mask"]), "*.*");
  EXPECT_EQ(jobs[0].toObject()["excluded"].toBool(true), false);
  EXPECT_EQ(Text(show["target"]), target());
  const QJsonObject settings = show["settings"].toObject();
  EXPECT_EQ(settings["pause_ms"].toInt(-1), 0);
  EXPECT_EQ(settings["interval_days"].toInt(), 7);
  EXPECT_EQ(Text(settings["prefix"]), "");
  EXPECT_TRUE(show["versions"].isNull());
  EXPECT_TRUE(show["last_backup"].isNull());
  EXPECT_TRUE(show["next_backup"].isNull());
  EXPECT_EQ(show["due"].toBool(false), true);

  ASSERT_EQ(Run("set", {"versions", versions(), "--days", "9"}).status, 0);
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  show = Answer({"show"}, 0);
  EXPECT_EQ(Text(show["versions"].toObject()["folder"]), versions());
  EXPECT_EQ(show["versions"].toObject()["days"].toInt(), 9);
  EXPECT_EQ(Text(show["last_backup"]), DateToIsoText(Now()));
  EXPECT_EQ(Text(show["next_backup"]), DateToIsoText(std::floor(Now()) + 7));
  EXPECT_EQ(show["due"].toBool(true), false);
}

// check --json gives the findings with their lines, and exits as check does.
TEST_F(CliJsonTest, CheckAnswersWithTheFindings) {
  EXPECT_EQ(Answer({"check"}, 0)["findings"].toArray().size(), 0);
  WriteFile(config(), testing::ReadFile(config()) + "Frobnicate=1\n");
  const QJsonObject check = Answer({"check"}, 1);
  EXPECT_EQ(Text(check["config"]), config());
  const QJsonArray findings = check["findings"].toArray();
  ASSERT_EQ(findings.size(), 1);
  EXPECT_EQ(findings[0].toObject()["line"].toInt(), 10);
  EXPECT_NE(Text(findings[0].toObject()["message"]).find("Frobnicate"), std::string::npos);
}

// list and the dry runs answer with the files they would list, and print no lines.
TEST_F(CliJsonTest, ListingsAnswerWithTheirFiles) {
  BackUpWithAVersion();
  const std::string a = dir_ / "src/a.txt";
  const std::string b = dir_ / "src/sub/b.bin";
  const std::string cafe = dir_ / "src/caf\\xE9.txt";  // escaped as in the lines
  struct Case {
    std::vector<std::string> args;
    std::set<std::string> files;  // each as from>to(action), or path
  } cases[] = {
      {{"list"}, {a + ">" + copy_of("src/a.txt"), cafe + ">" + target() + cafe}},
      {{"backup", "-n"}, {a + ">" + copy_of("src/a.txt")}},
      {{"restore", "-n", "--mode", "4"},
       {copy_of("src/a.txt") + ">" + a + "(replace)", target() + cafe + ">" + cafe + "(replace)",
        copy_of("src/sub/b.bin") + ">" + b + "(new)"}},
      {{"clean", "-n"}, {copy_of("src/sub/b.bin")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const QJsonObject answer = Answer(c.args, 0);
    EXPECT_EQ(answer["dry_run"].toBool(), c.args.front() != "list");
    std::set<std::string> files;
    for (const QJsonValue file : answer["files"].toArray()) {
      const QJsonObject entry = file.toObject();
      const std::string action = Text(entry["action"]);
      files.insert(entry.contains("path") ? Text(entry["path"])
                                          : Text(entry["from"]) + ">" + Text(entry["to"]) +
                                                (action.empty() ? "" : "(" + action + ")"));
    }
    EXPECT_EQ(files, c.files);
  }
}

// compare --json names each difference with its kind, whatever the kind.
TEST_F(CliJsonTest, CompareAnswersWithEachDifference) {
  fs::create_symlink("a.txt", dir_ / "src/link");
  WriteFile(dir_ / "src/same.txt", "same length");
  WriteFile(dir_ / "src/gone.txt", "copy to be a link");
  ASSERT_EQ(Run("backup", {"--yes"}).status, 0);
  WriteFile(dir_ / "src/a.txt", "alpha, longer");
  SetMtime(copy_of("src/sub/b.bin"), 1'600'000'000);
  const fs::file_time_type same_time = fs::last_write_time(dir_ / "src/same.txt");
  WriteFile(dir_ / "src/same.txt", "SAME LENGTH");
  fs::last_write_time(dir_ / "src/same.txt", same_time);
  fs::remove(dir_ / "src/link");
  fs::create_symlink("caf\xE9.txt", dir_ / "src/link");
  fs::remove(copy_of("src/gone.txt"));
  fs::create_symlink("a.txt", copy_of("src/gone.txt"));

  const QJsonObject answer = Answer({"compare", "--hash"}, 1);
  std::set<std::string> found;  // each as kind:path>copy
  for (const QJsonValue value : answer["differences"].toArray()) {
    const QJsonObject difference = value.toObject();
    found.insert(Text(difference["kind"]) + ":" + Text(difference["path"]) + ">" +
                 Text(difference["copy"]));
  }
  const auto source = [this](const std::string& name) {
    return "" + dir_ / name + ">" + copy_of(name);
  };
  EXPECT_EQ(found, (std::set<std::string>{
                       "length:" + source("src/a.txt"),
                       "time:" + source("src/sub/b.bin"),
                       "content:" + source("src/same.txt"),
                       "link:" + source("src/link"),
                       "missing:" + copy_of("src/gone.txt") + ">" + copy_of("src/gone.txt"),
                   }));
  EXPECT_EQ(answer["errors"].toInt(-1), 0);
  EXPECT_EQ(answer["failures"].toArray().size(), 0);
}

// Every answer of a scan lists its failures, each with its file and why, as its lines say
// them; past kFailuresListed of them only the count goes on.
TEST_F(CliJsonTest, RunsAnswerWithTheirFailures) {
  fs::create_directories(copy_of("src/a.txt"));  // no file can take the folder's place
  CliResult result = testing::RunCli({"backup", "--yes", "--json", "-c", config()}, Env());
  EXPECT_EQ(result.status, 1) << result.err;
  QJsonObject answer = ParseAnswer(result.out);
  EXPECT_EQ(answer["errors"].toInt(), 1);
  ASSERT_EQ(answer["failures"].toArray().size(), 1);
  const QJsonObject failure = answer["failures"][0].toObject();
  EXPECT_EQ(Text(failure["path"]), dir_ / "src/a.txt");
  EXPECT_EQ(Text(failure["other"]), copy_of("src/a.txt"));
  EXPECT_FALSE(Text(failure["reason"]).empty());
  EXPECT_NE(result.err.find(" (" + Text(failure["reason"]) + ")"), std::string::npos) << result.err;

  const int missing = 105;
  std::string rows;
  for (int row = 1; row <= missing; ++row) {
    const std::string n = std::to_string(row);
    rows += "Verzeichnis" + n + "=" + dir_ / ("missing" + n) + "\nFilter" + n + "=*.*\nAusschluss" +
            n + "=No\n";
  }
  WriteFile(config(), "[Verzeichnisse]\nAnzahl=" + std::to_string(missing) + "\n" + rows +
                          "Zielverzeichnis=" + target() + "\n");
  answer = Answer({"list"}, 1);
  EXPECT_EQ(answer["errors"].toInt(), missing);
  const QJsonArray failures = answer["failures"].toArray();
  ASSERT_EQ(failures.size(), 100);
  for (int i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(failures[i].toObject()["path"]), dir_ / ("missing" + std::to_string(i + 1)));
    EXPECT_EQ(Text(failures[i].toObject()["reason"]), "folder not found");
  }
}

// A command that cannot run still answers, with why.
TEST_F(CliJsonTest, RefusalsAnswerWithTheirMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"versions"}, "versions are off in " + config()},
      {{"show", "-c", dir_ / "none.ini"},
       "cannot find the configuration file " + dir_ / "none.ini"},
      {{"check", "-c", dir_ / "none.ini"}, "cannot find the configuration file"},
      {{"list", "--frobnicate"}, "unknown option --frobnicate"},
      {{"versions", "--null"}, "--json excludes --null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const QJsonObject answer = Answer(c.args, 2);
    EXPECT_TRUE(Text(answer["message"]).starts_with(c.message)) << Text(answer["message"]);
  }
}

}  // namespace
}  // namespace korvisto
