// The German window: every text that the window, its menus, dialogs, tooltips, status line and
// progress panel show is German once the German translation is installed, the commands' status
// captions too, and its accelerators stay unique; the run log stays English.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/scan/caption.h"
#include "core/scan/run_event.h"
#include "gui/translations.h"
#include "gui/window_caption.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

// Texts that German writes as English does: names, units and words of both languages.
const QSet<QString> kSameInBoth = {
    QStringLiteral("Korvisto"), QStringLiteral("OK"),     QStringLiteral("&Info"),
    QStringLiteral("Info"),     QStringLiteral("Filter"), QStringLiteral("Navigation"),
    QStringLiteral("ms"),       QStringLiteral("%1/s"),   QStringLiteral(" (%1)"),
    QStringLiteral("Name"),
};

// Installs the German translation, as InstallTranslations does for a German user, for the
// object's lifetime.
class GermanTranslation {
 public:
  // InstallTranslations returns only the language, so the translators it adds are found by
  // comparing the application's children before and after the call. This depends on their being
  // children of the application object.
  GermanTranslation() {
    const QList<QTranslator*> before = qApp->findChildren<QTranslator*>();
    language_ = gui::InstallTranslations(*qApp, QLocale(QLocale::German, QLocale::Germany));
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
      if (!before.contains(translator)) installed_ << translator;
    }
  }
  // Takes the translators out again so that a later test, or the next part of the same one, sees
  // English. Deleting them also removes them from the application's children, which keeps the
  // comparison in the next constructor right.
  ~GermanTranslation() {
    for (QTranslator* translator : installed_) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
  // A copy would remove and delete the same translators a second time.
  GermanTranslation(const GermanTranslation&) = delete;
  GermanTranslation& operator=(const GermanTranslation&) = delete;

  const QString& language() const { return language_; }

 private:
  QString language_;
  QList<QTranslator*> installed_;
};

// Each text shown, by where it shows: window, widget class, index and name, property.
using Texts = std::map<std::string, QString>;

// The key is the place, a dot and the property, such as "W/QPushButton#3 B.toolTip". A second text
// under the same key would replace the first, so `where` has to be unique within the map.
void Add(Texts& texts, const QString& where, const char* property, const QString& text) {
  texts[(where + QLatin1Char('.') + QLatin1String(property)).toStdString()] = text;
}

// The checks follow one another without else, since a widget can have texts of several kinds.
// Empty texts are stored too, which keeps the maps of two languages equal in size and keys.
void AddWidgetTexts(const QWidget& widget, const QString& where, Texts& texts) {
  Add(texts, where, "toolTip", widget.toolTip());
  Add(texts, where, "accessibleName", widget.accessibleName());
  Add(texts, where, "accessibleDescription", widget.accessibleDescription());
  // Only windows and toolbars show their title: Qt lists a toolbar under its window title in the
  // main window's context menu.
  if (widget.isWindow() || qobject_cast<const QToolBar*>(&widget) != nullptr) {
    Add(texts, where, "windowTitle", widget.windowTitle());
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    Add(texts, where, "text", button->text());
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    Add(texts, where, "text", label->text());
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    Add(texts, where, "title", group->title());
  }
  if (const auto* menu = qobject_cast<const QMenu*>(&widget)) {
    Add(texts, where, "title", menu->title());
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    Add(texts, where, "placeholderText", edit->placeholderText());
  }
  if (const auto* choices = qobject_cast<const QComboBox*>(&widget)) {
    for (int item = 0; item < choices->count(); ++item) {
      Add(texts, where + QStringLiteral(".item") + QString::number(item), "text",
          choices->itemText(item));
    }
  }
  if (const auto* table = qobject_cast<const QTableWidget*>(&widget)) {
    for (int column = 0; column < table->columnCount(); ++column) {
      // A column without a header item of its own gives null here and shows just its number, so
      // there is no text to take.
      if (const QTableWidgetItem* item = table->horizontalHeaderItem(column)) {
        Add(texts, where + QStringLiteral(".header") + QString::number(column), "text",
            item->text());
      }
    }
  }
  if (const auto* tree = qobject_cast<const QTreeWidget*>(&widget)) {
    for (int column = 0; column < tree->columnCount(); ++column) {
      Add(texts, where + QStringLiteral(".header") + QString::number(column), "text",
          tree->headerItem()->text(column));
    }
  }
}

