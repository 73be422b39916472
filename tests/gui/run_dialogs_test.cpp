/*
 * Runs the restore, selective restore and clean commands of a real main window against a small
 * backed-up tree in temporary folders. A test first queues a script in prompter_.dialog_scripts,
 * then triggers the action; the script fills in the opened dialog and clicks one of its buttons.
 * What the command did is then read from the disk, from the window title and from the questions
 * and errors the prompter recorded. The prompter lives through a whole test, so loops clear its
 * lists before a pass looks at them.
 */
#include "gui/run_dialogs.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <optional>
#include <string>

#include "core/config/ini_document.h"
#include "gui/controls.h"
#include "gui/main_window.h"
#include "gui/path_edit.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

using gui::BereinigenForm;
using gui::RestoreForm;
using gui::SelectiveRestoreForm;
using std::filesystem::exists;

// Closes a dialog with one of its buttons, as the user does.
int Click(QDialog& dialog, const char* button) {
  // The name must be that of a QPushButton in the dialog, as the pointer is used unchecked. The
  // click closes the dialog, so result() already holds the outcome, which the scripts pass on as
  // their own return value.
  dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
  return dialog.result();
}

class RunDialogsTest : public testing::WindowTest {
 protected:
  // This form is a child of the main window, so its fields can be read after the dialog has
  // closed. Call it after Open(), and again after Build(), rather than keeping the reference.
  SelectiveRestoreForm& Selective() {
    return *window_->findChild<SelectiveRestoreForm*>("SelectiveRestoreForm");
  }

  testing::TempDir temp_;
  // Declared after temp_, from which it is initialised. It is just a path: a test that needs the
  // folder on the disk creates it with MakeDirs.
  const std::string root_ = temp_ / "root";
};

// Cancel comes first, while the root is still empty; after the Ok pass the restored tree would be
// there and a wrongly obeyed Cancel would not show.
TEST_F(RunDialogsTest, RestoreRecreatesTheBackupBelowTheRootUnlessCancelled) {
  OpenBackedUpTree();
  testing::MakeDirs(root_);
  const QString backup_title = window_->windowTitle();
  struct Case {
    const char* button;
    bool restored;
  };
  for (const Case& c : {Case{"Cancelbut", false}, Case{"Okbut", true}}) {
    SCOPED_TRACE(c.button);
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      auto& form = static_cast<RestoreForm&>(dialog);
      form.Optionen->SetItemIndex(0);
      form.Ziel->setPath(QString::fromStdString(root_));
      return Click(dialog, c.button);
    });
    Action("Restore1")->trigger();
    EXPECT_EQ(prompter_.dialogs.last(), "RestoreForm");
    // The full source path is rebuilt below the root, so the home folder appears as root_ followed
    // by its absolute path.
    EXPECT_EQ(exists(root_ + home_.home()), c.restored);
    if (c.restored) {
      EXPECT_EQ(testing::ReadFile(root_ + Source(0)), "x");
      EXPECT_EQ(testing::ReadFile(root_ + Source(1)), "x");
      EXPECT_EQ(window_->windowTitle(), "Restore finished 2 Files write back");
    } else {
      EXPECT_EQ(window_->windowTitle(), backup_title);
    }
  }
  EXPECT_TRUE(prompter_.errors.isEmpty()) << prompter_.errors.join("|").toStdString();
}

// A folder picked inside the backup is turned back into the source folder it mirrors, and the user
// is asked which root it belongs to. With "/" the missing file returns to its old place; with
// root_ it goes to root_ + Source(0). A folder outside the backup is taken as it is, without a
// question.
TEST_F(RunDialogsTest, SelectiveRestoreAsksForTheRootOfAFolderInsideTheBackup) {
  OpenBackedUpTree();
  const QString question = "Set Drive where the Traget Folder is|Target Drive?|/";
  const std::string source = home_.home() + "/src";
  struct Case {
    const char* name;
    std::string chosen;           // the folder given in the dialog
    std::optional<QString> root;  // the answer to the question
    QStringList questions;        // the questions asked
    std::string restored;         // where the missing file comes back
  };
  const Case cases[] = {
      {"outside the backup", source, std::nullopt, {}, Source(0)},
      {"inside the backup", Backup() + source, "/", {question}, Source(0)},
      {"inside, onto another root",
       Backup() + source,
       QString::fromStdString(root_),
       {question},
       root_ + Source(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode 0 writes missing files only, so each pass needs the first source gone; the first two
    // passes bring it back.
    std::filesystem::remove(Source(0));
    prompter_.questions.clear();
    prompter_.inputs = {c.root};
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      auto& form = static_cast<SelectiveRestoreForm&>(dialog);
      form.Optionen->SetItemIndex(0);
      form.Restorepath->setPath(QString::fromStdString(c.chosen));
      return Click(dialog, "Okbut");
    });
    Action("Restoreselected1")->trigger();
    EXPECT_EQ(prompter_.questions, c.questions);
    // The field ends up with the source folder in every case, also when a path inside the backup
    // was typed in.
    EXPECT_EQ(Selective().Restorepath->path().toStdString(), source);
    ASSERT_TRUE(exists(c.restored));
    EXPECT_EQ(testing::ReadFile(c.restored), "x");
  }
}

