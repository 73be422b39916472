// The form state store over Qt dialogs: walks a dialog's children in creation order and stores
// each input control under its object name, in the section named after the dialog's object
// name.
//
// Recognised: NumericEdit (numeric field), LabeledEdit (edit with caption), PathEdit (folder
// path field), QLineEdit (edit field), QComboBox, QCheckBox, RadioGroup, CheckListBox (check
// list), QListWidget (list), checkable QAction (menu item), QDateTimeEdit (date-time field) and
// QSlider (track bar). Controls without an object name, and the parts inside a recognised
// control, are left out.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/base/locale_formats.h"
#include "core/config/form_state.h"

namespace korvisto::gui {

// The stored controls of `form`, in creation order.
std::vector<std::unique_ptr<StoredControl>> StoredControlsOf(QWidget& form);

// SaveFormState and LoadFormState of `form` with `file`. Throw what the core store throws.
void SaveFormState(QWidget& form, const std::string& file, const Locale& locale);
void LoadFormState(QWidget& form, const std::string& file, const Locale& locale);

}  // namespace korvisto::gui
