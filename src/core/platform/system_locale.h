// The system's locale: the user's formats (Locale, base/locale_formats.h) as the C library reads
// them from the environment.
#pragma once

#include "core/base/locale_formats.h"

namespace korvisto {

// The formats of LC_TIME and the separator of LC_NUMERIC as the environment (LC_ALL, LC_*, LANG)
// selects them, and whether those were chosen (Locale::chosen): not for the C and POSIX locales
// (C.UTF-8 too), nor when nothing or a locale that is not installed is selected. Leaves the
// process's own locale untouched.
Locale LocaleFromEnvironment();

}  // namespace korvisto