// The index tells apart objects of the same class with the same or no name. Where("W", button, 3)
// for a QPushButton named "B" gives "W/QPushButton#3 B". Keys of two languages match only when
// both windows create their children in the same order.
QString Where(const QString& window, const QObject& object, qsizetype index) {
  return QStringLiteral("%1/%2#%3 %4")
      .arg(window, QLatin1String(object.metaObject()->className()))
      .arg(index)
      .arg(object.objectName());
}

// The texts of `window` and of every widget and action in it, its child windows too.
void AddWindowTexts(const QWidget& window, Texts& texts) {
  // findChildren searches all levels below the window but leaves out the window itself, which is
  // therefore added first under its plain name.
  const QString name = window.objectName();
  AddWidgetTexts(window, name, texts);
  const QList<QWidget*> widgets = window.findChildren<QWidget*>();
  for (qsizetype i = 0; i < widgets.size(); ++i) {
    AddWidgetTexts(*widgets[i], Where(name, *widgets[i], i), texts);
  }
  // Widgets and actions are each counted from 0; the class name in the key keeps widget 3 and
  // action 3 apart.
  const QList<QAction*> actions = window.findChildren<QAction*>();
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const QString where = Where(name, *actions[i], i);
    Add(texts, where, "text", actions[i]->text());
    Add(texts, where, "iconText", actions[i]->iconText());
    Add(texts, where, "toolTip", actions[i]->toolTip());
    Add(texts, where, "statusTip", actions[i]->statusTip());
  }
}

// The accelerator letter of `text` ('&x'), or a null QChar.
QChar Accelerator(const QString& text) {
  // Stops one short of the end, so a trailing '&' has no letter. In "Save && &Open" the pair at 5
  // and 6 is skipped whole, and the '&' at 8 gives 'o'. Without the extra step the second '&' of
  // the pair would be taken for the start of an accelerator.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
    ++i;  // "&&" is a plain ampersand
  }
  return {};
}

// Fails for two texts with the same accelerator where Alt and a letter reach both: the buttons,
// labelled fields, group boxes and menu bar of one window, the entries of one menu.
void ExpectUniqueAccelerators(const QWidget& window) {
  // The key is a scope and a letter. The scope is the window for buttons, labels, groups and the
  // menu bar, but the menu itself for its entries, so two menus may use the same letter.
  std::map<std::pair<const QWidget*, char16_t>, QString> seen;
  const auto take = [&seen](const QWidget* scope, const QString& text) {
    const QChar letter = Accelerator(text);
    if (letter.isNull()) return;
    // try_emplace keeps the first text when the key is taken; `fresh` is then false and the
    // message can name both texts.
    const auto [at, fresh] = seen.try_emplace({scope, letter.unicode()}, text);
    const auto* menu = qobject_cast<const QMenu*>(scope);
    EXPECT_TRUE(fresh) << (menu != nullptr ? menu->title() : scope->objectName()).toStdString()
                       << ": \"" << text.toStdString() << "\" and \"" << at->second.toStdString()
                       << "\" share an accelerator";
  };
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  // findChildren does not return the window itself. The cast only fits the list's element type;
  // the widgets are just read.
  widgets.prepend(const_cast<QWidget*>(&window));
  for (const QWidget* widget : widgets) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      // Uses the widget's own window and not the argument, so a button in a child dialog does not
      // clash with one in the main window.
      take(widget->window(), button->text());
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      // Qt gives a label's '&' a shortcut only when the label has a buddy to focus; without one
      // the letter cannot collide.
      if (label->buddy() != nullptr) take(widget->window(), label->text());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      take(widget->window(), group->title());
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
      for (const QAction* action : bar->actions()) take(widget->window(), action->text());
    } else if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
      for (const QAction* action : menu->actions()) take(menu, action->text());
    }
  }
}

// Whether `text`, or each part of a hint made of it (<b>title</b><br>body), is written alike in
// both languages.
bool SameInBoth(const QString& text) {
  // "<b>Info</b><br>OK" becomes the parts "Info" and "OK", both in the set, so the text passes.
  // One part outside the set is enough to fail the whole hint.
  QString plain = text;
  plain.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
  const QStringList parts = plain.split(QStringLiteral("<br>"));
  return std::all_of(parts.begin(), parts.end(),
                     [](const QString& part) { return kSameInBoth.contains(part); });
}

