/*
 * Keeps an optional forced language code in a function-local static. The same check validates both
 * it and the locale's name before either can be returned.
 */
#include "engine/core/Language.h"

#include "engine/core/Log.h"
#include "engine/platform/sys/Locale.h"

namespace zq::core {

namespace {

std::string& ForcedLanguage()
{
    static std::string code;
    return code;
}

} // namespace

bool IsValidLanguageCode(const char* code)
{
    if (!code)
        return false;
    std::size_t n = 0;
    // Fails at a fourth character before reading further. "de" passes, "d" fails on length, and
    // "De" fails on case.
    for (; code[n]; ++n) {
        if (n == 3 || code[n] < 'a' || code[n] > 'z')
            return false;
    }
    return n >= 2;
}

void SetForcedLanguage(const char* code)
{
    std::string& forced = ForcedLanguage();
    // Cleared first, so a rejected code leaves no forced language behind.
    forced.clear();
    if (!code || !*code)
        return;
    if (!IsValidLanguageCode(code)) {
        // %.16s caps how much of the rejected text reaches the log.
        diag::CLog::Instance().Print("core", diag::LogWarning,
                                     "Language code ignored: \"%.16s\" is not two or three lower-case letters", code);
        return;
    }
    forced = code;
}

bool GetUserLanguageCode(std::string& out)
{
    const std::string& forced = ForcedLanguage();
    if (!forced.empty()) {
        out = forced;
        return true;
    }
    const std::string system = platform::UserLanguageName();
    if (!IsValidLanguageCode(system.c_str()))
        return false;
    out = system;
    return true;
}

} // namespace zq::core
