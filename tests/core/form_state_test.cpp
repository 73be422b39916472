/*
 * Checks that the values of a form's controls survive being stored in an INI file and loaded
 * again, and that a damaged file is replaced by its backup. Fake controls hold their values in
 * memory; saving writes them to a section named after the form, and loading puts them back through
 * the setters. Two flags steer loading: a marker in [Check] says that the file was written to its
 * end, and one in the form's section says that the form was stored. A file with the marker is
 * copied to the backup on loading; one without it gives way to a whole backup if there is one. The
 * tests therefore depend on the order of saving, damaging and loading.
 */
#include "core/config/form_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/config/file_error.h"
#include "core/config/ini_document.h"
#include "core/platform/file_system.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// What a control shows; each kind uses only the fields its accessors reach.
struct Values {
  std::string text{};
  double number = 0;
  int32_t index = 0;
  bool checked = false;
  std::vector<bool> items{};  // check list ticks

  // Compares all fields, so a round trip also fails if loading changes a field that the control's
  // kind does not use.
  bool operator==(const Values&) const = default;
  // GoogleTest finds this by its name and argument type and prints values with it when a
  // comparison fails.
  friend void PrintTo(const Values& v, std::ostream* os) {
    *os << "{text \"" << v.text << "\", number " << v.number << ", index " << v.index
        << ", checked " << v.checked << ", items";
    for (const bool item : v.items) *os << ' ' << item;
    *os << '}';
  }
};

// Keeps what a real control would show in `values`, which the tests set and read directly, past
// the interface that saving and loading use.
struct FakeControl : StoredControl {
  FakeControl(std::string name, ControlKind kind, Values values)
      : name(std::move(name)), kind(kind), values(std::move(values)) {}

  std::string Name() const override { return name; }
  ControlKind Kind() const override { return kind; }
  std::string Text() const override { return values.text; }
  void SetText(const std::string& text) override { values.text = text; }
  double Number() const override { return values.number; }
  void SetNumber(double number) override { values.number = number; }
  int32_t Index() const override { return values.index; }
  // The order of loading matters for a combo box: the index has to be set before the text. With
  // index 2 and text "edited", the other order would end with "item 2".
  void SetIndex(int32_t index) override {
    values.index = index;
    // Like a real combo box, choosing an item shows its text.
    if (kind == ControlKind::kComboBox) values.text = "item " + std::to_string(index);
  }
  bool Checked() const override { return values.checked; }
  void SetChecked(bool checked) override { values.checked = checked; }
  int32_t ItemCount() const override { return static_cast<int32_t>(values.items.size()); }
  // at() throws for an index past the end, so an access beyond the list fails the test instead of
  // going unnoticed.
  bool ItemChecked(int32_t i) const override { return values.items.at(i); }
  void SetItemChecked(int32_t i, bool checked) override { values.items.at(i) = checked; }

  std::string name;
  ControlKind kind;
  Values values;
};

// The pointers own nothing and hold until `controls` grows or goes away, so Save and Load make
// them anew for the call.
std::vector<StoredControl*> Pointers(std::vector<FakeControl>& controls) {
  std::vector<StoredControl*> pointers;
  for (FakeControl& control : controls) pointers.push_back(&control);
  return pointers;
}

constexpr char kSettings[] = "Einstellungenformular";

// The settings dialog with its values on first start.
std::vector<FakeControl> SettingsControls() {
  // The order is relied on twice: tests reach "startminuten", "Sekunden" and "tage" as 0, 1 and 2,
  // and the keys in `kStoredSettings` follow it.
  return {
      {"startminuten", ControlKind::kNumericEdit, {.number = 0}},
      {"Sekunden", ControlKind::kNumericEdit, {.number = 10}},
      {"tage", ControlKind::kNumericEdit, {.number = 7}},
      {"ausfuehrlich", ControlKind::kCheckBox, {.checked = false}},
      {"closeafterbackup", ControlKind::kCheckBox, {.checked = false}},
      {"prefix", ControlKind::kEdit, {.text = ""}},
      {"Hash", ControlKind::kCheckBox, {.checked = false}},
  };
}

