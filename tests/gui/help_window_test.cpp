/*
 * Checks the help pages on disk and the window that shows them. The page tests read the HTML files
 * from the help folder and hold them against the context constants: each constant has a page, each
 * page a constant, the index links them all and relative links lead to files. The window tests
 * then drive a real HelpWindow through ShowContext, its named actions and key presses, and judge
 * it by the file name of the page its browser shows.
 */
#include "gui/help_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <string>

#include "gui/help_contexts.h"

namespace korvisto {
namespace {

using gui::HelpWindow;

// The context numbers that the program's windows ask for, with the caption of the window
// that each page is about.
struct Context {
  int number;
  const char* caption;
};
// Must list the contexts in the order of gui::help::kAll, since the first test compares the two as
// ordered lists.
constexpr Context kContexts[] = {
    {gui::help::kMainWindow, "Target Folder"},
    {gui::help::kSettings, "Settings"},
    {gui::help::kRestore, "Restore"},
    {gui::help::kMessages, "Messages"},
    {gui::help::kClean, "Clean from deleted Files"},
    {gui::help::kNoDefaultConfiguration, "No Default Configuration exists"},
    {gui::help::kSelectiveRestore, "Selective Restore"},
    {gui::help::kVersions, "Versions"},
    {gui::help::kSearchReplace, "Search and Replace Foldernames"},
    {gui::help::kInfo, "Info"},
};

// Context 300 has the page "300.html".
QString PageName(int context) { return QString::number(context) + QStringLiteral(".html"); }

// The text of the page `name` in the help folder; empty when it cannot be read.
QString ReadPage(const QString& name) {
  QFile file(QDir(HelpWindow::HelpFolder()).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The targets of the links in `html`.
QStringList Links(const QString& html) {
  // The raw string needs its own delimiter because the pattern contains a parenthesis followed by
  // a quote, which would end a plain one. Group 1 is the target; only targets in double quotes are
  // found.
  static const QRegularExpression href(QStringLiteral(R"re(<a\s[^>]*href\s*=\s*"([^"]*)")re"),
                                       QRegularExpression::CaseInsensitiveOption);
  QStringList links;
  for (const QRegularExpressionMatch& match : href.globalMatch(html)) links << match.captured(1);
  return links;
}

TEST(HelpWindowPages, EveryContextConstantHasItsPageAndEveryPageItsConstant) {
  QStringList expected = {QStringLiteral("index.html")};
  for (const int context : gui::help::kAll) expected << PageName(context);
  // Both lists are sorted as text, where "2000.html" comes before "300.html", so the order of the
  // constants and that of the folder do not matter.
  expected.sort();
  QStringList pages =
      QDir(HelpWindow::HelpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
  pages.sort();
  EXPECT_EQ(pages, expected);

  QList<int> described;
  for (const Context& context : kContexts) described << context.number;
  QList<int> all(std::begin(gui::help::kAll), std::end(gui::help::kAll));
  EXPECT_EQ(described, all) << "each context needs its caption in kContexts";
}

TEST(HelpWindowPages, EveryContextHasAPageAboutItsWindow) {
  // Matches what would make a page load something else: scripts, linked style sheets, images and
  // any src attribute.
  static const QRegularExpression outside(QStringLiteral(R"(<script|<link|<img|\ssrc\s*=)"),
                                          QRegularExpression::CaseInsensitiveOption);
  for (const Context& context : kContexts) {
    SCOPED_TRACE(context.number);
    const QString html = ReadPage(PageName(context.number));
    // Also stops at a page that cannot be read, since ReadPage gives an empty text for it.
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.contains(QStringLiteral(R"(<meta charset="utf-8">)")));
    EXPECT_FALSE(html.contains(outside)) << "loads something besides the page";
    QTextDocument page;
    page.setHtml(html);
    EXPECT_FALSE(page.metaInformation(QTextDocument::DocumentTitle).trimmed().isEmpty());
    // Simplified turns line breaks and runs of spaces into single spaces, so a caption is found
    // even where the page wraps it.
    const QString text = page.toPlainText().simplified();
    EXPECT_GT(text.size(), 200);
    EXPECT_TRUE(text.contains(QLatin1String(context.caption))) << context.caption;
  }
}

TEST(HelpWindowPages, IndexLinksEveryContextPage) {
  const QStringList links = Links(ReadPage(QStringLiteral("index.html")));
  for (const Context& context : kContexts) {
    EXPECT_TRUE(links.contains(PageName(context.number))) << context.number;
  }
}

TEST(HelpWindowPages, EveryRelativeLinkPointsToAnExistingPage) {
  const QDir folder(HelpWindow::HelpFolder());
  const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
  // With a wrong or empty folder the loop below would have nothing to check and the test would
  // pass.
  ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
  for (const QString& name : pages) {
    SCOPED_TRACE(name.toStdString());
    for (const QString& link : Links(ReadPage(name))) {
      const QUrl url(link);
      if (!url.isRelative()) continue;
      // path() leaves out a fragment, so "300.html#top" is checked as "300.html".
      EXPECT_TRUE(QFileInfo(folder.filePath(url.path())).isFile()) << link.toStdString();
    }
  }
}

class HelpWindowTest : public ::testing::Test {
 protected:
  QTextBrowser* Browser() { return window_.findChild<QTextBrowser*>(QStringLiteral("Browser")); }
  std::string Shown() { return Browser()->source().fileName().toStdString(); }
  void Trigger(const char* action) {
    QAction* found = window_.findChild<QAction*>(QLatin1String(action));
    // Leaves only this helper, not the calling test, but keeps a missing action from being used as
    // a null pointer.
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
  }

  HelpWindow window_;
};

TEST_F(HelpWindowTest, ShowsThePageOfTheContextOrElseTheContents) {
  const struct {
    // 0 and 301 have no page of their own and must lead to the index, even right after another
    // page was shown.
    int context;
    const char* page;
  } cases[] = {
      {300, "300.html"},   {2000, "2000.html"}, {0, "index.html"},
      {301, "index.html"}, {100, "100.html"},
  };
  // One window for all cases, as the main window keeps it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    // Hidden first, so that each ShowContext has to make the window visible again.
    window_.hide();
    window_.ShowContext(c.context);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(Shown(), c.page);
    // The page was loaded, not only named.
    EXPECT_FALSE(Browser()->documentTitle().isEmpty());
  }
}

TEST_F(HelpWindowTest, FollowsLinksAndGoesBackForwardAndHome) {
  window_.ShowContext(300);
  // Tab and Return depend on the keyboard focus, which a widget gets only in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  // The first link of a page leads to the contents.
  Browser()->setFocus();
  QTest::keyClick(Browser(), Qt::Key_Tab);
  QTest::keyClick(Browser(), Qt::Key_Return);
  EXPECT_EQ(Shown(), "index.html");

  // The history now holds page 300 and then the index, so Back and Forward each move by one.
  Trigger("Back");
  EXPECT_EQ(Shown(), "300.html");
  Trigger("Forward");
  EXPECT_EQ(Shown(), "index.html");

  // Moves off the index first; otherwise Home would have nothing to change.
  window_.ShowContext(700);
  Trigger("Home");
  EXPECT_EQ(Shown(), "index.html");
}

TEST_F(HelpWindowTest, EscapeClosesIt) {
  window_.ShowContext(300);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  // The key goes to the browser inside the window, where the focus is in use, and must still close
  // the whole window.
  QTest::keyClick(Browser(), Qt::Key_Escape);
  EXPECT_FALSE(window_.isVisible());
}

}  // namespace
}  // namespace korvisto