// The values are kept even though the dialog is cancelled: they are in the config file as soon as
// the command returns, and a new window starts with them.
TEST_F(RunDialogsTest, SelectiveRestoreKeepsItsValuesForTheNextStart) {
  const std::string config = TreeConfig();
  Open(config);
  ASSERT_EQ(Selective().Optionen->ItemIndex(), 0);
  ASSERT_EQ(Selective().Restorepath->path(), "");
  prompter_.dialog_scripts.push_back([](QDialog& dialog) {
    auto& form = static_cast<SelectiveRestoreForm&>(dialog);
    form.Optionen->SetItemIndex(3);
    form.Restorepath->setPath("/srv/nowhere");
    return Click(dialog, "Cancelbut");
  });
  Action("Restoreselected1")->trigger();
  const IniDocument ini = IniDocument::Load(paths_.ConfigFileName);
  // The default -2 is what a missing key would give, so reading 3 proves that the key was written.
  EXPECT_EQ(ini.ReadInteger("SelectiveRestoreForm", "Optionen", -2), 3);
  EXPECT_EQ(ini.ReadString("SelectiveRestoreForm", "restorepath", ""), "/srv/nowhere");

  // Builds a second window on the same config, which has to load what the first one stored.
  Build();
  EXPECT_EQ(Selective().Optionen->ItemIndex(), 3);
  EXPECT_EQ(Selective().Restorepath->path(), "/srv/nowhere");
}

// The refused root comes first, so that the orphaned backup is still there for the pass that
// deletes it. A relative root is answered with an error and no deletion. The second file keeps its
// source, so its backup must survive both passes.
TEST_F(RunDialogsTest, CleanDeletesBackupsOfGoneSourcesOnlyBelowAnAbsoluteRoot) {
  OpenBackedUpTree();
  std::filesystem::remove(Source(0));
  struct Case {
    const char* root;
    QStringList errors;
    bool deleted;  // the backup of the gone source
  };
  const Case cases[] = {
      {"backup", {"The root folder backup is not an absolute path. Nothing was deleted."}, false},
      {"/", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    prompter_.errors.clear();
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      static_cast<BereinigenForm&>(dialog).Ziel->setText(c.root);
      return Click(dialog, "Okbut");
    });
    Action("CleanSweep1")->trigger();
    EXPECT_EQ(prompter_.dialogs.last(), "BereinigenForm");
    EXPECT_EQ(prompter_.errors, c.errors);
    EXPECT_EQ(exists(BackedUp(0)), !c.deleted);
    EXPECT_TRUE(exists(BackedUp(1)));
  }
}

// The order false, true matters: No must leave the orphaned file in place, or the second pass
// would have nothing to ask about.
TEST_F(RunDialogsTest, CleanAsksBeforeDeletingAndNoKeepsEverything) {
  OpenBackedUpTree();
  std::filesystem::remove(Source(0));
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    prompter_.risks.clear();
    prompter_.yes_no = {answer};
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      static_cast<BereinigenForm&>(dialog).Ziel->setText("/");
      return Click(dialog, "Okbut");
    });
    Action("CleanSweep1")->trigger();
    // Exactly one question per command; the ASSERT also guards the access to risks[0] below.
    ASSERT_EQ(prompter_.risks.size(), 1);
    EXPECT_TRUE(prompter_.risks[0].startsWith("1 file of the backup will be deleted, its source"));
    EXPECT_TRUE(prompter_.risks[0].contains(QString::fromStdString(BackedUp(0))));
    EXPECT_EQ(exists(BackedUp(0)), !answer);
  }
  // Nothing left to delete: no question.
  prompter_.risks.clear();
  // The accepted pass removed the one orphaned file, so this third clean finds nothing and must
  // end without asking.
  prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
    static_cast<BereinigenForm&>(dialog).Ziel->setText("/");
    return Click(dialog, "Okbut");
  });
  Action("CleanSweep1")->trigger();
  EXPECT_TRUE(prompter_.risks.isEmpty());
}