// The exact bytes of a stored form: CRLF line ends, the presence flag before the values, ticks as
// 0 or 1, whole numbers without decimals, and a blank line after each section. The [Check] marker
// comes last here because the file was new.
constexpr char kStoredSettings[] =
    "[Einstellungenformular]\r\nSektionVorhanden=1\r\nstartminuten=0\r\nSekunden=10\r\ntage=7\r\n"
    "ausfuehrlich=0\r\ncloseafterbackup=0\r\nprefix=\r\nHash=0\r\n\r\n"
    "[Check]\r\nWroteSuccesful=1\r\n\r\n";

class FormStateTest : public ::testing::Test {
 protected:
  void Save(const std::string& form, std::vector<FakeControl>& controls) {
    SaveFormState(form, Pointers(controls), file_, locale_);
  }
  void Load(const std::string& form, std::vector<FakeControl>& controls) {
    LoadFormState(form, Pointers(controls), file_, locale_);
  }
  // The value of `tage` after loading the settings dialog.
  double LoadedTage() {
    // The file never holds -1 in these tests, so a result of -1 would mean that loading left the
    // field alone.
    std::vector<FakeControl> controls = SettingsControls();
    controls[2].values.number = -1;
    Load(kSettings, controls);
    return controls[2].values.number;
  }

  // Members are initialized in the order they are declared, so `dir_` must stay ahead of the two
  // paths built from it.
  TempDir dir_;
  const std::string file_ = dir_ / "korvisto.ini";
  const std::string backup_ = dir_ / "korvisto.bak";
  Locale locale_;
};

TEST_F(FormStateTest, FirstStartLoadsNothingAndCreatesNothingUntilStored) {
  std::vector<FakeControl> controls = SettingsControls();
  Load(kSettings, controls);
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(controls[i].values, SettingsControls()[i].values) << controls[i].name;
  }
  // Loading from a file that does not exist must not leave an empty one behind, nor a backup of
  // it.
  EXPECT_FALSE(FileExists(file_));
  EXPECT_FALSE(FileExists(backup_));

  // Numeric fields store their number, not their text.
  controls[0].values.text = "ignored";
  Save(kSettings, controls);
  EXPECT_EQ(ReadFile(file_), kStoredSettings);
}

TEST_F(FormStateTest, BackupNameReplacesTheExtension) {
  struct Case {
    const char* file;
    const char* backup;
  };
  // The dot in "dir.d" belongs to the folder. Cutting the path at its last dot would give
  // "dir.bak" instead of "dir.d/plain.bak".
  const Case cases[] = {
      {"korvisto.ini", "korvisto.bak"},
      {"plain", "plain.bak"},
      {"dir.d/plain", "dir.d/plain.bak"},
  };
  testing::MakeDirs(dir_ / "dir.d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(dir_ / c.file, kStoredSettings);
    std::vector<FakeControl> controls = SettingsControls();
    // The file carries the marker, so loading it is enough to make the backup whose name is
    // checked.
    LoadFormState(kSettings, Pointers(controls), dir_ / c.file, locale_);
    EXPECT_TRUE(FileExists(dir_ / c.backup));
  }
}

TEST_F(FormStateTest, LoadWithMarkerCreatesOrRefreshesBackup) {
  std::vector<FakeControl> controls = SettingsControls();
  Save(kSettings, controls);
  // The first round must run without a backup. The second overwrites the one it left with other
  // content, to show that an existing backup is renewed as well.
  for (const bool stale_backup : {false, true}) {
    SCOPED_TRACE(stale_backup ? "stale backup" : "no backup");
    if (stale_backup) WriteFile(backup_, "[Old]\r\nx=1\r\n");
    Load(kSettings, controls);
    EXPECT_EQ(ReadFile(backup_), kStoredSettings);
    EXPECT_EQ(ReadFile(file_), kStoredSettings);
  }
}

