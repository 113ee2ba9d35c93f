#pragma once

#include <string>

namespace zq::platform {

// The language part of the user's message locale, as the environment gives it: the first entry of
// LANGUAGE, else the first set of LC_ALL, LC_MESSAGES and LANG, cut before any '_', '.' or '@'
// ("pt_BR.UTF-8" gives "pt"). LANGUAGE counts only when the locale is not "C" or "POSIX", as in
// gettext. Empty when no language is set or the locale is "C" or "POSIX". The text is not checked:
// callers validate it before using it.
std::string UserLanguageName();

} // namespace zq::platform
