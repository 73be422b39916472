/*
 * Drives the About dialog through its widgets and checks what it shows, asks, requests, saves and
 * opens during an update. The dialog talks to a small HTTP server in the same thread, so requests
 * are answered while the click on the update button is still being handled, and the tests read the
 * results as soon as the click returns. A scripted prompter replies to questions and file dialogs
 * and records them, and two callbacks record paths and URLs instead of opening them. Replies have
 * to be queued and server files set before the click.
 */
#include "gui/about_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/base/version.h"
#include "scripted_prompter.h"
#include "support/temp_dir.h"

namespace korvisto::testing {
namespace {

// An HTTP server on 127.0.0.1 that answers HEAD and GET with the files it holds and 404 for
// any other path; one request per connection.
class FileServer {
 public:
  FileServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(*socket);
    });
  }

  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

  std::map<QString, QByteArray> files;  // path without the leading "/" -> body
  bool announce_length = true;          // whether a HEAD answer carries Content-Length
  std::function<void()> on_request;     // runs when a request has arrived, before the answer
  QStringList requests;                 // request line and headers of each request

 private:
  void Serve(QTcpSocket& socket) {
    // The headers can arrive in several pieces, so the buffer must outlive a single readyRead; the
    // lambda shares its ownership.
    auto received = std::make_shared<QByteArray>();
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this, &socket, received] {
      received->append(socket.readAll());
      // Waits for the blank line that ends the headers. What Answer() gets stops before it, so the
      // last header comes without its line end.
      const qsizetype end = received->indexOf("\r\n\r\n");
      if (end >= 0) Answer(socket, received->left(end));
    });
  }

  void Answer(QTcpSocket& socket, const QByteArray& request) {
    requests << QString::fromLatin1(request);
    if (on_request) on_request();
    // For "GET /korvisto-en.ver HTTP/1.1" the second word is "/korvisto-en.ver", and mid(1) turns
    // it into the key "korvisto-en.ver". value() gives an empty array where a word is missing.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const bool get = words.value(0) == "GET";
    const auto file = files.find(QString::fromLatin1(words.value(1)).mid(1));
    const bool found = file != files.end();
    const QByteArray body = found ? file->second : QByteArray("<html>not found</html>");
    QByteArray answer = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    // A GET carries the length in either case; only a HEAD can go without it, which leaves the
    // dialog with no total to show: "102400 Bytes downloaded".
    if (get || announce_length)
      answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    if (get) answer += body;
    socket.write(answer);
    socket.disconnectFromHost();
  }

  QTcpServer server_;
};

// The address of a port on which nobody listens.
QString ClosedPortUrl() {
  // Listening first yields a port that was free a moment ago; after close() a connection to it is
  // refused.
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
  const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
  server.close();
  return url;
}

const QString kSameVersion = QStringLiteral("You have the actual version installed!");
const QString kDownloadFailed = QStringLiteral("Error when connecting the server!");
const QString kCannotOpen = QStringLiteral("ZIP Decompressor can not be started!");
const QString kFinal310To305 = QStringLiteral(
    "Installed version 3.10\nVersion on the Server 3.05\nPlease close now this program.\nafter "
    "that pleas unzip the files of the zip archive in the installation folder");

QString Question(const char* installed, const char* server) {
  return QStringLiteral("Version %1, on the Server you find %2.\ndo you want to upgrade?")
      .arg(QLatin1String(installed), QLatin1String(server));
}

class AboutDialogTest : public ::testing::Test {
 protected:
  // old_locale_ is initialised before this body runs, so it holds the default from before the
  // switch. The C locale writes numbers with a decimal point.
  AboutDialogTest() { QLocale::setDefault(QLocale::c()); }
  ~AboutDialogTest() override {
    // The dialog goes first, while the prompter and the members its callbacks use still exist. If
    // it has already been deleted, the QPointer is null and delete does nothing.
    delete dialog_.data();
    QLocale::setDefault(old_locale_);
  }