TEST_F(FormStateTest, FileWithoutMarkerIsReplacedByBackupBeforeReading) {
  // A section that belongs to no form, to show that saving keeps it and that the backup brings it
  // back.
  WriteFile(file_, "[Verzeichnisse]\r\nQuelle=/home/a\r\n\r\n");
  std::vector<FakeControl> controls = SettingsControls();
  Save(kSettings, controls);
  const std::string complete = ReadFile(file_);
  Load(kSettings, controls);  // makes the backup

  // A store cut off: the marker and the other sections missing, a value changed.
  WriteFile(file_, "[Einstellungenformular]\r\nSektionVorhanden=1\r\ntage=99\r\n");
  // 7 comes from the backup; 99 would mean that the cut-off file was read before it was replaced.
  EXPECT_EQ(LoadedTage(), 7);
  EXPECT_EQ(ReadFile(file_), complete);
  EXPECT_EQ(IniDocument::Load(file_).ReadString("Verzeichnisse", "Quelle", ""), "/home/a");
}

TEST_F(FormStateTest, FileWithoutMarkerAndWithoutBackupIsReadAsItStands) {
  // Without the marker and without a backup, the values in the file are still better than none: 99
  // is loaded. The file stays as it is, and no backup is made of it, since it may be incomplete.
  const std::string content = "[Einstellungenformular]\r\nSektionVorhanden=1\r\ntage=99\r\n";
  WriteFile(file_, content);
  EXPECT_EQ(LoadedTage(), 99);
  EXPECT_EQ(ReadFile(file_), content);
  EXPECT_FALSE(FileExists(backup_));
}

