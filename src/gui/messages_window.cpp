/*
 * Shows the messages of a run in a read-only text view and lets the user save, copy or clear them.
 * ShowMessages picks the source: the log passed in if it has lines, else the message file on disk,
 * else nothing, and sets the caption to match. The text then lives only in the view: saving reads
 * it back from there, so what is saved is what is shown, also after clearing. Errors in reading
 * appear as a line in the view, errors in saving as a dialog.
 */
#include "gui/messages_window.h"

#include <QAction>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <cerrno>
#include <functional>

#include "core/base/rtf.h"
#include "core/base/text_encoding.h"
#include "core/platform/file_io.h"
#include "core/runs/message_file.h"
#include "core/runs/run_log.h"
#include "gui/application.h"
#include "gui/help_contexts.h"
#include "gui/prompter.h"
#include "gui/run_notifications.h"
#include "gui/text.h"

namespace korvisto::gui {
namespace {

// The lines of a message file; its line ends are CR LF (or LF), the last one is optional.
std::vector<std::string> SplitLines(const std::string& text) {
  // "a\r\n\r\nb" gives "a", "" and "b": empty lines in the middle are kept. A line end at the very
  // end adds no empty line, and empty text gives no lines at all.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
    // Without a last '\n', `end` is the size of the text, so `start` passes it and the loop ends.
    start = end + 1;
  }
  return lines;
}

// The menu is both owner and receiver, so the connection ends with it. An empty `shortcut` leaves
// the action without a key.
void AddAction(QMenu* menu, const QString& name, const QString& text, const QKeySequence& shortcut,
               std::function<void()> handler) {
  auto* action = new QAction(text, menu);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  ConnectSlot(action, &QAction::triggered, menu, handler);
  menu->addAction(action);
}

}  // namespace

Meldungsformular::Meldungsformular(Prompter& prompter, const std::string& app_data_folder,
                                   const std::string& documents_folder, QWidget* parent)
    : QMainWindow(parent),
      prompter_(prompter),
      app_data_folder_(app_data_folder),
      documents_folder_(documents_folder) {
  setObjectName(QStringLiteral("Meldungsformular"));
  setWindowTitle(tr("Messages"));
  resize(633, 328);

  Erg = new QPlainTextEdit(this);
  Erg->setObjectName(QStringLiteral("Erg"));
  Erg->setReadOnly(true);
  Erg->setAccessibleName(tr("Messages"));
  // Long paths stay on one line and are reached with the horizontal scroll bar.
  Erg->setLineWrapMode(QPlainTextEdit::NoWrap);
  Erg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Erg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Erg->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setCentralWidget(Erg);
  BuildMenus();
}

void Meldungsformular::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  AddAction(file, QStringLiteral("Speichernunter1"), tr("&Save Messages"),
            QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Speichernunter1Click(); });
  AddAction(file, QStringLiteral("CloseWindow1"), tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_F4),
            [this] { CloseWindow(); });
  // Escape closes it too, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &Meldungsformular::CloseWindow);

  QMenu* action = menuBar()->addMenu(tr("&Action"));
  AddAction(action, QStringLiteral("ClearText1"), tr("&Clear Text"), {},
            [this] { ClearTextClick(); });
  AddAction(action, QStringLiteral("IndieZwischenablagekopieren1"), tr("&Copy to Clipboard"),
            QKeySequence(Qt::CTRL | Qt::Key_V), [this] { IndieZwischenablagekopieren1Click(); });

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  AddAction(help, QStringLiteral("Hilfe1"), tr("&Help"), QKeySequence(Qt::Key_F1),
            [this] { Hilfe1Click(); });
}

void Meldungsformular::ShowMessages(const RunLog& log, RunKind last_command) {
  // Needed for the last branch, which sets only the caption: without it the lines of an earlier
  // call would stay.
  Erg->clear();
  if (log.Count() > 0) {
    const Result<std::vector<std::string>> lines = log.Lines();
    // A log that has lines but cannot be read shows the reason as its only line, not an empty
    // view.
    ShowLines(lines ? *lines : std::vector<std::string>{FailureText(lines.failure())});
    setWindowTitle(tr("Messages of the actual %1").arg(RunName(last_command)));
  } else if (const Result<std::string> content =
                 ReadWholeFile(app_data_folder_ + kMessageFileName)) {
    // Decoded first, since SplitLines looks for single bytes: in UTF-8 the byte of '\n' is never
    // part of another character.
    ShowLines(SplitLines(DecodeText(*content).utf8));
    setWindowTitle(tr("Messages of the last Backup"));
  } else if (!IsSystemError(content.status(), ENOENT)) {
    // A message file that is there and cannot be read is no absence of messages.
    ShowLines({FailureText(content.failure())});
    setWindowTitle(tr("Messages of the last Backup"));
  } else {
    setWindowTitle(tr("No new Messages"));
  }
  // The window may be hidden, minimized or behind others. Scrolling follows only after this, when
  // the view has its real size.
  show();
  raise();
  activateWindow();
  // The newest line is what the user comes for; it is shown from its start.
  Erg->setTextCursor(QTextCursor(Erg->document()->lastBlock()));
  Erg->ensureCursorVisible();
}

// Each line becomes one block of the document, which is what ViewLines relies on to get the same
// lines back.
void Meldungsformular::ShowLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << FromStd(line);
  Erg->setPlainText(text.join(QLatin1Char('\n')));
}

// A document has at least one block, so an empty view gives one empty line, not none.
std::vector<std::string> Meldungsformular::ViewLines() const {
  std::vector<std::string> lines;
  for (QTextBlock block = Erg->document()->begin(); block.isValid(); block = block.next()) {
    lines.push_back(ToStd(block.text()));
  }
  return lines;
}

void Meldungsformular::Speichernunter1Click() {
  const std::optional<QString> name =
      prompter_.SaveFileName(this, tr("Save Messages"), FromStd(documents_folder_),
                             tr("Text Files (*.txt);;All Files (*)"), QString());
  // The user cancelled the dialog; nothing is written or reported.
  if (!name) return;
  const Status written = WriteFileAtomically(ToStd(*name), LinesToRtf(ViewLines()));
  if (!written.ok()) {
    prompter_.ShowError(
        this,
        tr("The messages could not be saved:\n%1").arg(FromStd(FailureText(written.failure()))));
  }
}

// The window is not set to be deleted on close, so this only hides it and ShowMessages can bring
// it back.
void Meldungsformular::CloseWindow() { close(); }

// Only the view is emptied; the log and the message file stay, and the next ShowMessages fills it
// again.
void Meldungsformular::ClearTextClick() { Erg->clear(); }

void Meldungsformular::IndieZwischenablagekopieren1Click() {
  // Without a selection copy() leaves the clipboard as it was.
  Erg->copy();
  prompter_.ShowInformation(this, tr("Marked Text was copied into the Clipboard"), help::kMessages);
}

void Meldungsformular::Hilfe1Click() { emit helpRequested(help::kMessages); }

}  // namespace korvisto::gui
