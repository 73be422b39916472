// The window's language. English is the language of the sources and what every language without
// a translation sees; the program carries a German translation in its resources (:/i18n).
// The run log and the message file stay English in every language: people and scripts read them
// as a record. The commands' status captions are worded by the window (window_caption.h).
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace korvisto::gui {

// The language code ("de") of the translation that `locale` asks for: the first of its
// uiLanguages() (for the system locale Qt takes LANGUAGE, then LC_ALL, LC_MESSAGES and LANG)
// that is English or has a translation; empty for English and for no translation at all.
QString TranslationLanguage(const QLocale& locale);

// Installs into `app` the window's translation for TranslationLanguage(locale), and Qt's own
// translation in that language where it is installed (the standard buttons Yes, No, Cancel and
// Qt's file dialogs). The translators are children of `app`. Returns the language installed,
// empty when the window stays English.
QString InstallTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace korvisto::gui