TEST_F(FormStateTest, UnreadableOrMissingNumberLeavesFieldAsItIs) {
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {{"letters", "tage=abc\r\n"}, {"missing", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker is there, so the file counts as whole and the odd line reaches the loading code.
    WriteFile(file_, std::string("[Einstellungenformular]\r\nSektionVorhanden=1\r\n") + c.line +
                         "Sekunden=30\r\n[Check]\r\nWroteSuccesful=1\r\n");
    std::vector<FakeControl> controls = SettingsControls();
    Load(kSettings, controls);
    // 7 is the value the control starts with, not 0 as a failed conversion might give. "Sekunden"
    // goes from 10 to 30, so one bad entry does not stop the rest.
    EXPECT_EQ(controls[2].values.number, 7);
    EXPECT_EQ(controls[1].values.number, 30) << "the form was not read at all";
  }
}

TEST_F(FormStateTest, NumbersUseTheLocaleSeparator) {
  struct Case {
    char separator;
    const char* stored;
  };
  const Case cases[] = {{'.', "2.5"}, {',', "2,5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Saving and loading share `locale_`, so the number is written and read with the same
    // separator.
    locale_.decimal_separator = c.separator;
    std::vector<FakeControl> controls = {{"Faktor", ControlKind::kNumericEdit, {.number = 2.5}}};
    Save("F", controls);
    EXPECT_EQ(IniDocument::Load(file_).ReadString("F", "Faktor", ""), c.stored);

    controls[0].values.number = 0;
    Load("F", controls);
    EXPECT_EQ(controls[0].values.number, 2.5);
  }
}

TEST_F(FormStateTest, QuotedTextKeepsItsQuotes) {
  const std::string quoted = "\"Backup vom Montag\"";
  std::vector<FakeControl> controls = {{"prefix", ControlKind::kEdit, {.text = quoted}}};
  Save("F", controls);
  // Looking into the file as well as at the loaded control shows that the quotes are kept on both
  // ways, not dropped on one and added again on the other.
  EXPECT_EQ(IniDocument::Load(file_).ReadString("F", "prefix", ""), quoted);

  controls[0].values.text = "";
  Load("F", controls);
  EXPECT_EQ(controls[0].values.text, quoted);
}

TEST_F(FormStateTest, FormsShareTheMarkerAndKeepTheirPlaces) {
  std::vector<FakeControl> first = {{"x", ControlKind::kEdit, {.text = "a1"}}};
  std::vector<FakeControl> second = {{"y", ControlKind::kEdit, {.text = "b1"}}};
  Save("A", first);
  Save("B", second);
  first[0].values.text = "a2";
  // Saving "A" again must change its section in place. The first save created [A] and [Check], the
  // second put [B] behind them, so the marker ends up between the forms and is not written twice.
  Save("A", first);
  EXPECT_EQ(ReadFile(file_),
            "[A]\r\nSektionVorhanden=1\r\nx=a2\r\n\r\n"
            "[Check]\r\nWroteSuccesful=1\r\n\r\n"
            "[B]\r\nSektionVorhanden=1\r\ny=b1\r\n\r\n");

  first[0].values.text = "";
  second[0].values.text = "";
  Load("A", first);
  Load("B", second);
  EXPECT_EQ(first[0].values.text, "a2");
  EXPECT_EQ(second[0].values.text, "b1");
}

TEST_F(FormStateTest, EveryKindRoundTrips) {
  struct Case {
    const char* name;
    ControlKind kind;
    Values stored;
    Values other;  // what the control shows before loading
  };
  // The fractions, such as -12.25 and 41987.5625, are exact in binary, so they can be compared
  // with == after the way through text. Index -1 must survive too, though it names no item.
  const Case cases[] = {
      {"edit", ControlKind::kEdit, {.text = "C:/Daten"}, {.text = "x"}},
      {"labeled", ControlKind::kLabeledEdit, {.text = "Ziel"}, {}},
      {"path", ControlKind::kPathEdit, {.text = "/mnt/usb/"}, {.text = "/"}},
      {"numeric", ControlKind::kNumericEdit, {.number = -12.25}, {.number = 3}},
      // An edited text differs from the chosen item's text.
      {"combo", ControlKind::kComboBox, {.text = "edited", .index = 2}, {.text = "item 0"}},
      {"check", ControlKind::kCheckBox, {.checked = false}, {.checked = true}},
      {"menu", ControlKind::kMenuItem, {.checked = true}, {.checked = false}},
      {"radio", ControlKind::kRadioGroup, {.index = -1}, {.index = 1}},
      {"list", ControlKind::kListBox, {.index = 3}, {.index = 0}},
      {"track", ControlKind::kTrackBar, {.index = 7}, {.index = 2}},
      {"checklist",
       ControlKind::kCheckListBox,
       {.items = {true, false, true}},
       {.items = {false, true, false}}},
      {"datetime", ControlKind::kDateTimePicker, {.number = 41987.5625}, {.number = 1}},
  };
  std::vector<FakeControl> stored;
  std::vector<FakeControl> loaded;
  // The controls share one section, so their names have to differ.
  for (const Case& c : cases) {
    stored.emplace_back(c.name, c.kind, c.stored);
    loaded.emplace_back(c.name, c.kind, c.other);
  }
  Save("F", stored);
  Load("F", loaded);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The search cannot fail, as a control of this name was added for each case above.
    const auto found = std::ranges::find(loaded, std::string(c.name), &FakeControl::name);
    EXPECT_EQ(found->values, c.stored);
  }
}

TEST_F(FormStateTest, CheckListSetsOnlyItemsThatExist) {
  struct Case {
    const char* name;
    std::vector<bool> stored;
    std::vector<bool> before;
    std::vector<bool> after;
  };
  // Four stored ticks for two items: the first two are set and the rest ignored. One stored tick
  // for three items: item 0 is set, and items 1 and 2 keep what they showed, giving true, true,
  // false.
  const Case cases[] = {
      {"more stored", {true, true, true, true}, {false, false}, {true, true}},
      {"fewer stored", {true}, {false, true, false}, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FakeControl> controls = {
        {"Liste", ControlKind::kCheckListBox, {.items = c.stored}}};
    // The second round saves over the four ticks of the first. Were any of those left in the file,
    // item 2 would come back ticked.
    Save("F", controls);
    controls[0].values.items = c.before;
    Load("F", controls);
    EXPECT_EQ(controls[0].values.items, c.after);
  }
}

TEST_F(FormStateTest, SectionWithoutPresenceFlagIsNotLoaded) {
  for (const char* flag : {"", "SektionVorhanden=0\r\n"}) {
    SCOPED_TRACE(flag);
    // The file carries the marker, so the missing or zero flag alone keeps "stored" from replacing
    // "mine".
    WriteFile(file_, std::string("[F]\r\n") + flag + "x=stored\r\n[Check]\r\nWroteSuccesful=1\r\n");
    std::vector<FakeControl> controls = {{"x", ControlKind::kEdit, {.text = "mine"}}};
    Load("F", controls);
    EXPECT_EQ(controls[0].values.text, "mine");
  }
}

TEST_F(FormStateTest, UnreadableFileThrows) {
  std::vector<FakeControl> controls = SettingsControls();
  // The path names a folder, which exists but cannot be read as a file. Unlike a missing file,
  // that is reported rather than taken for a first start.
  EXPECT_THROW(LoadFormState(kSettings, Pointers(controls), dir_.path(), locale_), FileError);
}

TEST_F(FormStateTest, RepairSaysWhetherTheBackupTookThePlaceOfTheFile) {
  const std::string whole = "[Check]\r\nWroteSuccesful=1\r\n[Verzeichnisse]\r\nAnzahl=2\r\n";
  // Ends in the middle of a key and lacks the marker, as a store broken off would leave it.
  const std::string cut = "[Verzeichnisse]\r\nAnz";
  struct Case {
    const char* what;
    // nullopt means that the file does not exist, before the repair here and after it in
    // `file_after`.
    std::optional<std::string> file;
    std::optional<std::string> backup;
    FormStateRepair repair;
    std::optional<std::string> file_after;
  };
  // A backup is used when the file is missing or lacks the marker, and the result tells the two
  // apart. A cut file without a backup stays as it is and gives kNone, so kNone does not mean that
  // the file is whole.
  const Case cases[] = {
      {"whole file", whole, std::nullopt, FormStateRepair::kNone, whole},
      {"whole file, older backup", whole, cut, FormStateRepair::kNone, whole},
      {"cut file, whole backup", cut, whole, FormStateRepair::kDamagedRestored, whole},
      {"cut file, no backup", cut, std::nullopt, FormStateRepair::kNone, cut},
      {"no file, whole backup", std::nullopt, whole, FormStateRepair::kMissingRestored, whole},
      {"no file, no backup", std::nullopt, std::nullopt, FormStateRepair::kNone, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so the files of the case before have to go first; remove()
    // accepts that there may be none.
    std::filesystem::remove(file_);
    std::filesystem::remove(backup_);
    if (c.file) WriteFile(file_, *c.file);
    if (c.backup) WriteFile(backup_, *c.backup);
    EXPECT_EQ(RepairFormStateFile(file_), c.repair);
    EXPECT_EQ(FileExists(file_), c.file_after.has_value());
    if (c.file_after) {
      EXPECT_EQ(ReadFile(file_), *c.file_after);
    }
    // An empty optional equals no string, so the rows that end without a file or with the cut one
    // skip this. In the row with an older backup, the cut copy has to be replaced by the whole
    // file.
    if (c.file_after == whole) {
      // The file is whole again: the next repair leaves it and refreshes its copy from it.
      EXPECT_EQ(RepairFormStateFile(file_), FormStateRepair::kNone);
      EXPECT_EQ(ReadFile(backup_), whole);
    }
  }
}

}  // namespace
}  // namespace korvisto
