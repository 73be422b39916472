// Every question the window program asks the user: message boxes, file and folder dialogs,
// the one-line input dialog and the modal option dialogs. The program asks through this
// interface only, so tests script the answers.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace korvisto::gui {

class Prompter {
 public:
  virtual ~Prompter() = default;

  // A confirmation box with Yes and No; true for Yes. `help_context` is the help topic of the
  // box (0: none).
  virtual bool AskYesNo(QWidget* parent, const QString& text, int help_context) = 0;

  // A warning box with Yes and No before a step that deletes or overwrites files; No is the
  // default button, so Enter changes nothing. True for Yes.
  virtual bool AskBeforeRisk(QWidget* parent, const QString& text) = 0;

  // A confirmation box with OK and Abort; true for OK.
  virtual bool AskOkAbort(QWidget* parent, const QString& text) = 0;

  // An error box with OK.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;

  // An information box with OK; `help_context` as for AskYesNo.
  virtual void ShowInformation(QWidget* parent, const QString& text, int help_context) = 0;

  // A file dialog for an existing or a new file; nullopt when cancelled. `filter` is in Qt's
  // form ("Configurations (*.ini);;All Files (*)"); a name typed without extension gets
  // `default_suffix`.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& title,
                                              const QString& folder, const QString& filter,
                                              const QString& default_suffix) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& title,
                                              const QString& folder, const QString& filter,
                                              const QString& default_suffix) = 0;

  // A folder selection dialog starting at `folder`; nullopt when cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& folder) = 0;

  // The one-line input dialog with `caption`, `prompt` and the preset `value`; nullopt when
  // cancelled.
  virtual std::optional<QString> InputText(QWidget* parent, const QString& caption,
                                           const QString& prompt, const QString& value) = 0;

  // Shows `dialog` modally and returns its result (QDialog::Accepted, QDialog::Rejected or
  // another code).
  virtual int Exec(QDialog& dialog) = 0;
};

// The prompter that shows real dialogs.
class QtPrompter : public Prompter {
 public:
  // Boxes with a help context get a Help button that runs `show_help` with it and leaves the
  // box open; without a function they have none.
  void SetHelp(std::function<void(int context)> show_help) { show_help_ = std::move(show_help); }

  bool AskYesNo(QWidget* parent, const QString& text, int help_context) override;
  bool AskBeforeRisk(QWidget* parent, const QString& text) override;
  bool AskOkAbort(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  void ShowInformation(QWidget* parent, const QString& text, int help_context) override;
  std::optional<QString> OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter,
                                      const QString& default_suffix) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter,
                                      const QString& default_suffix) override;
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& folder) override;
  std::optional<QString> InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                   const QString& value) override;
  int Exec(QDialog& dialog) override;

 private:
  std::function<void(int context)> show_help_;
};

}  // namespace korvisto::gui
