// A Prompter for tests: answers from scripts the test fills, and records every question.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "gui/prompter.h"

namespace korvisto::testing {

// Each override first records what it was given and then takes its answer from the front of a
// queue. An empty queue yields a fixed fallback: yes for the two-way questions, no name or text
// for the pickers and inputs, and Rejected for dialogs.
class ScriptedPrompter : public gui::Prompter {
 public:
  // Draws from the same queue as AskBeforeRisk, so a test that meets both kinds must queue the
  // answers in the order in which the questions show.
  bool AskYesNo(QWidget*, const QString& text, int help_context) override {
    questions << text;
    help_contexts.push_back(help_context);
    return Next(yes_no, true);
  }
  // The hook runs before the answer is taken, so it can still push that answer onto yes_no.
  bool AskBeforeRisk(QWidget*, const QString& text) override {
    risks << text;
    if (on_risk) on_risk();
    return Next(yes_no, true);
  }
  bool AskOkAbort(QWidget*, const QString& text) override {
    questions << text;
    return Next(ok_abort, true);
  }
  // Both lists grow together, so the same index means the same box until a test clears just one of
  // them.
  void ShowError(QWidget* parent, const QString& text) override {
    errors << text;
    error_parents << parent;
  }
  void ShowInformation(QWidget*, const QString& text, int) override { informations << text; }
  std::optional<QString> OpenFileName(QWidget*, const QString& title, const QString& folder,
                                      const QString&, const QString&) override {
    dialogs << title + " in " + folder;
    return Next(files, std::optional<QString>());
  }
  // Takes its answer from the queue that OpenFileName uses too.
  std::optional<QString> SaveFileName(QWidget*, const QString& title, const QString& folder,
                                      const QString&, const QString&) override {
    dialogs << title + " in " + folder;
    return Next(files, std::optional<QString>());
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString& folder) override {
    dialogs << "folder in " + folder;
    return Next(folders, std::optional<QString>());
  }
  std::optional<QString> InputText(QWidget*, const QString& caption, const QString& prompt,
                                   const QString& value) override {
    questions << caption + "|" + prompt + "|" + value;
    return Next(inputs, std::optional<QString>());
  }
  // The dialog is never executed here; the script alone drives it. The script is moved out and
  // popped before it runs, so a nested Exec gets the next script and not the same one again.
  int Exec(QDialog& dialog) override {
    dialogs << dialog.objectName();
    if (dialog_scripts.empty()) return QDialog::Rejected;
    auto script = std::move(dialog_scripts.front());
    dialog_scripts.pop_front();
    return script(dialog);
  }

  std::deque<bool> yes_no;
  std::deque<bool> ok_abort;
  std::deque<std::optional<QString>> files;
  std::deque<std::optional<QString>> folders;
  std::deque<std::optional<QString>> inputs;
  // Called as each AskBeforeRisk question shows, to look at the window then.
  std::function<void()> on_risk;
  // Each fills a dialog's fields and returns the result it closes with.
  std::deque<std::function<int(QDialog&)>> dialog_scripts;

  QStringList questions;
  QStringList risks;  // the texts of AskBeforeRisk
  // Filled by AskYesNo alone, while questions also takes AskOkAbort and InputText; the indexes of
  // the two lists can therefore differ.
  std::vector<int> help_contexts;
  QStringList errors;
  QList<QWidget*> error_parents;  // the window each error box stands over
  QStringList informations;
  QStringList dialogs;

 private:
  // Hands out each queued answer once. With yes_no = {false} the first question gets false and the
  // second the fallback true. A queued nullopt cancels one picker and is used up by it.
  template <typename T>
  static T Next(std::deque<T>& answers, T otherwise) {
    if (answers.empty()) return otherwise;
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The prompter that the application object reports errors to: forwards to the current test's.
class ForwardingPrompter : public gui::Prompter {
 public:
  // Not owned. It must point to a living prompter before the first call, as the overrides use it
  // without a null check.
  gui::Prompter* target = nullptr;
  bool AskYesNo(QWidget* p, const QString& t, int h) override { return target->AskYesNo(p, t, h); }
  bool AskBeforeRisk(QWidget* p, const QString& t) override { return target->AskBeforeRisk(p, t); }
  bool AskOkAbort(QWidget* p, const QString& t) override { return target->AskOkAbort(p, t); }
  void ShowError(QWidget* p, const QString& t) override { target->ShowError(p, t); }
  void ShowInformation(QWidget* p, const QString& t, int h) override {
    target->ShowInformation(p, t, h);
  }
  std::optional<QString> OpenFileName(QWidget* p, const QString& t, const QString& f,
                                      const QString& l, const QString& s) override {
    return target->OpenFileName(p, t, f, l, s);
  }
  std::optional<QString> SaveFileName(QWidget* p, const QString& t, const QString& f,
                                      const QString& l, const QString& s) override {
    return target->SaveFileName(p, t, f, l, s);
  }
  std::optional<QString> ChooseFolder(QWidget* p, const QString& f) override {
    return target->ChooseFolder(p, f);
  }
  std::optional<QString> InputText(QWidget* p, const QString& c, const QString& t,
                                   const QString& v) override {
    return target->InputText(p, c, t, v);
  }
  int Exec(QDialog& d) override { return target->Exec(d); }
};

// The one application object of the test program reports errors to this prompter.
ForwardingPrompter& ApplicationPrompter();

}  // namespace korvisto::testing