  // A shown dialog as the Info command opens it, on the test server unless `url` says otherwise.
  gui::Tinfodialog& Open(double installed = 3.05, const QString& url = {}) {
    gui::AboutSettings settings;
    settings.download_folder_url = url.isEmpty() ? server_.Url() : url;
    dialog_ = new gui::Tinfodialog(prompter_, settings);
    dialog_->Zipname = QStringLiteral("korvisto-en.zip");
    dialog_->installed_version = installed;
    // Records the path before it reports the result, so a failed opening shows up in opened_ too.
    // open_succeeds_ is read at the time of the call.
    dialog_->open_file = [this](const QString& path) {
      opened_ << path;
      return open_succeeds_;
    };
    dialog_->open_url = [this](const QUrl& url) {
      opened_ << url.toString();
      return true;
    };
    dialog_->show();
    return *dialog_;
  }

  template <typename T>
  T* Child(const char* name) {
    T* child = dialog_->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // click() returns after the whole check, with its prompts and any download, so results can be
  // compared right after it. A disabled button ignores click().
  void Check() { Child<QPushButton>("Getnewversion")->click(); }
  QString Status() { return Child<QStatusBar>("Statusbar")->currentMessage(); }

  static void DeleteClosedDialogs() {
    // Deletion by a deferred delete event needs an event loop, and a test body does not return to
    // one; this sends the pending events right away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QLocale old_locale_;
  // LC_ALL and LC_MESSAGES rank above LANG, so a value from the surrounding environment would
  // override the language set here.
  ScopedEnv lc_all_{"LC_ALL", std::nullopt};
  ScopedEnv lc_messages_{"LC_MESSAGES", std::nullopt};
  ScopedEnv lang_{"LANG", "en_US.UTF-8"};
  TempDir temp_;
  FileServer server_;
  ScriptedPrompter prompter_;
  QStringList opened_;
  bool open_succeeds_ = true;
  QPointer<gui::Tinfodialog> dialog_;
};

TEST_F(AboutDialogTest, ShowsVersionHomepageAndDate) {
  gui::AboutSettings settings;
  dialog_ = new gui::Tinfodialog(prompter_, settings);
  dialog_->Homepage = QStringLiteral("https://korvisto.example.org/de/");
  dialog_->show();
  EXPECT_EQ(dialog_->windowTitle(), "Info about Korvisto");
  EXPECT_EQ(dialog_->Version, QString::fromStdString(GetVersionText()));
  if (sizeof(void*) == 8) {
    EXPECT_EQ(Child<QLabel>("Versionlabel")->text(),
              "Version : " + QString::fromStdString(GetVersionText()) + " (64 Bit)");
  }
  EXPECT_EQ(Child<QLabel>("Homepagelabel")->text(), "Homepage: https://korvisto.example.org/de/");
  EXPECT_TRUE(Child<QLabel>("Datumlabel")->text().startsWith("from : "))
      << Child<QLabel>("Datumlabel")->text().toStdString();
}

TEST_F(AboutDialogTest, OkClosesAndDeletesTheDialog) {
  Open();
  Child<QPushButton>("Okbut")->click();
  DeleteClosedDialogs();
  EXPECT_TRUE(dialog_.isNull());
}

TEST_F(AboutDialogTest, SettingsComeFromTheConfiguration) {
  const std::string config = temp_ / "korvisto.ini";
  const gui::AboutSettings defaults = gui::AboutSettings::FromConfig(config);
  EXPECT_EQ(defaults.download_folder_url, "https://korvisto.example.org/download/");
  EXPECT_EQ(defaults.homepage, "https://korvisto.example.org/en/");
  EXPECT_EQ(defaults.mail, "korvisto@example.org");

  WriteFile(config,
            "[Info]\r\nDownloadFolderUrl=http://127.0.0.1:8080/files/\r\n"
            "mailadresse=anna@example.org\r\n");
  // The file gives two of the three values: homepage stays at its default, and the carriage
  // returns of the line ends must not end up in the values.
  const gui::AboutSettings read = gui::AboutSettings::FromConfig(config);
  EXPECT_EQ(read.download_folder_url, "http://127.0.0.1:8080/files/");
  EXPECT_EQ(read.homepage, "https://korvisto.example.org/en/");
  EXPECT_EQ(read.mail, "anna@example.org");
}

TEST_F(AboutDialogTest, UpdateCheckComparesWithTheServersVersion) {
  // The server's number has a decimal comma. "3,05" is 3.05 and equals the installed version,
  // while reading "3.05" stops at the full stop, gives 3 and leads to a question that names 3.00.
  // A lower number on the server also leads to a question, as with 3.10 installed and 3.05
  // offered.
  struct Case {
    const char* name;
    std::optional<QByteArray> version_file;  // nullopt: 404
    bool server_down;
    double installed;
    bool answer;
    QString question;  // empty: none
    QStringList informations;
  } cases[] = {
      {"same version", "3,05\r\n", false, 3.05, false, {}, {kSameVersion}},
      {"full stop ends the number", "3.05", false, 3.05, false, Question("3.05", "3.00"), {}},
      {"an older server version asks too",
       "3,05",
       false,
       3.10,
       false,
       Question("3.10", "3.05"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter_ = ScriptedPrompter();
    server_.files.clear();
    if (c.version_file) server_.files["korvisto-en.ver"] = *c.version_file;
    prompter_.yes_no.push_back(c.answer);
    Open(c.installed, c.server_down ? ClosedPortUrl() : QString());
    Check();
    EXPECT_EQ(prompter_.questions, c.question.isEmpty() ? QStringList() : QStringList{c.question});
    EXPECT_EQ(prompter_.informations, c.informations);
    EXPECT_TRUE(prompter_.dialogs.isEmpty());
    EXPECT_TRUE(Child<QPushButton>("Getnewversion")->isEnabled());
    // dialog_ does not own the dialog, so each round deletes its own before Open() overwrites the
    // pointer.
    delete dialog_.data();
  }
}

TEST_F(AboutDialogTest, AFailedCheckSaysSoAndWhy) {
  // Each row fails at another stage: the HTTP status, the connection, or the content of a file
  // that arrived with status 200. The first reason is the phrase from the server's status line,
  // which Qt passes on in its error text.
  struct Case {
    const char* name;
    std::optional<QByteArray> version_file;  // nullopt: 404
    bool server_down;
    QString reason;  // in the message
  } cases[] = {
      {"an error status of the server", std::nullopt, false, "Not Found"},
      {"a closed port", "3,05", true, "Connection refused"},
      {"a version file without a number", "<html>maintenance</html>", false,
       "korvisto-en.ver holds no version number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter_ = ScriptedPrompter();
    server_.files.clear();
    if (c.version_file) server_.files["korvisto-en.ver"] = *c.version_file;
    // The number a failed check used to stand in for the server's version.
    Open(1.0, c.server_down ? ClosedPortUrl() : QString());
    Check();
    EXPECT_TRUE(prompter_.questions.isEmpty()) << prompter_.questions.join("|").toStdString();
    ASSERT_EQ(prompter_.informations.size(), 1);
    const QString& message = prompter_.informations[0];
    EXPECT_TRUE(message.startsWith("The check for a new version failed:\n"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    // Qt reports a total of -1 when it does not know the length; that figure must not reach the
    // status bar.
    EXPECT_FALSE(Status().contains("-1")) << Status().toStdString();
    EXPECT_TRUE(Child<QPushButton>("Getnewversion")->isEnabled());
    delete dialog_.data();
  }
}

TEST_F(AboutDialogTest, DownloadSavesTheArchiveAsZip) {
  const QByteArray archive(102400, 'Z');
  struct Case {
    const char* name;
    bool archive_served;
    bool announce_length;
    std::optional<QString> chosen;  // relative to the temporary folder; nullopt: cancelled
    bool open_succeeds;
    // The extension .zip takes the place of the chosen one: update.exe becomes update.zip. A dot
    // in a folder name does not count: cutting "v1.0/update" at its last dot would give "v1.zip"
    // instead of "v1.0/update.zip".
    QString saved;             // relative; empty: nothing saved
    QStringList informations;  // kDownloadFailed stands for it with the reason on a line below
    // For the missing archive it reads "0 of 4 Bytes downloaded": 4 is the size of the version
    // file "3,05", not that of the 404 answer, whose body has 22 bytes.
    QString status;
  } cases[] = {
      {"saved and opened",
       true,
       true,
       "update.exe",
       true,
       "update.zip",
       {kFinal310To305},
       "102400 of 102400 Bytes downloaded"},
      {"dotted folder, no extension",
       true,
       true,
       "v1.0/update",
       true,
       "v1.0/update.zip",
       {kFinal310To305},
       "102400 of 102400 Bytes downloaded"},
      {"the handler fails",
       true,
       true,
       "update.zip",
       false,
       "update.zip",
       {kCannotOpen, kFinal310To305},
       "102400 of 102400 Bytes downloaded"},
      {"no length announced",
       true,
       false,
       "update.zip",
       true,
       "update.zip",
       {kFinal310To305},
       "102400 Bytes downloaded"},
      {"save dialog cancelled",
       true,
       true,
       std::nullopt,
       true,
       "",
       {},
       "102400 of 102400 Bytes downloaded"},
      {"archive missing",
       false,
       true,
       "update.zip",
       true,
       "",
       {kDownloadFailed},
       "0 of 4 Bytes downloaded"},
      {"folder missing",
       true,
       true,
       "missing/update.zip",
       true,
       "",
       {kDownloadFailed},
       "102400 of 102400 Bytes downloaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    MakeDirs(folder / "v1.0");
    prompter_ = ScriptedPrompter();
    prompter_.yes_no.push_back(true);
    prompter_.files.push_back(
        c.chosen ? std::optional<QString>(QString::fromStdString(folder / c.chosen->toStdString()))
                 : std::nullopt);
    opened_.clear();
    open_succeeds_ = c.open_succeeds;
    server_.files = {{"korvisto-en.ver", "3,05"}};
    // Without this entry the archive gets a 404 while the version check still succeeds, so the
    // failure comes after the question.
    if (c.archive_served) server_.files["korvisto-en.zip"] = archive;
    server_.announce_length = c.announce_length;

    Open(3.10);
    Check();
    EXPECT_EQ(prompter_.questions, QStringList{Question("3.10", "3.05")});
    // The save dialog follows a successful download: a missing archive opens none, and cancelling
    // still leaves the full count in the status bar.
    EXPECT_EQ(prompter_.dialogs.size(), c.archive_served ? 1 : 0);
    ASSERT_EQ(prompter_.informations.size(), c.informations.size());
    for (qsizetype i = 0; i < c.informations.size(); ++i) {
      const QString& shown = prompter_.informations[i];
      if (c.informations[i] == kDownloadFailed) {
        EXPECT_TRUE(shown.startsWith(kDownloadFailed + "\n")) << shown.toStdString();
        EXPECT_GT(shown.size(), kDownloadFailed.size() + 1) << "no reason";
      } else {
        EXPECT_EQ(shown, c.informations[i]);
      }
    }
    EXPECT_EQ(Status(), c.status);
    if (c.saved.isEmpty()) {
      EXPECT_TRUE(opened_.isEmpty());
      // Hidden entries are listed too, so a partial file left under a dotted name would show. The
      // folder "missing" must not have been created either.
      EXPECT_EQ(QDir(QString::fromStdString(folder.path()))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList{"v1.0"});
    } else {
      const std::string saved = folder / c.saved.toStdString();
      EXPECT_EQ(ReadFile(saved), archive.toStdString());
      EXPECT_EQ(opened_, QStringList{QString::fromStdString(saved)});
    }
    delete dialog_.data();
  }
}

TEST_F(AboutDialogTest, RequestsAskForTheVersionFileThenTheArchive) {
  server_.files = {{"korvisto-en.ver", "3,05"}, {"korvisto-en.zip", "PK"}};
  prompter_.yes_no.push_back(true);
  prompter_.files.push_back(QString::fromStdString(temp_ / "update.zip"));
  Open(3.10);
  Check();
  // Each file takes two requests: a HEAD, whose answer can announce the length, then a GET for the
  // body.
  ASSERT_EQ(server_.requests.size(), 4);
  const char* lines[] = {"HEAD /korvisto-en.ver HTTP/1.1", "GET /korvisto-en.ver HTTP/1.1",
                         "HEAD /korvisto-en.zip HTTP/1.1", "GET /korvisto-en.zip HTTP/1.1"};
  for (int i = 0; i < 4; ++i) {
    const QString& request = server_.requests[i];
    SCOPED_TRACE(request.toStdString());
    EXPECT_TRUE(request.startsWith(QLatin1String(lines[i])));
    // The recorded text lacks the line end of the last header, so this pattern matches only if
    // another header follows Accept.
    EXPECT_TRUE(request.contains("\r\nAccept: text/html, */*\r\n", Qt::CaseInsensitive));
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Korvisto-Updater/", Qt::CaseInsensitive));
  }
  // The save dialog starts in the program's folder.
  ASSERT_EQ(prompter_.dialogs.size(), 1);
  EXPECT_TRUE(
      prompter_.dialogs[0].startsWith(" in " + QCoreApplication::applicationDirPath() + "/"))
      << prompter_.dialogs[0].toStdString();
}

TEST_F(AboutDialogTest, TextsFollowTheUsersLanguage) {
  // LANG picks the texts and the default QLocale the decimal sign: the two German rows differ in
  // just that, "3.10" with the C locale and "3,10" with the German one. French gets the English
  // texts.
  struct Case {
    const char* lang;
    QLocale locale;
    QString caption, title, question, status;
  } cases[] = {
      {"en_US.UTF-8", QLocale::c(), "&Get new version", "Info about Korvisto",
       Question("3.10", "3.05"), "4 of 4 Bytes downloaded"},
      {"fr_FR.UTF-8", QLocale::c(), "&Get new version", "Info about Korvisto",
       Question("3.10", "3.05"), "4 of 4 Bytes downloaded"},
      {"de_DE.UTF-8", QLocale::c(), "&Neue Version", "Info über Korvisto",
       "Version 3.10, auf dem Server ist 3.05.\nAktualisieren?", "Heruntergeladen 4 von 4 Bytes"},
      {"de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany), "&Neue Version",
       "Info über Korvisto", "Version 3,10, auf dem Server ist 3,05.\nAktualisieren?",
       "Heruntergeladen 4 von 4 Bytes"},
  };
  server_.files = {{"korvisto-en.ver", "3,05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.locale.name().toStdString());
    ScopedEnv lang("LANG", c.lang);
    QLocale::setDefault(c.locale);
    prompter_ = ScriptedPrompter();
    // After a No nothing more is downloaded, so the status still counts the 4 bytes of "3,05".
    prompter_.yes_no.push_back(false);
    Open(3.10);
    EXPECT_EQ(Child<QPushButton>("Getnewversion")->text(), c.caption);
    EXPECT_EQ(dialog_->windowTitle(), c.title);
    Check();
    EXPECT_EQ(prompter_.questions, QStringList{c.question});
    EXPECT_EQ(Status(), c.status);
    delete dialog_.data();
  }
}

TEST_F(AboutDialogTest, CloseWaitsForTheRunningCheck) {
  server_.files = {{"korvisto-en.ver", "3,05"}};
  Open(3.05);
  bool shown_during_check = false;
  // Both flags start at the opposite of what is expected, so the test also fails if the callback
  // never runs.
  bool enabled_during_check = true;
  bool closed = false;
  server_.on_request = [&] {
    // A check sends a HEAD and a GET, and both run this callback; exchange() lets only the first
    // one close the dialog.
    if (std::exchange(closed, true)) return;
    dialog_->close();
    shown_during_check = dialog_->isVisible();
    enabled_during_check = Child<QPushButton>("Getnewversion")->isEnabled();
  };
  Check();
  EXPECT_TRUE(shown_during_check);
  EXPECT_FALSE(enabled_during_check);
  EXPECT_EQ(prompter_.informations, QStringList{kSameVersion});
  DeleteClosedDialogs();
  EXPECT_TRUE(dialog_.isNull());
}

TEST_F(AboutDialogTest, ButtonsOpenHomepageAndMail) {
  Open();
  Child<QPushButton>("Homepagebut")->click();
  Child<QPushButton>("Emailbut")->click();
  dialog_->Mailadresse = QStringLiteral("anna@example.org");
  Child<QPushButton>("Emailbut")->click();
  // The default address comes with a display name, the one set above stands alone. The expected
  // value goes through QUrl as well, because open_url records toString(), which may write quotes
  // and spaces differently from the literal.
  EXPECT_EQ(opened_,
            (QStringList{"https://korvisto.example.org/en/",
                         QUrl("mailto:\"Korvisto developers\" <korvisto@example.org>").toString(),
                         "mailto:anna@example.org"}));
}

}  // namespace
}  // namespace korvisto::testing
