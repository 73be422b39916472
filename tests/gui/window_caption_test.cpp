// The status captions of the commands in the window: the program's own words with "1 file" for
// one, a finished run's errors as a count; the title bar cut between words to the window's width,
// with the whole caption in the hint and the tray's tooltip.
#include "gui/window_caption.h"

#include <gtest/gtest.h>

#include <QSystemTrayIcon>

#include "gui/text.h"
#include "window_fixture.h"

namespace korvisto {
namespace {

using Kind = Caption::Kind;

RunTally Errors(int32_t errors, int32_t not_stored = 0) {
  RunTally tally;
  tally.errors = errors;
  tally.not_stored = not_stored;
  return tally;
}

// A caption of each kind and run, with counts other than 1 and no errors.
const Caption kEachCaption[] = {
    {.kind = Kind::kSearching, .run = RunKind::kBackup},
    {.kind = Kind::kSearching, .run = RunKind::kRestore},
    {.kind = Kind::kSearching, .run = RunKind::kCompare},
    {.kind = Kind::kSearching, .run = RunKind::kClean},
    {.kind = Kind::kMaskScanned, .count = 12},
    {.kind = Kind::kFilesFound, .count = 0},
    {.kind = Kind::kAtFile, .run = RunKind::kBackup, .count = 3, .total = 40},
    {.kind = Kind::kAtFile, .run = RunKind::kRestore, .count = 3, .total = 40},
    {.kind = Kind::kAtFile, .run = RunKind::kCompare, .count = 3, .total = 40},
    {.kind = Kind::kAtFile, .run = RunKind::kClean, .count = 3, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 12, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kRestore, .count = 12, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 0, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 12, .total = 40},
    {.kind = Kind::kFinished, .run = RunKind::kClean, .count = 12, .total = 40},
    {.kind = Kind::kNothingCompared, .run = RunKind::kCompare},
};

TEST(WindowCaptionTest, TheWindowSaysWhatTheCommandLineSays) {
  for (const Caption& caption : kEachCaption) {
    const QString words = gui::FromStd(CaptionText(caption));
    SCOPED_TRACE(words.toStdString());
    EXPECT_EQ(gui::WindowCaption(caption), words);
  }
}

// The program's own words stand for one file as for many; a translation may say "1 file".
TEST(WindowCaptionTest, OneFileKeepsTheWordsAndErrorsAreACount) {
  const struct {
    Caption caption;
    const char* words;
  } cases[] = {
      {{.kind = Kind::kMaskScanned, .count = 1}, "1 files found."},
      {{.kind = Kind::kFilesFound, .count = 1}, "1 Files found"},
      {{.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 1},
       "Backup finished 1 files copied"},
      {{.kind = Kind::kFinished, .run = RunKind::kRestore, .count = 1},
       "Restore finished 1 Files write back"},
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 1}, "1 Files gave Errors"},
      {{.kind = Kind::kFinished, .run = RunKind::kClean, .count = 0, .total = 1},
       "Cleaning finished 0 of 1 files deleted"},
      // The failures panel shows the errors with their reasons and the way to the whole log.
      {{.kind = Kind::kFinished, .run = RunKind::kBackup, .count = 0, .tally = Errors(3, 2)},
       "Backup finished 0 files copied, 3 errors"},
      {{.kind = Kind::kFinished, .run = RunKind::kCompare, .count = 0, .tally = Errors(1)},
       "Compare finished, no differences found, 1 error"},
      // What a verify read from the drive, its bytes as the window gives sizes.
      {{.kind = Kind::kFinished,
        .run = RunKind::kCompare,
        .count = 0,
        .tally = {.from_drive = DriveReads{.copies = 1, .bytes = 20}}},
       "Compare finished, no differences found; 1 copy (20 bytes) read from the drive"},
      {{.kind = Kind::kFinished,
        .run = RunKind::kCompare,
        .count = 2,
        .tally = {.from_drive = DriveReads{.copies = 3, .bytes = 900}}},
       "2 Files gave Errors; 3 copies (900 bytes) read from the drive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(gui::WindowCaption(c.caption), c.words);
  }
}

TEST(WindowCaptionTest, TheAutomaticModesPlanInTheProgramsOwnWords) {
  const AutomaticPlan backup{
      .action = AutomaticPlan::Action::kBackup, .timer_ms = 900000, .start = "10:15:00"};
  EXPECT_EQ(gui::PlanCaption(backup), "Backup starts at 10:15:00");
  EXPECT_EQ(gui::PlanToolTip(backup), "Backup started at 10:15:00");
  const AutomaticPlan close{.action = AutomaticPlan::Action::kClose,
                            .timer_ms = 900000,
                            .start = "10:15:00",
                            .next_backup = "20.12.2026"};
  EXPECT_EQ(gui::PlanCaption(close), "Korvisto closes at 10:15:00\rNext Backup at 20.12.2026");
  EXPECT_EQ(gui::CaptionLine(gui::PlanCaption(close)),
            gui::CaptionLine("Korvisto closes at 10:15:00 \rNext Backup at 20.12.2026"));
  EXPECT_EQ(gui::PlanToolTip(close), gui::PlanCaption(close));
}

TEST(WindowCaptionTest, ALongTextIsCutBetweenWords) {
  const struct {
    const char* text;
    int longest;
    const char* cut;
  } cases[] = {
      {"Backup finished 2 files copied", 30, "Backup finished 2 files copied"},
      {"Backup finished 2 files copied", 29, "Backup finished 2 files…"},
      // No count without what it counts, no comma, colon or dash before the "…".
      {"Compare finished, no differences found, 1 error", 44,
       "Compare finished, no differences found…"},
      {"Default configuration saved: /home/anna/.config/Tandrel/korvisto/korvisto.ini", 44,
       "Default configuration saved…"},
      {"Korvisto closes at 10:15 — Next Backup at 01.02.2027", 30, "Korvisto closes at 10:15…"},
      {"Wiederherstellung gestoppt: 12 Dateien zurückgeschrieben", 44,
       "Wiederherstellung gestoppt: 12 Dateien…"},
      {"/home/anna/a-folder-name-far-too-long-for-any-title", 20, "/home/anna/a-folder…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString cut = gui::CutBetweenWords(QString::fromUtf8(c.text), c.longest);
    EXPECT_EQ(cut, QString::fromUtf8(c.cut));
    EXPECT_LE(cut.size(), c.longest);
  }
}

class WindowTitleTest : public testing::WindowTest {
 protected:
  // Resizes the window to `width` and checks that it took it.
  void Resize(int width) {
    window_->resize(width, window_->height());
    ASSERT_EQ(window_->width(), width) << "the window keeps a width of its own";
  }
  // Whether the title is the caption cut after a whole word, within the room of the width.
  ::testing::AssertionResult CutAfterAWord() {
    const QString title = window_->windowTitle();
    const QString caption = window_->caption();
    if (title.size() > gui::TitleRoom(window_->width())) {
      return ::testing::AssertionFailure() << "too long: " << title.toStdString();
    }
    if (!title.endsWith(QChar(0x2026))) {
      return ::testing::AssertionFailure() << "not cut: " << title.toStdString();
    }
    const QString head = title.chopped(1);
    if (!caption.startsWith(head) || caption.at(head.size()).isLetterOrNumber()) {
      return ::testing::AssertionFailure() << "not cut after a word: " << title.toStdString();
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WindowTitleTest, AFailedRunsTitleIsWholeAtTheFirstWidthTheMessagesAreNamedElsewhere) {
  for (int i = 0; i < 2; ++i) testing::WriteFile(Source(i), "x");
  testing::MakeDirs(Backup());
  Open(
      "[Einstellungenformular]\nSektionVorhanden=1\nSekunden=0\n[Verzeichnisse]\nAnzahl=2\n"
      "Verzeichnis1=" +
      home_.home() + "/src\nFilter1=*.*\nAusschluss1=No\nVerzeichnis2=" + home_.home() +
      "/gone\nFilter2=*.*\nAusschluss2=No\nZielverzeichnis=" + Backup() + "\n");
  Action("Ausfuehrenbut1")->trigger();
  ASSERT_TRUE(WaitFor([&] { return !window_->commandRunning() && !window_->timer().isActive(); }));
  EXPECT_EQ(window_->windowTitle(), "Backup finished 2 files copied, 1 error");
  EXPECT_EQ(window_->caption(), window_->windowTitle());
}

TEST_F(WindowTitleTest, TheTitleIsCutBetweenWordsToTheWidthAndTheHintAndTrayKeepItWhole) {
  Open();
  const QString caption = QStringLiteral(
      "Default configuration saved: /home/anna/.config/Tandrel/korvisto/korvisto.ini");
  window_->SetCaption(caption);
  auto* tray = Child<QSystemTrayIcon>("KorvistoTrayIcon");
  for (const int width : {window_->width(), 400, 700}) {
    SCOPED_TRACE(width);
    Resize(width);
    EXPECT_EQ(window_->caption(), caption);
    EXPECT_TRUE(CutAfterAWord());
    EXPECT_EQ(window_->toolTip(), "<b>Korvisto</b><br>" + caption);
    EXPECT_EQ(tray->toolTip(), caption);
  }
  // Wide enough, the title is the whole caption again.
  Resize(static_cast<int>(gui::kTitleFrame + gui::kTitleCharWidth * caption.size()));
  EXPECT_EQ(window_->windowTitle(), caption);
}

}  // namespace
}  // namespace korvisto
