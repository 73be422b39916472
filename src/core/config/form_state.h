// The store of dialog values: every input control of a dialog is written into one section of an
// INI file, named after the dialog, and read back from it. A marker written with every store
// ([Check] WroteSuccesful=1) detects a file that was not written completely; a ".bak" copy,
// refreshed on every load that finds the marker, then replaces it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/locale_formats.h"
#include "core/config/ini_document.h"

namespace korvisto {

// The kinds of control the store knows; any other control is left out.
enum class ControlKind {
  kEdit,            // text
  kNumericEdit,     // a number, also a text field: stored as text, then as the number
  kLabeledEdit,     // text
  kPathEdit,        // folder path
  kComboBox,        // text, and its item index under the name + "I"
  kCheckBox,        // ticked
  kRadioGroup,      // item index, -1 when none
  kListBox,         // item index
  kCheckListBox,    // item count, and each item's tick under the name + its number
  kMenuItem,        // ticked
  kDateTimePicker,  // date and time as days since 1899-12-30
  kTrackBar,        // position
};

// One control of a dialog as the store sees it. A front end implements it over its widgets;
// each kind uses only the accessors that its values need (the others are never called).
class StoredControl {
 public:
  virtual ~StoredControl() = default;
  virtual std::string Name() const = 0;
  virtual ControlKind Kind() const = 0;

  virtual std::string Text() const { return {}; }
  virtual void SetText(const std::string&) {}
  virtual double Number() const { return 0; }  // numeric edit, date-time picker
  virtual void SetNumber(double) {}
  virtual int32_t Index() const { return 0; }  // combo, radio group, list, track bar
  virtual void SetIndex(int32_t) {}
  virtual bool Checked() const { return false; }  // check box, menu item
  virtual void SetChecked(bool) {}
  virtual int32_t ItemCount() const { return 0; }  // check list
  virtual bool ItemChecked(int32_t) const { return false; }
  virtual void SetItemChecked(int32_t, bool) {}
};

// The names these functions write and read: config_schema.h (schema::form_store).

// Writes [form_name] SektionVorhanden=1, [Check] WroteSuccesful=1 and every control's values,
// in the order of `controls` (the order in which the dialog created them), into `file`, which
// is replaced atomically. Existing keys keep their place. Throws FileError.
void SaveFormState(const std::string& form_name, const std::vector<StoredControl*>& controls,
                   const std::string& file, const Locale& locale);

// What RepairFormStateFile did with the file.
enum class FormStateRepair {
  kNone,             // the file holds the marker, or there is no copy to put in its place
  kDamagedRestored,  // the file lacked the marker and its ".bak" copy now stands in its place
  kMissingRestored,  // there was no file and its ".bak" copy now stands in its place
};

// Makes `file` fit to be read. With the marker, refreshes the ".bak" copy beside it (the file
// name with its extension replaced by ".bak"); without it, replaces the file by that copy when
// there is one. Copy failures are not reported: a copy that cannot be made leaves the file as it
// stands. Throws FileError when the file exists but cannot be read.
FormStateRepair RepairFormStateFile(const std::string& file);

// Reads `file` after RepairFormStateFile. When [form_name] SektionVorhanden is set, gives each
// control its stored values; a missing or unreadable value leaves the control as it is.
// Throws FileError when the file exists but cannot be read.
void LoadFormState(const std::string& form_name, const std::vector<StoredControl*>& controls,
                   const std::string& file, const Locale& locale);

// The contents whose dialog sections LoadFormState would apply, read without changing any file:
// `file` itself when it holds the marker; otherwise its ".bak" copy when that exists and can be
// read, else `file` as it is. For readers that must not write, such as the command-line program.
// Throws FileError when `file` exists but cannot be read.
IniDocument ReadFormStateDocument(const std::string& file);

// Whether [form_name] SektionVorhanden is set in `ini`: only then are the dialog's stored values
// taken; without it every control keeps its current value.
bool FormSectionPresent(const IniDocument& ini, std::string_view form_name);

// The write marker: [Check] WroteSuccesful=1 in `ini`. A writer of a new configuration file
// sets it as SaveFormState does, so that the window program takes the file as it stands rather
// than putting an older ".bak" copy in its place.
void SetWriteMarker(IniDocument& ini);
bool HasWriteMarker(const IniDocument& ini);

// The ".bak" copy kept beside `file`: its name with the extension replaced.
std::string FormStateBackupPath(const std::string& file);

}  // namespace korvisto