// Removes the digits but not the characters between them, so "10:15:00" becomes "::". Lines that
// differ only in times or amounts then compare equal.
QString Dateless(QString line) { return line.remove(QRegularExpression(QStringLiteral("\\d"))); }

// The helpers build a window, read it and destroy it again within one call. A test can thus run
// the same helper without and with a GermanTranslation and compare the two results.
class GermanWindowTest : public testing::WindowTest {
 protected:
  // Opens the main window and each of its dialogs and windows, and gives their texts; checks
  // the accelerators of each when `check_accelerators`.
  Texts ShownTexts(bool check_accelerators) {
    Open(TreeConfig());
    Texts texts;
    prompter_.dialogs.clear();
    // Runs in place of the user while the dialog is open, which is when its texts can be read, and
    // then answers with Rejected.
    const auto read_dialog = [&texts, check_accelerators](QDialog& dialog) {
      AddWindowTexts(dialog, texts);
      if (check_accelerators) ExpectUniqueAccelerators(dialog);
      return static_cast<int>(QDialog::Rejected);
    };
    const char* dialogs[] = {"Einstellungenbut1", "Restore1", "Restoreselected1", "CleanSweep1",
                             "SearchReplace1"};
    for (const char* action : dialogs) {
      // The script has to be queued before the action is triggered. If it is still there
      // afterwards, no dialog took it; it is then cleared so that the next action does not meet a
      // leftover script.
      prompter_.dialog_scripts.push_back(read_dialog);
      Action(action)->trigger();
      EXPECT_TRUE(prompter_.dialog_scripts.empty()) << action << " opened no dialog";
      prompter_.dialog_scripts.clear();
    }
    // Names the dialogs in the order of the actions above, so an action that opens the wrong
    // dialog is noticed as well.
    EXPECT_EQ(prompter_.dialogs.join(' ').toStdString(),
              "Einstellungenformular RestoreForm SelectiveRestoreForm BereinigenForm "
              "SuchenErsetzenForm");
    // These three open without a dialog script and stay open, so their texts are read afterwards:
    // with the main window's children or, for the help window, from the application's top-level
    // widgets.
    for (const char* window : {"Meldungenbut1", "Versions1", "Helpbut1"}) {
      Action(window)->trigger();
    }
    AddWindowTexts(*window_, texts);
    if (check_accelerators) ExpectUniqueAccelerators(*window_);
    int help_windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() != QLatin1String("HelpWindow")) continue;
      ++help_windows;
      AddWindowTexts(*top, texts);
      if (check_accelerators) ExpectUniqueAccelerators(*top);
    }
    // More than one would mean that a help window outlived an earlier main window; its texts would
    // be written over the same keys, perhaps in the other language.
    EXPECT_EQ(help_windows, 1);
    // Destroys the window while the caller's translation is still installed. The next call then
    // builds a new one in the language that is in force at that time.
    window_.reset();
    return texts;
  }

  QString Label(const char* name) { return Child<QLabel>(name)->text(); }

  // Backs up PausingConfig(files) and stops after the first file, then backs up all of them
  // anew. Gives the progress panel's line at the stop, the status line's result and the
  // caption after the stop and after the whole backup, and the run log's lines without their
  // digits.
  struct StoppedRun {
    QString detail;
    QString stopped_result;
    QString stopped_caption;
    QString finished_caption;
    std::vector<QString> log;
  };
  StoppedRun StopAndFinish(int files) {
    // Copies left by an earlier call would leave fewer files to back up, and the figures of the
    // two languages would differ.
    std::filesystem::remove_all(Backup());
    Open(PausingConfig(files, 50));
    StoppedRun run;
    bool stop_asked = false;
    // The listener refers to local variables of this function. That holds because window_ is reset
    // before the function returns.
    window_->engine().AddListener([&](const RunEvent& event, const std::string&) {
      // Only the first copied file asks for the stop; without the flag the second, full backup
      // would be stopped too.
      if (event.kind != RunEventKind::kCopied || stop_asked) return;
      stop_asked = true;
      // The stop waits for the event loop, so it does not happen inside the listener's call. The
      // detail line is read directly after the trigger, while the run is still going and the line
      // tells of the coming stop.
      QTimer::singleShot(0, window_.get(), [&] {
        Action("Stop1")->trigger();
        run.detail = Label("RunDetail");
      });
    });
    Action("Ausfuehrenbut1")->trigger();
    // Read with no wait in between, so this relies on the trigger returning only once the stopped
    // run is over. The timer above fires while that call is still handling events.
    run.stopped_result = Label("LastResult");
    run.stopped_caption = window_->windowTitle();
    // Without the first run's copy the second run has every file to copy again, which gives the
    // full count in the finished caption. The emptied target folder is then made anew.
    std::filesystem::remove_all(Backup());
    testing::MakeDirs(Backup());
    Action("Ausfuehrenbut1")->trigger();
    // The caption of the finished run comes with the progress timer's last tick.
    WaitFor([this] { return !window_->commandRunning() && !window_->timer().isActive(); });
    run.finished_caption = window_->windowTitle();
    const Result<std::vector<std::string>> lines = window_->engine().RunMessages.Lines();
    EXPECT_TRUE(lines);
    // EXPECT_TRUE does not leave the function, so the lines are used only if they could be read.
    if (lines) {
      for (const std::string& line : *lines)
        run.log.push_back(Dateless(QString::fromStdString(line)));
    }
    window_.reset();
    return run;
  }
};

