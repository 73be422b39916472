/*
 * Builds the about dialog and runs its update check as one chain of plain calls:
 * Getnewversionclick calls CheckForUpdate, which after a Yes calls DownloadUpdate, and the last
 * two get their bytes through Fetch and Await. Await runs a nested event loop, so clicks and close
 * requests can arrive in the middle of that chain. busy_ and pending_result_ carry the dialog
 * through this: done stores a close while busy_ is set, and the guard in Getnewversionclick
 * carries it out later. Filelen, set by the HEAD request in Fetch, decides how HttpWork words the
 * progress of the GET that follows.
 */
#include "gui/about_dialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QVariant>
#include <memory>
#include <string_view>
#include <utility>

#include "core/base/date_time.h"
#include "core/config/config_schema.h"
#include "core/config/ini_document.h"
#include "core/platform/file_io.h"
#include "core/platform/file_primitives.h"
#include "core/platform/system_locale.h"
#include "gui/application.h"
#include "gui/help_contexts.h"
#include "gui/hint.h"
#include "gui/prompter.h"
#include "gui/text.h"

namespace korvisto::gui {

// The texts of the dialog that depend on the language. The initialisers in TextsFor name the
// fields in the order declared here, as C++ demands, so a new field needs the same position in
// both tables; one left out there would be an empty string. A comment naming values gives them in
// the order of %1 and %2.
struct AboutTexts {
  QString get_new_version;
  QString homepage_button;
  QString email_button;
  QString caption_prefix;
  QString date_prefix;
  QString question;  // installed version, server's version
  QString same_version;
  QString filter;
  QString progress;           // bytes so far, Filelen
  QString progress_no_total;  // bytes so far, where the server announced no length
  QString cannot_open;
  QString final_instructions;  // installed version, server's version
  QString download_failed;
  QString check_failed;  // why
  QString no_version;    // the address of the version file
};

namespace {

// Both tables are function statics, built on first use and kept until the program ends, so the
// dialog can hold the result as a reference (texts_).
const AboutTexts& TextsFor(int language) {
  static const AboutTexts german{
      .get_new_version = QStringLiteral("&Neue Version"),
      .homepage_button = QStringLiteral("&Homepage"),
      .email_button = QStringLiteral("&Mail schreiben"),
      .caption_prefix = QStringLiteral("Info über "),
      .date_prefix = QStringLiteral("vom "),
      .question = QStringLiteral("Version %1, auf dem Server ist %2.\rAktualisieren?"),
      .same_version =
          QStringLiteral("Derzeit befindet sich keine aktuellere Version auf dem Server"),
      .filter = QStringLiteral("Alles (*)"),
      .progress = QStringLiteral("Heruntergeladen %1 von %2 Bytes"),
      .progress_no_total = QStringLiteral("Heruntergeladen %1 Bytes"),
      .cannot_open = QStringLiteral("ZIP Entpacker kann nicht geöffnet werden !"),
      .final_instructions = QStringLiteral(
          "Installierte Version %1\rVersion auf dem Server %2\rBitte beenden Sie nun "
          "zuerst dieses Programm.\rDanach entpacken Sie nun die Dateien im Zip Archiv "
          "in ihr Programmverzeichnis"),
      .download_failed = QStringLiteral("Problem beim Verbinden mit dem Server"),
      .check_failed = QStringLiteral("Die Suche nach einer neuen Version ist fehlgeschlagen:\r%1"),
      .no_version = QStringLiteral("%1 enthält keine Versionsnummer."),
  };
  static const AboutTexts english{
      .get_new_version = QStringLiteral("&Get new version"),
      .homepage_button = QStringLiteral("Visit &homepage"),
      .email_button = QStringLiteral("Send &email"),
      .caption_prefix = QStringLiteral("Info about "),
      .date_prefix = QStringLiteral("from : "),
      .question = QStringLiteral("Version %1, on the Server you find %2.\rdo you want to upgrade?"),
      .same_version = QStringLiteral("You have the actual version installed!"),
      .filter = QStringLiteral("Anything (*)"),
      .progress = QStringLiteral("%1 of %2 Bytes downloaded"),
      .progress_no_total = QStringLiteral("%1 Bytes downloaded"),
      .cannot_open = QStringLiteral("ZIP Decompressor can not be started!"),
      .final_instructions =
          QStringLiteral("Installed version %1\rVersion on the Server %2\rPlease close now this "
                         "program.\rafter that pleas unzip the files of the zip archive in the "
                         "installation folder"),
      .download_failed = QStringLiteral("Error when connecting the server!"),
      .check_failed = QStringLiteral("The check for a new version failed:\r%1"),
      .no_version = QStringLiteral("%1 holds no version number."),
  };
  // 0 selects German; every other value gives English.
  return language == 0 ? german : english;
}

// The texts break lines with a carriage return; message boxes need a line feed.
QString Message(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

// A version with two decimals and the user's decimal separator.
QString Number(double value) { return QLocale().toString(value, 'f', 2); }

// `path` with its extension, if any, replaced by `extension`.
QString WithExtension(const QString& path, const QString& extension) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot counts only after the last slash: in "/opt/app.d/korvisto" the dot belongs to a folder,
  // so the extension is appended to the whole path. With neither character both searches give -1,
  // and -1 > -1 is false, so "korvisto" becomes "korvisto.zip".
  const bool has_extension = dot > path.lastIndexOf(QLatin1Char('/'));
  return (has_extension ? path.left(dot) : path) + extension;
}

// The about dialog's hints stay up for five seconds.
void SetTimedHint(QWidget& widget, const QString& hint) {
  SetHint(widget, hint);
  widget.setToolTipDuration(5000);
}

// The label is a child of `parent`, which deletes it; the returned pointer owns nothing. `name`
// becomes the object name, by which the widget can be found from outside.
QLabel* AddLabel(QWidget& parent, QVBoxLayout& layout, const char* name, const QString& hint) {
  auto* label = new QLabel(&parent);
  label->setObjectName(QLatin1String(name));
  SetTimedHint(*label, hint);
  layout.addWidget(label);
  return label;
}

// As AddLabel, the button belongs to `parent` and not to the layout, so the layout may still be
// without a parent of its own here.
QPushButton* AddButton(QWidget& parent, QHBoxLayout& layout, const char* name,
                       const QString& caption, const QString& hint) {
  auto* button = new QPushButton(caption, &parent);
  button->setObjectName(QLatin1String(name));
  SetTimedHint(*button, hint);
  layout.addWidget(button);
  return button;
}

QString UserAgent() {
  const VersionInfo version = ProgramVersion();
  return QStringLiteral("Korvisto-Updater/%1.%2.%3.%4")
      .arg(version.major)
      .arg(version.minor)
      .arg(version.release)
      .arg(version.build);
}

// Replies are deleted once control is back in the event loop, as Qt asks for.
struct DeleteLater {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

}  // namespace

AboutSettings AboutSettings::FromConfig(const std::string& config_file) {
  const IniDocument ini = IniDocument::Load(config_file);
  AboutSettings settings;
  // The value already in the field goes in as the fallback of ReadString, which is how the
  // defaults of AboutSettings survive a missing key.
  const auto read = [&ini](std::string_view key, QString& value) {
    value = FromStd(ini.ReadString(schema::info::kSection, key, ToStd(value)));
  };
  read(schema::info::kDownloadFolderUrl, settings.download_folder_url);
  read(schema::info::kHomepage, settings.homepage);
  read(schema::info::kMailadresse, settings.mail);
  return settings;
}

Tinfodialog::Tinfodialog(Prompter& prompter, AboutSettings settings, QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      texts_(TextsFor(UserLanguage())),
      download_folder_url_(std::move(settings.download_folder_url)) {
  setObjectName(QStringLiteral("InfoDialog"));
  // Qt deletes the dialog once it is closed, so it has to be created with new, and no pointer to
  // it may be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  // The archive is named after the running program file, in lower case: "Korvisto" gives
  // "korvisto.zip". Renaming the program file therefore changes which files the update check
  // requests. CheckForUpdate derives the name of the version file from this one.
  Zipname = WithExtension(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower(),
                          QStringLiteral(".zip"));
  Homepage = settings.homepage;
  Mailadresse = QStringLiteral("\"Korvisto developers\" <%1>").arg(settings.mail);

  // Both handlers are public members and are looked up at the moment of use, so a caller can
  // replace them after construction and the buttons will use the replacement.
  open_file = [](const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  };
  open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  auto* layout = new QVBoxLayout(this);
  BuildLabels(*layout);
  BuildButtons(*layout);
  BuildStatusBar(*layout);

  // As a child of the dialog, the manager is deleted with it. It is created after the buttons,
  // which is early enough because their handlers run only on a click.
  http_ = new QNetworkAccessManager(this);
  http_->setObjectName(QStringLiteral("Http"));
  // Set on this manager, NoProxy makes its requests connect directly, whatever proxy is set for
  // the application.
  http_->setProxy(QNetworkProxy::NoProxy);
}

void Tinfodialog::BuildLabels(QVBoxLayout& layout) {
  version_label_ = AddLabel(*this, layout, "Versionlabel",
                            QStringLiteral("Version|Geben Sie diese Informationen bei "
                                           "Kontaktaufnahme an"));
  date_label_ = AddLabel(*this, layout, "Datumlabel",
                         QStringLiteral("Erstelldatum|Speicherdatum dieser Version"));
  QLabel* copyright_label = AddLabel(*this, layout, "Copyrightlabel",
                                     QStringLiteral("Urheber|Der Programmierer dieses Programmes"));
  copyright_label->setText(QStringLiteral("Korvisto — written by the Korvisto developers"));
  homepage_label_ = AddLabel(*this, layout, "Homepagelabel",
                             QStringLiteral("Homepage|Die Homepage mit interessanten Themen"));
}

void Tinfodialog::BuildButtons(QVBoxLayout& layout) {
  auto* buttons = new QHBoxLayout;
  QPushButton* okbut = AddButton(*this, *buttons, "Okbut", QStringLiteral("&OK"),
                                 QStringLiteral("Ok|Schließt diesen Dialog"));
  // Enter closes the dialog unless another button has the focus.
  okbut->setDefault(true);
  get_new_version_ =
      AddButton(*this, *buttons, "Getnewversion", texts_.get_new_version,
                QStringLiteral("Download|Holt eine neue Version dieses Programmes über das "
                               "Internet"));
  QPushButton* homepagebut =
      AddButton(*this, *buttons, "Homepagebut", texts_.homepage_button,
                QStringLiteral("Homepage|Ruft den Webbrowser mit der Homepage des Autors auf"));
  QPushButton* emailbut = AddButton(
      *this, *buttons, "Emailbut", texts_.email_button,
      QStringLiteral("E-Mail|Sztartet ihrMailprogramm zum schreiben einer Mail an den Autor"));
  // Until this call the row has no parent; from here on the outer layout owns it.
  layout.addLayout(buttons);

  connect(okbut, &QPushButton::clicked, this, &QDialog::close);
  ConnectSlot(get_new_version_, &QPushButton::clicked, this, [this] { Getnewversionclick(); });
  // Homepage is read at the click, not captured now, so a change to the field takes effect without
  // reconnecting. The same holds for Mailadresse below.
  ConnectSlot(homepagebut, &QPushButton::clicked, this, [this] { open_url(QUrl(Homepage)); });
  ConnectSlot(emailbut, &QPushButton::clicked, this,
              [this] { open_url(QUrl(QStringLiteral("mailto:") + Mailadresse)); });
}

void Tinfodialog::BuildStatusBar(QVBoxLayout& layout) {
  status_bar_ = new QStatusBar(this);
  status_bar_->setObjectName(QStringLiteral("Statusbar"));
  status_bar_->setSizeGripEnabled(false);
  SetTimedHint(*status_bar_, QStringLiteral("Status|Fortschritt des Downloads"));
  layout.addWidget(status_bar_);
}

// Fills the labels at each show event rather than in the constructor. Until the first one, Version
// is empty, and a Homepage changed before then still reaches its label.
void Tinfodialog::showEvent(QShowEvent* event) {
  setWindowTitle(texts_.caption_prefix + QCoreApplication::applicationName());
  Version = FromStd(GetVersionText());
  // The pointer size tells which build is running: 8 bytes is shown as 64 Bit, anything else as 32
  // Bit.
  version_label_->setText(
      QStringLiteral("Version : ") + Version +
      (sizeof(void*) == 8 ? QStringLiteral(" (64 Bit)") : QStringLiteral(" (32 Bit)")));
  homepage_label_->setText(QStringLiteral("Homepage: ") + Homepage);
  const Locale locale = LocaleFromEnvironment();
  const TDateTime built = GetFileDate(ToStd(QCoreApplication::applicationFilePath()));
  date_label_->setText(texts_.date_prefix + FromStd(FormatDateTime(locale.short_date_format + " " +
                                                                       locale.long_time_format,
                                                                   built, locale)));
  QDialog::showEvent(event);
}

// Closing during a check would have the dialog deleted while CheckForUpdate is still running on it
// further down the stack. The request is therefore only noted, and the dialog stays visible; of
// several requests the last result counts.
void Tinfodialog::done(int result) {
  if (busy_) {
    pending_result_ = result;
    return;
  }
  QDialog::done(result);
}

void Tinfodialog::Getnewversionclick() {
  if (busy_) return;
  busy_ = true;
  get_new_version_->setEnabled(false);
  // The guard runs on every way out of the check, early returns and exceptions included. busy_ has
  // to be false before done is called, or done would store the close again instead of carrying it
  // out. The exchange empties pending_result_ first, so one request leads to one close.
  const auto end_of_check = qScopeGuard([this] {
    busy_ = false;
    get_new_version_->setEnabled(true);
    if (pending_result_) done(*std::exchange(pending_result_, std::nullopt));
  });
  CheckForUpdate();
}

void Tinfodialog::CheckForUpdate() {
  // A failed check is no answer: neither "the same version" nor an offer of version 1.0.
  const QUrl address(download_folder_url_ + WithExtension(Zipname, QStringLiteral(".ver")));
  const Fetched version_file = Fetch(address);
  if (!version_file.body) {
    prompter_.ShowInformation(this, Message(texts_.check_failed.arg(version_file.error)),
                              help::kNone);
    return;
  }
  const std::optional<double> read = ParseServerVersion(
      std::string_view(version_file.body->constData(), version_file.body->size()));
  if (!read) {
    prompter_.ShowInformation(
        this, Message(texts_.check_failed.arg(texts_.no_version.arg(address.toString()))),
        help::kNone);
    return;
  }
  const double server = *read;
  const double installed = installed_version;
  // Only equality ends the check here; a server version below the installed one also leads to the
  // question.
  if (installed == server) {
    prompter_.ShowInformation(this, texts_.same_version, help::kNone);
    return;
  }
  if (!prompter_.AskYesNo(this, Message(texts_.question.arg(Number(installed), Number(server))),
                          help::kNone)) {
    return;
  }
  DownloadUpdate(installed, server);
}

// Fetches the archive into memory before asking for a file name, so a failed transfer ends without
// a file dialog and a cancelled dialog drops the bytes without writing anything.
void Tinfodialog::DownloadUpdate(double installed, double server) {
  const Fetched fetched = Fetch(QUrl(download_folder_url_ + Zipname));
  if (!fetched.body) {
    prompter_.ShowInformation(this, texts_.download_failed + QLatin1Char('\n') + fetched.error,
                              help::kNone);
    return;
  }
  const QByteArray& archive = *fetched.body;
  const QString proposed =
      WithExtension(QCoreApplication::applicationFilePath(), QStringLiteral(".zip"));
  const std::optional<QString> chosen =
      prompter_.SaveFileName(this, QString(), proposed, texts_.filter, QStringLiteral("zip"));
  if (!chosen) return;
  // Forces the extension whatever the user typed: "update" and "update.tar" both become
  // "update.zip".
  const QString path = WithExtension(*chosen, QStringLiteral(".zip"));
  const Status written =
      WriteFileAtomically(ToStd(path), std::string_view(archive.constData(), archive.size()));
  if (!written.ok()) {
    prompter_.ShowInformation(
        this, texts_.download_failed + QLatin1Char('\n') + FromStd(FailureText(written.failure())),
        help::kNone);
    return;
  }
  // A handler that fails to start does not end the sequence: the file is already saved, and the
  // instructions that follow tell the user to unpack it.
  if (!open_file(path)) prompter_.ShowInformation(this, texts_.cannot_open, help::kNone);
  prompter_.ShowInformation(
      this, Message(texts_.final_instructions.arg(Number(installed), Number(server))), help::kNone);
}

// A failed HEAD returns before any GET is sent. The caller tells success by `body` having a value;
// an empty file is a success with an empty body.
Tinfodialog::Fetched Tinfodialog::Fetch(const QUrl& url) {
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "text/html, */*");
  request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
  const ReplyPtr head(http_->head(request));
  if (!Await(*head)) return {std::nullopt, head->errorString()};
  const QVariant length = head->header(QNetworkRequest::ContentLengthHeader);
  // Set before the GET starts, because HttpWork reads it while the bytes arrive. Each call
  // overwrites it, so the length of the version file does not linger into the archive's progress.
  Filelen = length.isValid() ? length.toInt() : -1;
  const ReplyPtr get(http_->get(request));
  if (!Await(*get)) return {std::nullopt, get->errorString()};
  return {get->readAll(), {}};
}

bool Tinfodialog::Await(QNetworkReply& reply) {
  connect(&reply, &QNetworkReply::downloadProgress, this, &Tinfodialog::HttpWork);
  QEventLoop loop;
  connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished will not emit the signal again, and the loop would then wait
  // forever. Connecting first and testing afterwards leaves no gap, as no events are handled
  // between the two.
  if (!reply.isFinished()) loop.exec();
  // Qt reports every error status of the server (400 and above) as an error of the reply.
  return reply.error() == QNetworkReply::NoError;
}

// A negative Filelen selects the text without a total. With Filelen 4096 and 1024 bytes received,
// the English line reads "1024 of 4096 Bytes downloaded"; with -1 it reads "1024 Bytes
// downloaded".
void Tinfodialog::HttpWork(qint64 bytes_received) {
  status_bar_->showMessage(Filelen < 0 ? texts_.progress_no_total.arg(bytes_received)
                                       : texts_.progress.arg(bytes_received).arg(Filelen));
}

}  // namespace korvisto::gui
