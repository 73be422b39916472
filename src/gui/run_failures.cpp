/*
 * Collects a command's failures while it runs and shows them once it has returned. Engine events
 * reach Heard, which only stores log lines and missing folders; CommandEnded builds the visible
 * text from them, and CommandStarted empties both. The caller has to bracket each command with
 * these two calls, because the panel does not derive a command's limits from the events.
 */
#include "gui/run_failures.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "gui/text.h"

namespace korvisto::gui {

RunFailures::RunFailures(Engine& engine, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("RunFailures"));
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(tr("Errors of the last run"));
  auto* layout = new QHBoxLayout(this);
  auto* icon = new QLabel(this);
  const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("RunFailuresText"));
  // Log lines contain file names, and a name with "<" or "&" in it must appear as it is and not be
  // read as markup.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Long paths must not widen the window: the label takes the room it is given.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  show_all_ = new QPushButton(tr("Show &All Messages"), this);
  show_all_->setObjectName(QStringLiteral("ShowAllMessages"));
  layout->addWidget(icon);
  layout->addWidget(text_, 1);
  layout->addWidget(show_all_, 0, Qt::AlignTop);
  connect(show_all_, &QPushButton::clicked, this, &RunFailures::showMessagesRequested);
  engine.AddListener(
      [this](const RunEvent& event, const std::string& line) { Heard(event, line); });
  hide();
}

void RunFailures::Heard(const RunEvent& event, const std::string& line) {
  // A target that takes no more is no failed step of its own, but the reason for those that
  // follow: the user must see it first among them.
  if (!IsFailure(event.kind) && event.kind != RunEventKind::kTargetGivenUp) return;
  lines_ << FromStd(line);
  // A set, so a folder reported twice is held once here, while lines_ keeps both lines and counts
  // both.
  if (event.kind == RunEventKind::kFolderNotFound) missing_.insert(event.path);
}

void RunFailures::CommandStarted() {
  lines_.clear();
  missing_.clear();
  hide();
}

void RunFailures::CommandEnded() {
  if (lines_.isEmpty()) {
    hide();
    return;
  }
  QString text = lines_.size() == 1 ? tr("1 problem in the last run:")
                                    : tr("%1 problems in the last run:").arg(lines_.size());
  // With five lines the heading says 5, the first three follow and "…" ends the text; with exactly
  // three there is no "…".
  for (qsizetype i = 0; i < std::min<qsizetype>(lines_.size(), kLinesShown); ++i) {
    text += QLatin1Char('\n') + lines_[i];
  }
  if (lines_.size() > kLinesShown) text += QStringLiteral("\n…");
  text_->setText(text);
  text_->setAccessibleDescription(text);
  // The button repeats the text because it can take the keyboard focus, where a screen reader then
  // reads the failures out.
  show_all_->setAccessibleDescription(text);
  show();
}

}  // namespace korvisto::gui