// The longer German words still leave every run command, Stop above all, on the toolbar of the
// window at its first size, none of them behind the toolbar's extension button.
TEST_F(GermanWindowTest, EveryRunCommandStandsOnTheToolbar) {
  // Must be installed before Open, so that the window lays out its toolbar with the German words.
  const GermanTranslation translation;
  ASSERT_EQ(translation.language(), "de");
  Open(TreeConfig());
  for (const char* name : {"Ausfuehrenbut1", "Restore1", "Compare1", "CleanSweep1", "Stop1"}) {
    // Each toolbar button has the object name of its action followed by "Button", for example
    // "Stop1Button".
    QWidget* button = Child<QWidget>((std::string(name) + "Button").c_str());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible()) << name;
    // The button's rectangle is moved into window coordinates and must lie wholly inside, so a
    // button that is visible but cut off at the edge fails too.
    EXPECT_TRUE(
        window_->rect().contains(QRect(button->mapTo(window_.get(), QPoint(0, 0)), button->size())))
        << name;
  }
}

TEST_F(GermanWindowTest, TheTranslationIsFoundForAGermanUserAndNotForOthers) {
  // The language alone decides, not the country. An empty result stands for no translation, which
  // leaves the English source texts.
  EXPECT_EQ(gui::TranslationLanguage(QLocale(QLocale::German, QLocale::Austria)), "de");
  EXPECT_EQ(gui::TranslationLanguage(QLocale(QLocale::German, QLocale::Switzerland)), "de");
  EXPECT_EQ(gui::TranslationLanguage(QLocale(QLocale::English, QLocale::UnitedStates)), "");
  EXPECT_EQ(gui::TranslationLanguage(QLocale(QLocale::French, QLocale::France)), "");
  EXPECT_EQ(gui::TranslationLanguage(QLocale::c()), "");
}

TEST_F(GermanWindowTest, QuestionsAnswerWithQtsGermanButtons) {
  const GermanTranslation translation;
  // The questions' Yes, No and Help are Qt's own texts, from Qt's German translation.
  const QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No |
                                 QDialogButtonBox::Help);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), "&Ja");
  EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), "&Nein");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Help)->text(), "Hilfe");
}

TEST_F(GermanWindowTest, EveryTextOfTheWindowAndItsDialogsIsGerman) {
  // Taken before any translation is installed, as the reference. Accelerators are checked only in
  // the German pass.
  const Texts english = ShownTexts(false);
  Texts german;
  {
    // The block limits the translation to this pass; the texts are copied out into `german` and
    // outlive it.
    const GermanTranslation translation;
    ASSERT_EQ(translation.language(), "de");
    german = ShownTexts(true);
  }
  // The keys hold child indexes, so one widget more or less would shift them and set unrelated
  // texts against each other. The sizes are compared first for that reason.
  ASSERT_EQ(german.size(), english.size()) << "the German window is built otherwise";
  size_t compared = 0;
  for (const auto& [where, text] : english) {
    if (text.isEmpty()) continue;
    ++compared;
    const auto shown = german.find(where);
    ASSERT_NE(shown, german.end()) << where;
    // An unchanged text counts as untranslated unless it, or each part of a hint, is listed in
    // kSameInBoth.
    EXPECT_TRUE(shown->second != text || SameInBoth(text))
        << where << " is English: " << text.toStdString();
  }
  // The walk reached the menus, the dialogs, the tooltips and the windows.
  EXPECT_GT(compared, 250u);
}

