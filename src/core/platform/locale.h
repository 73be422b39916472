// The user's formats, read from the C library locale.
#pragma once

#include "core/base/locale.h"

namespace korvisto {

// The formats of LC_TIME and the separator of LC_NUMERIC as the environment (LC_ALL, LC_*, LANG)
// selects them. Leaves the process's own locale untouched.
Locale LocaleFromEnvironment();

}  // namespace korvisto
