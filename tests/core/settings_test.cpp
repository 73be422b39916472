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
       {25, true, true, "/home/anna", 7}},
      {"keys in other case, fraction cut",
       "[EINSTELLUNGENFORMULAR]\nSEKUNDEN=10,9\nhash=0\nTAGE=3,5\n",
       {10, false, false, "kept", 3}},
      {"unreadable values leave the old ones",
       "[Einstellungenformular]\nSekunden=ten\nHash=x\ntage=\n",
       {3, true, false, "kept", 2}},
      {"other sections do not count",
       "[Other]\nSekunden=99\ntage=1\n",
       {3, true, false, "kept", 2}},
  };
  Locale locale;
  locale.decimal_separator = ',';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings{3, true, false, "kept", 2};
    ReadSettings(IniDocument::Parse(c.file), locale, settings);
    EXPECT_EQ(settings.Sekunden, c.expected.Sekunden);
    EXPECT_EQ(settings.Hash, c.expected.Hash);
    EXPECT_EQ(settings.Closeafterbackup, c.expected.Closeafterbackup);
    EXPECT_EQ(settings.Prefix, c.expected.Prefix);
    EXPECT_EQ(settings.Tage, c.expected.Tage);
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