TEST_F(GermanWindowTest, EveryTextOfTheTranslationFileIsTranslated) {
  QFile file(QStringLiteral(KORVISTO_GERMAN_TS));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << KORVISTO_GERMAN_TS;
  const GermanTranslation translation;
  ASSERT_EQ(translation.language(), "de");
  QXmlStreamReader ts(&file);
  QString context;
  QString source;
  int messages = 0;
  // Relies on the order in a TS file: a context's name comes before its messages, and in a message
  // the source comes before the translation. Both variables therefore hold the right values when a
  // translation element is reached.
  while (!ts.atEnd()) {
    if (ts.readNext() != QXmlStreamReader::StartElement) continue;
    if (ts.name() == QLatin1String("name")) {
      context = ts.readElementText();
    } else if (ts.name() == QLatin1String("source")) {
      source = ts.readElementText();
    } else if (ts.name() == QLatin1String("translation")) {
      ++messages;
      // Qt's tools mark an entry that is not in normal use with a type, such as "unfinished"; a
      // finished translation has no such attribute.
      EXPECT_TRUE(ts.attributes().value(QLatin1String("type")).isEmpty())
          << context.toStdString() << ": " << source.toStdString() << " is not finished";
      // Asks the installed translators and does not use the file's own text, so an entry that
      // never got into the loaded translation shows up: translate then returns the source
      // unchanged.
      const QString shown =
          QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData());
      EXPECT_TRUE(shown != source || kSameInBoth.contains(source))
          << context.toStdString() << ": " << source.toStdString() << " is English";
      // A hint's title and body stay apart; a placeholder stays.
      EXPECT_EQ(shown.count(QLatin1Char('|')), source.count(QLatin1Char('|')))
          << source.toStdString();
      // Checks only whether each placeholder occurs, in any order, because German may place the
      // values differently.
      for (const char* placeholder : {"%1", "%2", "%3", "%4"}) {
        EXPECT_EQ(shown.contains(QLatin1String(placeholder)),
                  source.contains(QLatin1String(placeholder)))
            << source.toStdString() << " -> " << shown.toStdString();
      }
    }
  }
  // The loop also ends at malformed XML, since atEnd is true after an error; without this check
  // the rest of the file would go unread unnoticed.
  ASSERT_FALSE(ts.hasError()) << ts.errorString().toStdString();
  // A file with no or few messages would pass the loop without testing much.
  EXPECT_GT(messages, 250);
}

TEST_F(GermanWindowTest, TheProgressPanelAndTheStatusLineAreGermanTheRunLogStaysEnglish) {
  // Both runs use the same number of files, so their captions and logs can be compared directly.
  const StoppedRun english = StopAndFinish(6);
  StoppedRun german;
  {
    const GermanTranslation translation;
    german = StopAndFinish(6);
  }
  EXPECT_TRUE(english.detail.contains("of 6 files")) << english.detail.toStdString();
  EXPECT_TRUE(german.detail.startsWith("Stoppt nach der aktuellen Datei… · "))
      << german.detail.toStdString();
  EXPECT_TRUE(german.detail.contains(" von 6 Dateien · ")) << german.detail.toStdString();
  EXPECT_TRUE(german.stopped_result.startsWith("Sicherung am "))
      << german.stopped_result.toStdString();
  EXPECT_TRUE(german.stopped_result.contains(" gestoppt: 1 Datei kopiert ("))
      << german.stopped_result.toStdString();
  EXPECT_EQ(english.stopped_caption, "Backup stopped: 1 file copied");
  EXPECT_EQ(german.stopped_caption, "Sicherung gestoppt: 1 Datei kopiert");
  EXPECT_EQ(english.finished_caption, "Backup finished 6 files copied");
  EXPECT_EQ(german.finished_caption, "Gesichert: 6 Dateien kopiert");
  // Two empty logs would be equal and prove nothing. The comparison below leaves out digits, as
  // times and figures differ from run to run.
  ASSERT_FALSE(english.log.empty());
  EXPECT_EQ(german.log, english.log);
}

