// The about dialog: title, version, date of the program file, home page and credit line, with
// buttons that check the update server for another version and fetch its archive, open the home
// page and write a mail to the makers. Its texts are German for a German user, else English.
//
// The update check: the version file (DownloadFolderUrl + Zipname with the extension ".ver")
// starts with the server's version, written with a decimal comma. A request that fails (no
// connection, an error status of the server) or a version file without a number ends the check
// with a message that says so and why. A server version other than the installed one leads to
// the question whether to update; Yes fetches the archive (DownloadFolderUrl + Zipname), saves it
// under a name the user chooses, always with the extension ".zip", and hands it to the desktop's
// handler for the file. The status line shows the bytes received, of the announced length where
// the server announced one.
//
// Requests wait in a local event loop, so the program stays responsive during a transfer. While
// a check runs, Getnewversion is disabled and closing the dialog is put off until the check has
// ended; the dialog then closes and, like after every close, deletes itself.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/base/version.h"
#include "core/config/config_schema.h"
#include "gui/text.h"

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace korvisto::gui {

class Prompter;
struct AboutTexts;

// The addresses of the makers.
struct AboutSettings {
  QString download_folder_url = FromStd(schema::info::kDownloadFolderUrlDefault);
  QString homepage = FromStd(schema::info::kHomepageDefault);
  QString mail = FromStd(schema::info::kMailadresseDefault);

  // The keys of the section [Info] of `config_file` (schema::info); a missing key keeps its
  // default. Throws FileError when the file exists but cannot be read.
  static AboutSettings FromConfig(const std::string& config_file);
};

class Tinfodialog : public QDialog {
  Q_OBJECT

 public:
  // Sets the fields below from the program's name and `settings`; the texts follow
  // UserLanguage(). The dialog is not modal and deletes itself when closed.
  Tinfodialog(Prompter& prompter, AboutSettings settings, QWidget* parent = nullptr);

  int32_t Filelen = -1;  // Content-Length of the last HEAD response; -1 when it had none
  QString Version;       // GetVersionText(), set when the dialog is shown
  QString Zipname;       // name of the update archive in the download folder
  QString Homepage;      // shown and opened by Homepagebut
  QString Mailadresse;   // the address Emailbut writes to

  // The installed version that the server's is compared with.
  double installed_version = GetVersionNumber();
  // Opens the saved archive with the desktop's handler for it; false when that failed.
  std::function<bool(const QString& path)> open_file;
  // Opens the home page and "mailto:" addresses.
  std::function<bool(const QUrl& url)> open_url;

 protected:
  void showEvent(QShowEvent* event) override;
  // Every way of closing ends here; while a check runs, the close waits for its end.
  void done(int result) override;

 private:
  // The steps of the constructor, top to bottom: the labels, the buttons with their commands,
  // the status bar of the download.
  void BuildLabels(QVBoxLayout& layout);
  void BuildButtons(QVBoxLayout& layout);
  void BuildStatusBar(QVBoxLayout& layout);
  void Getnewversionclick();
  void CheckForUpdate();
  void DownloadUpdate(double installed, double server);
  // What a HEAD and GET of an address gave: the body, or why there is none.
  struct Fetched {
    std::optional<QByteArray> body;
    QString error;  // the reason of a failure
  };
  // HEAD (sets Filelen), then GET of `url`.
  Fetched Fetch(const QUrl& url);
  // Runs the event loop until `reply` has finished; true when it succeeded.
  bool Await(QNetworkReply& reply);
  void HttpWork(qint64 bytes_received);

  Prompter& prompter_;
  const AboutTexts& texts_;
  QString download_folder_url_;
  bool busy_ = false;
  std::optional<int> pending_result_;  // a close requested during the check

  QLabel* version_label_;
  QLabel* date_label_;
  QLabel* homepage_label_;
  QPushButton* get_new_version_;
  QStatusBar* status_bar_;
  QNetworkAccessManager* http_;
};

}  // namespace korvisto::gui
