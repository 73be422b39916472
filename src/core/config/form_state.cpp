/*
 * Moves the values of a dialog's controls into one INI section and back, and keeps a backup copy
 * from which an incomplete file is restored. Saving loads the present file, changes it in memory
 * and writes it out once, so sections of other dialogs stay in it. Loading repairs the file first,
 * then parses it and offers the controls their stored values. SaveControl and LoadControl are a
 * pair: a key that one writes must be the key that the other reads.
 */
#include "core/config/form_state.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/base/path_utils.h"
#include "core/config/config_schema.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_io.h"
#include "core/platform/file_system.h"

namespace korvisto {
namespace {

using schema::form_store::kBackupExtension;
using schema::form_store::kCheckSection;
using schema::form_store::kSektionVorhanden;
using schema::form_store::kWroteSuccesful;

// Keys are built from the control's name, so names must stay distinct within a dialog, derived
// ones included: a check list "Days" also owns "Days0", "Days1" and so on, and a combo box "Unit"
// owns "UnitI".
void SaveControl(IniDocument& ini, const std::string& section, const StoredControl& control,
                 const Locale& locale) {
  const std::string name = control.Name();
  switch (control.Kind()) {
    case ControlKind::kEdit:
    case ControlKind::kLabeledEdit:
    case ControlKind::kPathEdit:
      ini.WriteString(section, name, control.Text());
      break;
    case ControlKind::kNumericEdit:
      // The text first, so that the key keeps its place; the number then replaces it.
      ini.WriteString(section, name, control.Text());
      ini.WriteFloat(section, name, control.Number(), locale);
      break;
    case ControlKind::kComboBox:
      ini.WriteString(section, name, control.Text());
      ini.WriteInteger(section, name + "I", control.Index());
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kMenuItem:
      ini.WriteInteger(section, name, control.Checked() ? 1 : 0);
      break;
    case ControlKind::kRadioGroup:
    case ControlKind::kListBox:
    case ControlKind::kTrackBar:
      ini.WriteInteger(section, name, control.Index());
      break;
    case ControlKind::kCheckListBox: {
      const int32_t count = control.ItemCount();
      ini.WriteInteger(section, name, count);
      for (int32_t i = 0; i < count; ++i) {
        // Three items with only the second ticked give name=3, name0=0, name1=1, name2=0.
        ini.WriteInteger(section, name + std::to_string(i), control.ItemChecked(i) ? 1 : 0);
      }
      break;
    }
    case ControlKind::kDateTimePicker:
      ini.WriteFloat(section, name, control.Number(), locale);
      break;
  }
}

// Each read passes the control's current value as the default, so a missing or unreadable key sets
// the control to what it already holds; the setter is called even then.
void LoadControl(const IniDocument& ini, const std::string& section, StoredControl& control,
                 const Locale& locale) {
  const std::string name = control.Name();
  switch (control.Kind()) {
    case ControlKind::kEdit:
    case ControlKind::kLabeledEdit:
    case ControlKind::kPathEdit:
      control.SetText(ini.ReadString(section, name, control.Text()));
      break;
    case ControlKind::kNumericEdit:
    case ControlKind::kDateTimePicker:
      control.SetNumber(ini.ReadFloat(section, name, control.Number(), locale));
      break;
    case ControlKind::kComboBox:
      // The index first: choosing an item changes the text, which the stored text then replaces.
      control.SetIndex(ini.ReadInteger(section, name + "I", control.Index()));
      // Text() is asked for after SetIndex, so without a stored text the default is whatever text
      // choosing the item left.
      control.SetText(ini.ReadString(section, name, control.Text()));
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kMenuItem:
      control.SetChecked(ini.ReadBool(section, name, control.Checked()));
      break;
    case ControlKind::kRadioGroup:
    case ControlKind::kListBox:
    case ControlKind::kTrackBar:
      control.SetIndex(ini.ReadInteger(section, name, control.Index()));
      break;
    case ControlKind::kCheckListBox: {
      const int32_t count = ini.ReadInteger(section, name, control.ItemCount());
      // Both bounds matter when the list has changed since the save: with 5 items stored and 3
      // present, the last two are ignored; with 2 stored and 3 present, the third keeps its tick.
      for (int32_t i = 0; i < count && i < control.ItemCount(); ++i) {
        const std::string key = name + std::to_string(i);
        control.SetItemChecked(i, ini.ReadBool(section, key, control.ItemChecked(i)));
      }
      break;
    }
  }
}

}  // namespace

void SaveFormState(const std::string& form_name, const std::vector<StoredControl*>& controls,
                   const std::string& file, const Locale& locale) {
  IniDocument ini = IniDocument::Load(file);
  ini.WriteString(form_name, kSektionVorhanden, "1");
  // Held in memory until UpdateFile like the rest, so the marker reaches the disk together with
  // the values it vouches for.
  SetWriteMarker(ini);
  for (const StoredControl* control : controls) SaveControl(ini, form_name, *control, locale);
  ini.UpdateFile();
}

FormStateRepair RepairFormStateFile(const std::string& file) {
  const IniDocument ini = IniDocument::Load(file);
  const std::string backup = FormStateBackupPath(file);
  // Only a file with the marker is copied, so that a damaged one does not overwrite the copy
  // needed to restore it.
  if (HasWriteMarker(ini)) {
    IgnoreFailure(CopyFile(file, backup, ExistingTarget::kReplace),
                  "a backup copy that cannot be made leaves the older one, which still loads");
    return FormStateRepair::kNone;
  }
  // Asked before the copy, which creates the file: afterwards a missing file could not be told
  // from a damaged one.
  const bool existed = StatEntry(file, Links::kNoFollow).has_value();
  if (!CopyFile(backup, file, ExistingTarget::kReplace).ok()) return FormStateRepair::kNone;
  return existed ? FormStateRepair::kDamagedRestored : FormStateRepair::kMissingRestored;
}

void LoadFormState(const std::string& form_name, const std::vector<StoredControl*>& controls,
                   const std::string& file, const Locale& locale) {
  RepairFormStateFile(file);
  // Parsed after the repair, since that may have put other contents in place.
  const IniDocument ini = IniDocument::Load(file);
  if (!FormSectionPresent(ini, form_name)) return;
  for (StoredControl* control : controls) LoadControl(ini, form_name, *control, locale);
}

IniDocument ReadFormStateDocument(const std::string& file) {
  IniDocument ini = IniDocument::Load(file);
  if (HasWriteMarker(ini)) return ini;
  // A copy that cannot be read is passed over, as LoadFormState passes over a failed restore.
  if (const Result<std::string> saved = ReadWholeFile(FormStateBackupPath(file))) {
    // The copy's contents carry the path of `file`, so path() and a later UpdateFile refer to the
    // file itself, not to the copy.
    return IniDocument::Parse(*saved, file);
  }
  return ini;
}

bool FormSectionPresent(const IniDocument& ini, std::string_view form_name) {
  return ini.ReadBool(form_name, kSektionVorhanden, false);
}

void SetWriteMarker(IniDocument& ini) { ini.WriteString(kCheckSection, kWroteSuccesful, "1"); }

// A missing key, an empty value or text that is no number reads as 0, hence as no marker; a
// missing file therefore counts as unmarked too.
bool HasWriteMarker(const IniDocument& ini) {
  return ini.ReadInteger(kCheckSection, kWroteSuccesful, 0) != 0;
}

// A dot counts only within the file name: "/a.b/form" has its last dot in the folder part, so
// nothing is cut off and the result is "/a.b/form.bak".
std::string FormStateBackupPath(const std::string& file) {
  const size_t name_start = ExtractFilePath(file).size();
  const size_t dot = file.rfind('.');
  const size_t stem_end = dot != std::string::npos && dot >= name_start ? dot : file.size();
  return file.substr(0, stem_end) + std::string(kBackupExtension);
}

}  // namespace korvisto