// One of the two sources is missing, so the question counts 1 new file. It is removed once, before
// the loop: the declined pass leaves it missing, and the accepted pass brings it back.
TEST_F(RunDialogsTest, RestoreOntoTheRootAsksNamingModeAndCount) {
  OpenBackedUpTree();
  std::filesystem::remove(Source(0));
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    prompter_.risks.clear();
    prompter_.yes_no = {answer};
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      auto& form = static_cast<RestoreForm&>(dialog);
      form.Optionen->SetItemIndex(0);
      form.Ziel->setPath("/");
      return Click(dialog, "Okbut");
    });
    Action("Restore1")->trigger();
    ASSERT_EQ(prompter_.risks.size(), 1);
    EXPECT_TRUE(prompter_.risks[0].contains("(Only missing Files) writes 1 new file ("))
        << prompter_.risks[0].toStdString();
    EXPECT_EQ(exists(Source(0)), answer);
  }
}

// The counts must follow from comparing the backup with the target. Of three files the first is
// missing: mode 0 onto "/" writes 1, mode 4 writes 1 and replaces 2, and an empty root gets 3 new
// files. The bracket right after "file" in the expected text shows that no replacements are
// mentioned in between.
TEST_F(RunDialogsTest, RestoreQuestionsListWhatTheyWriteWithTheCountsOfThePlan) {
  OpenBackedUpTree(3);
  testing::MakeDirs(root_);
  const QString below_root = QString::fromStdString(root_ + Source(0));
  struct Case {
    const char* name;
    const char* action;
    int mode;
    std::string root;      // for the restore dialog; the selective one keeps "/"
    QStringList said;      // parts of the question
    QStringList not_said;  // texts the question leaves out
  };
  const Case cases[] = {
      {"missing only",
       "Restore1",
       0,
       "/",
       {"(Only missing Files) writes 1 new file (", QString::fromStdString(Source(0))},
       {"replac", QString::fromStdString(Source(1))}},
      {"overwrite all",
       "Restore1",
       4,
       "/",
       {"writes 1 new file and replaces 2 files that are there (",
        QString::fromStdString(Source(0)), QString::fromStdString(Source(2))},
       {}},
      {"another root",
       "Restore1",
       0,
       root_,
       {"writes 3 new files (", QString("below ") + QString::fromStdString(root_), below_root},
       {"replac"}},
      {"selective, overwrite all",
       "Restoreselected1",
       4,
       "/",
       {"writes 1 new file and replaces 2 files that are there ("},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Source(0));
    std::filesystem::remove_all(root_ + home_.home());
    prompter_.risks.clear();
    // Declined in each case, so that nothing is written and the next case starts from the same
    // tree.
    prompter_.yes_no = {false};
    prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
      // One script serves both dialogs. The cast is null for the selective form, which gets the
      // source folder instead of a root.
      if (auto* form = qobject_cast<RestoreForm*>(&dialog)) {
        form->Optionen->SetItemIndex(c.mode);
        form->Ziel->setPath(QString::fromStdString(c.root));
      } else {
        auto& selective = static_cast<SelectiveRestoreForm&>(dialog);
        selective.Optionen->SetItemIndex(c.mode);
        selective.Restorepath->setPath(QString::fromStdString(home_.home() + "/src"));
      }
      return Click(dialog, "Okbut");
    });
    Action(c.action)->trigger();
    ASSERT_EQ(prompter_.risks.size(), 1);
    const QString question = prompter_.risks[0];
    for (const QString& part : c.said) {
      EXPECT_TRUE(question.contains(part))
          << part.toStdString() << " in " << question.toStdString();
    }
    // The stem "replac" catches any form of the word, and Source(1) is a file that is still there
    // and so must not be listed.
    for (const QString& part : c.not_said) {
      EXPECT_FALSE(question.contains(part))
          << part.toStdString() << " in " << question.toStdString();
    }
    EXPECT_FALSE(exists(Source(0))) << "declined";
  }
}

// The button in the field opens the folder chooser on top of the dialog, so the chooser is the
// last one recorded; it starts in "/". The path is read inside the script, before Cancel closes
// the form.
TEST_F(RunDialogsTest, TheRestoreRootIsChosenWithTheFieldsButton) {
  Open(TreeConfig());
  prompter_.folders = {QString::fromStdString(root_)};
  QString chosen;
  prompter_.dialog_scripts.push_back([&](QDialog& dialog) {
    auto& form = static_cast<RestoreForm&>(dialog);
    form.Ziel->findChild<QToolButton*>()->click();
    chosen = form.Ziel->path();
    return Click(dialog, "Cancelbut");
  });
  Action("Restore1")->trigger();
  EXPECT_EQ(prompter_.dialogs.last(), "folder in /");
  EXPECT_EQ(chosen.toStdString(), root_);
}

}  // namespace
}  // namespace korvisto
