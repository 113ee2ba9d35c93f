#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace zq::core {

// The language the game's data is chosen in. Its code is spliced into paths ("!langs/<code>/..."),
// and it comes from a file the user can write and from the environment, so only an ISO 639 code of
// two or three lower-case ASCII letters is ever accepted.
bool IsValidLanguageCode(const char* code);

// Stores the code that GetUserLanguageCode then returns instead of the system's. An empty or null
// text clears it; a text that is not a valid code is logged and clears it as well.
void SetForcedLanguage(const char* code);

// The forced language when one is set, else the language of the user's interface (the locale).
// False, leaving out unchanged, when neither gives a valid code.
bool GetUserLanguageCode(std::string& out);

// The same into a character array, NUL-terminated.
template <std::size_t N>
bool GetUserLanguageCode(char (&out)[N])
{
    static_assert(N >= 4, "room for three letters and the terminator");
    std::string code;
    if (!GetUserLanguageCode(code))
        return false;
    std::memcpy(out, code.c_str(), code.size() + 1);
    return true;
}

} // namespace zq::core
