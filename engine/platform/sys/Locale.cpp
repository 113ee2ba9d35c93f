/*
 * Reads LC_ALL, then LC_MESSAGES, then LANG, keeping the first non-empty one. The first entry of
 * LANGUAGE replaces it only when a real locale is set.
 */
#include "engine/platform/sys/Locale.h"

#include <cstdlib>

namespace zq::platform {

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string LanguagePart(const std::string& locale)
{
    // Cuts at the first '_', '.' or '@', so "de_DE@euro" gives "de".
    return locale.substr(0, locale.find_first_of("_.@"));
}

} // namespace

std::string UserLanguageName()
{
    std::string locale = Variable("LC_ALL");
    if (locale.empty())
        locale = Variable("LC_MESSAGES");
    if (locale.empty())
        locale = Variable("LANG");
    const std::string base = LanguagePart(locale);
    if (base.empty() || base == "C" || base == "POSIX")
        return std::string();

    const std::string list = Variable("LANGUAGE");
    // With LANGUAGE unset or starting with ':', first is empty and the locale's own language is
    // kept.
    const std::string first = list.substr(0, list.find(':'));
    if (!first.empty())
        return LanguagePart(first);
    return base;
}

} // namespace zq::platform