TEST_F(GermanWindowTest, TheCommandsCaptionsAreGermanWithTheirFiguresAndFitTheTitle) {
  using Kind = Caption::Kind;
  RunTally errors;
  errors.errors = 3;
  const Caption captions[] = {
      {.kind = Kind::kSearching, .run = RunKind::kBackup},
      {.kind = Kind::kSearching, .run = RunKind::kRestore},
      {.kind = Kind::kSearching, .run = RunKind::kCompare},
      {.kind = Kind::kSearching, .run = RunKind::kClean},
      {.kind = Kind::kMaskScanned, .count = 12},
      {.kind = Kind::kFilesFound, .count = 12},
      {.kind = Kind::kAtFile, .run = RunKind::kBackup, .count = 3, .total = 40},
      {.kind = Kind::kAtFile, .run = RunKind::kCompare, .count = 3, .total = 40},
      {.kind = Kind::kAtFile, .run = RunKind::kClean, .count = 3, .total = 40},
      {.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 12, .tally = errors},
      {.kind = Kind::kFinished, .run = RunKind::kRestore, .count = 12, .tally = errors},
      {.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 0, .tally = errors},
      {.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 12, .tally = errors},
      {.kind = Kind::kFinished, .run = RunKind::kClean, .count = 12, .total = 40},
      {.kind = Kind::kNothingCompared, .run = RunKind::kCompare},
  };
  Open();
  // The room in characters at the window's first width, the limit for each German caption below.
  const qsizetype room = gui::TitleRoom(window_->width());
  const GermanTranslation translation;
  ASSERT_EQ(translation.language(), "de");
  QSet<QString> seen;
  for (const Caption& caption : captions) {
    const QString english = QString::fromStdString(CaptionText(caption));
    const QString german = gui::WindowCaption(caption);
    SCOPED_TRACE(english.toStdString() + " -> " + german.toStdString());
    // Compares only the part before the first comma. In "Gesichert: 12 Dateien kopiert, 3 Fehler"
    // a translated error count alone would make the whole texts differ and hide an English
    // beginning.
    EXPECT_NE(german.section(QLatin1Char(','), 0, 0), english.section(QLatin1Char(','), 0, 0));
    // A figure of 0 is not looked for, as a caption may put it in words or leave it out.
    for (const int32_t figure : {caption.count, caption.total, caption.tally.errors}) {
      EXPECT_TRUE(figure == 0 || german.contains(QString::number(figure))) << figure;
    }
    EXPECT_TRUE(caption.tally.errors == 0 || german.endsWith(", 3 Fehler"));
    // The German words of the title fit the window as it first opens.
    EXPECT_LE(german.size(), room);
    seen << german;
  }
  // The set drops equal texts, so its size matches the table only when no two captions are the
  // same.
  EXPECT_EQ(seen.size(), std::size(captions)) << "two captions read alike";
  const AutomaticPlan close{.action = AutomaticPlan::Action::kClose,
                            .timer_ms = 900000,
                            .start = "10:15:00",
                            .next_backup = "20.12.2026"};
  // A plan with a next backup has a second line, set off by a carriage return; the plan below has
  // none and stays on one line.
  EXPECT_EQ(gui::PlanCaption(close),
            "Korvisto schließt um 10:15:00\rNächste Sicherung am 20.12.2026");
  const AutomaticPlan backup{
      .action = AutomaticPlan::Action::kBackup, .timer_ms = 900000, .start = "10:15:00"};
  EXPECT_EQ(gui::PlanCaption(backup), "Sicherung beginnt um 10:15:00");
  EXPECT_EQ(gui::PlanToolTip(backup), "Sicherung beginnt um 10:15:00");
  // Index 9 is the finished backup with 12 files and 3 errors; an entry put in before it would
  // change the expected title.
  window_->SetCaption(gui::WindowCaption(captions[9]));
  EXPECT_EQ(window_->windowTitle(), "Gesichert: 12 Dateien kopiert, 3 Fehler");
  // German counts one file as one.
  EXPECT_EQ(gui::WindowCaption({.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 1}),
            "Gesichert: 1 Datei kopiert");
  // Here the noun follows the total, so it is singular for "1 von 1".
  EXPECT_EQ(
      gui::WindowCaption({.kind = Kind::kFinished, .run = RunKind::kClean, .count = 1, .total = 1}),
      "Bereinigt: 1 von 1 Datei gelöscht");
}

}  // namespace
}  // namespace korvisto
