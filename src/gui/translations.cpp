/*
 * Picks the first language of a locale that is English or has a translation file in the resources,
 * then installs up to two translators, the window's own and Qt's. An empty text stands for English
 * throughout.
 */
#include "gui/translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace korvisto::gui {

namespace {

QString TranslationFile(const QString& language) {
  return QStringLiteral(":/i18n/korvisto_%1.qm").arg(language);
}

// "de" of "de-AT", "de_DE.UTF-8" and "de".
QString LanguageCode(const QString& ui_language) {
  // "de_DE.UTF-8" is cut at the hyphen to "de_DE.UTF", then at the underscore to "de".
  return ui_language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

}  // namespace

QString TranslationLanguage(const QLocale& locale) {
  for (const QString& ui_language : locale.uiLanguages()) {
    const QString language = LanguageCode(ui_language);
    // The sources are English: a user who prefers English before a language that has a
    // translation sees them.
    if (language == QLatin1String("en")) return {};
    if (QFileInfo::exists(TranslationFile(language))) return language;
  }
  return {};
}

QString InstallTranslations(QCoreApplication& app, const QLocale& locale) {
  const QString language = TranslationLanguage(locale);
  if (language.isEmpty()) return {};
  auto* own = new QTranslator(&app);
  if (!own->load(TranslationFile(language))) {
    // Without the window's own texts Qt's are left out too, so that the two do not mix languages.
    delete own;
    return {};
  }
  QCoreApplication::installTranslator(own);
  auto* qt = new QTranslator(&app);
  if (qt->load(QStringLiteral("qtbase_") + language,
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt);
  } else {
    // Qt's texts are optional: the language counts as installed without them.
    delete qt;
  }
  return language;
}

}  // namespace korvisto::gui
