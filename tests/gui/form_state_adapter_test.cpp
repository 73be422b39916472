/*
 * Checks that the values of a dialog's controls survive being saved to a file and loaded again.
 * TestForm builds the dialog, Fill() moves its controls away from their defaults and Values()
 * flattens them into a list of strings, so that two forms can be compared as two lists. One test
 * pins which controls are picked up and in what order. The other saves a filled form and loads the
 * file into a second form built by the same constructor.
 */
#include "gui/form_state_adapter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <utility>
#include <vector>

#include "gui/controls.h"
#include "gui/path_edit.h"
#include "scripted_prompter.h"
#include "support/temp_dir.h"

namespace korvisto {
namespace {

// Hands the object back with its own type, so that a member can be created and named in one
// initializer.
template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// A dialog with one control of every kind the store knows, and two it leaves out.
struct TestForm {
  // The body runs after the member initializers further down, so every control already exists
  // here.
  explicit TestForm(gui::Prompter& prompter) : prompter(prompter) {
    dialog.setObjectName(QStringLiteral("TestForm"));
    combo->addItems({"eins", "zwei", "drei"});
    for (const char* text : {"a", "b", "c"}) {
      // Passing the list as parent also appends the item to it and makes the list its owner.
      auto* item = new QListWidgetItem(QString::fromLatin1(text), check_list);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    list->addItems({"x", "y", "z"});
    // Only a checkable action can be checked, so Fill() depends on this.
    action->setCheckable(true);
    slider->setRange(0, 100);
  }

  // Sets every stored control to a value that a fresh form does not hold.
  void Fill() {
    numeric->SetValue(12.5);
    labeled->setText("caption text");
    path->setPath("/srv/data");
    edit->setText("free text");
    unnamed->setText("not stored");
    combo->setCurrentIndex(2);
    check->setChecked(true);
    // Named, unlike `unnamed`, and yet absent from Values() and from the expected list: this one
    // is left out for its kind.
    spin->setValue(7);
    radio->SetItemIndex(1);
    check_list->item(0)->setCheckState(Qt::Checked);
    check_list->item(2)->setCheckState(Qt::Checked);
    list->setCurrentRow(1);
    action->setChecked(true);
    // The 250 ms matter: Values() prints milliseconds, so a format that cut them off would show as
    // a difference.
    date_time->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 250)));
    slider->setValue(42);
  }

  // Every value the store keeps, one entry per stored control.
  QStringList Values() const {
    // Qt::Checked is 2, so after Fill() this entry reads "2,0,2".
    QStringList checks;
    for (int i = 0; i < check_list->count(); ++i) {
      checks << QString::number(check_list->item(i)->checkState());
    }
    return {numeric->text(),
            labeled->text(),
            path->path(),
            edit->text(),
            combo->currentText() + "@" + QString::number(combo->currentIndex()),
            QString::number(check->isChecked()),
            QString::number(radio->ItemIndex()),
            checks.join(","),
            QString::number(list->currentRow()),
            QString::number(action->isChecked()),
            date_time->dateTime().toString(Qt::ISODateWithMs),
            QString::number(slider->value())};
  }

  gui::Prompter& prompter;
  // Parent and owner of the controls below, which is why they are plain pointers. They are created
  // in the order of their declaration, so moving one changes the order that the first test
  // expects.
  QDialog dialog;
  gui::NumericEdit* numeric = Named(new gui::NumericEdit(&dialog), "Zahl");
  gui::LabeledEdit* labeled = Named(new gui::LabeledEdit("Caption", &dialog), "Beschriftet");
  gui::PathEdit* path = Named(new gui::PathEdit(prompter, &dialog), "Pfad");
  QLineEdit* edit = Named(new QLineEdit(&dialog), "Text");
  QLineEdit* unnamed = new QLineEdit(&dialog);
  QComboBox* combo = Named(new QComboBox(&dialog), "Auswahl");
  QCheckBox* check = Named(new QCheckBox("Tick", &dialog), "Haken");
  QSpinBox* spin = Named(new QSpinBox(&dialog), "Zaehler");
  gui::RadioGroup* radio =
      Named(new gui::RadioGroup("Options", {"a", "b", "c"}, &dialog), "Optionen");
  gui::CheckListBox* check_list = Named(new gui::CheckListBox(&dialog), "Liste");
  QListWidget* list = Named(new QListWidget(&dialog), "Einfach");
  QAction* action = Named(new QAction("Item", &dialog), "Menue");
  QDateTimeEdit* date_time = Named(new QDateTimeEdit(&dialog), "Zeitpunkt");
  QSlider* slider = Named(new QSlider(&dialog), "Regler");
};

class FormStateAdapterTest : public ::testing::Test {
 protected:
  testing::ScriptedPrompter prompter_;
  // Keeps a reference to prompter_, so it must be declared after it.
  TestForm form_{prompter_};
  testing::TempDir dir_;
  const std::string file_ = dir_ / "form.ini";
};

// Whole lists are compared, so a missing, an additional or a misplaced control each fails.
TEST_F(FormStateAdapterTest, StoresTheNamedControlsInCreationOrder) {
  using enum ControlKind;
  const std::vector<std::pair<std::string, ControlKind>> expected = {
      {"Zahl", kNumericEdit},    {"Beschriftet", kLabeledEdit},  {"Pfad", kPathEdit},
      {"Text", kEdit},           {"Auswahl", kComboBox},         {"Haken", kCheckBox},
      {"Optionen", kRadioGroup}, {"Liste", kCheckListBox},       {"Einfach", kListBox},
      {"Menue", kMenuItem},      {"Zeitpunkt", kDateTimePicker}, {"Regler", kTrackBar}};
  std::vector<std::pair<std::string, ControlKind>> stored;
  for (const auto& control : gui::StoredControlsOf(form_.dialog)) {
    stored.emplace_back(control->Name(), control->Kind());
  }
  EXPECT_EQ(stored, expected);
}

TEST_F(FormStateAdapterTest, LoadRestoresWhatSaveWroteIntoAFreshForm) {
  form_.Fill();
  const QStringList saved = form_.Values();
  gui::SaveFormState(form_.dialog, file_, Locale{});

  TestForm fresh(prompter_);
  const QStringList before = fresh.Values();
  ASSERT_EQ(before.size(), saved.size());
  // Without this check a control that starts out with the saved value would pass even if loading
  // skipped it.
  for (qsizetype i = 0; i < saved.size(); ++i) {
    EXPECT_NE(before[i], saved[i]) << "control " << i << " holds the value already";
  }
  gui::LoadFormState(fresh.dialog, file_, Locale{});
  EXPECT_EQ(fresh.Values(), saved);

  // Neither the unnamed field nor the spin box's own field is written.
  const std::string written = testing::ReadFile(file_);
  EXPECT_EQ(written.find("not stored"), std::string::npos) << written;
  // Qt names the editor inside a spin box qt_spinbox_lineedit, so having a name is not enough to
  // be stored.
  EXPECT_EQ(written.find("qt_"), std::string::npos) << written;
}

}  // namespace
}  // namespace korvisto
