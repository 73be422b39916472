#include "core/settings.h"

#include <gtest/gtest.h>

namespace korvisto {
namespace {

TEST(Settings, ReadTakesWhatTheSectionHolds) {
  struct Case {
    const char* name;
    const char* file;
    Settings expected;
  } cases[] = {
      {"stored by the dialog",
       "[Einstellungenformular]\nSektionVorhanden=1\nstartminuten=0\nSekunden=25\ntage=7\n"
       "ausfuehrlich=0\ncloseafterbackup=1\nprefix=/home/anna\nHash=1\n",
       {25, true, true, "/home/anna"}},
      {"keys in other case, fraction cut",
       "[EINSTELLUNGENFORMULAR]\nSEKUNDEN=10,9\nhash=0\n",
       {10, false, false, "kept"}},
      {"unreadable values leave the old ones",
       "[Einstellungenformular]\nSekunden=ten\nHash=x\n",
       {3, true, false, "kept"}},
      {"other sections do not count", "[Other]\nSekunden=99\n", {3, true, false, "kept"}},
  };
  Locale locale;
  locale.decimal_separator = ',';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings{3, true, false, "kept"};
    ReadSettings(IniDocument::Parse(c.file), locale, settings);
    EXPECT_EQ(settings.Sekunden, c.expected.Sekunden);
    EXPECT_EQ(settings.Hash, c.expected.Hash);
    EXPECT_EQ(settings.Closeafterbackup, c.expected.Closeafterbackup);
    EXPECT_EQ(settings.Prefix, c.expected.Prefix);
  }
}

TEST(Settings, IgnorePrefixIsTrimmedAndEndsInADelimiter) {
  EXPECT_EQ(IgnorePrefixFrom(""), "");
  EXPECT_EQ(IgnorePrefixFrom(" \t "), "");
  EXPECT_EQ(IgnorePrefixFrom("  /home/anna  "), "/home/anna/");
  EXPECT_EQ(IgnorePrefixFrom("/"), "/");
  EXPECT_EQ(IgnorePrefixFrom("/srv/data/"), "/srv/data/");
}

}  // namespace
}  // namespace korvisto
