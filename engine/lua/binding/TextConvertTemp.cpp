/*
 * Converts text between the system code page and wide characters into fixed rotating buffers, and
 * reads Lua string arguments as C texts. Each direction keeps its own ring of kTempTextBuffers
 * slots, so a result is overwritten by the conversion that many calls later in the same direction.
 * The parameter readers refuse a string that holds a NUL, or a wide one too long to fit, by
 * reporting it through the current host and returning the refused text rather than a cut one.
 */
#include "engine/lua/binding/TextConvertTemp.h"

#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Host.h"
#include "engine/misc/TextConvert.h"

#include <lua.hpp>

#include <cstring>
#include <string>

namespace mluabind {

namespace {

wchar_t g_WideBuffers[kTempTextBuffers][kTempTextLength];
char g_NarrowBuffers[kTempTextBuffers][kTempTextLength];
std::size_t g_NextWide = 0;
std::size_t g_NextNarrow = 0;

} // namespace

const char kRefusedText[1] = {'\0'};
const wchar_t kRefusedWideText[1] = {L'\0'};

const wchar_t* ToWideTemp(const char* text)
{
    return ToWideTemp(text, nullptr);
}

const wchar_t* ToWideTemp(const char* text, std::size_t* wholeLength)
{
    if (wholeLength)
        *wholeLength = 0;
    if (!text)
        return nullptr;
    wchar_t* buffer = g_WideBuffers[g_NextWide];
    // The slot is taken before converting, so even an empty result uses up one of the ring's
    // slots.
    g_NextWide = (g_NextWide + 1) % kTempTextBuffers;
    const std::wstring wide = zq::misc::AnsiToWide(text);
    if (wholeLength)
        *wholeLength = wide.size();
    // At most kTempTextLength - 1 characters are kept so the NUL still fits: a 600-character text
    // reports 600 through wholeLength but keeps only 511.
    const std::size_t length = wide.size() < kTempTextLength - 1 ? wide.size() : kTempTextLength - 1;
    wide.copy(buffer, length);
    buffer[length] = L'\0';
    return buffer;
}

const char* ToNarrowTemp(const wchar_t* text)
{
    if (!text)
        return nullptr;
    char* buffer = g_NarrowBuffers[g_NextNarrow];
    g_NextNarrow = (g_NextNarrow + 1) % kTempTextBuffers;
    const std::string narrow = zq::misc::WideToAnsi(text);
    std::size_t length = narrow.size();
    if (length > kTempTextLength - 1) {
        length = kTempTextLength - 1;
        // Not inside a multi-byte character.
        while (length > 0 && (static_cast<unsigned char>(narrow[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, narrow.data(), length);
    buffer[length] = '\0';
    return buffer;
}

namespace {

// The Lua string at index when it holds no NUL; null (reported) otherwise.
const char* WholeText(lua_State* L, int index, const char* type)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // strlen stops at the first NUL, so a count shorter than Lua's own length means the string
    // holds one.
    if (std::strlen(text) == length)
        return text;
    if (CHost* host = GetCurrentLua())
        host->ReportError("argument %d (%s) holds a NUL character: it would be cut there", index, type);
    return nullptr;
}

} // namespace

const char* ExtractTextParam(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return nullptr;
    const char* text = WholeText(L, index, "const char*");
    return text ? text : kRefusedText;
}

const wchar_t* ExtractWideTextParam(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return nullptr;
    const char* narrow = WholeText(L, index, "const wchar_t*");
    if (!narrow)
        return kRefusedWideText;
    std::size_t length = 0;
    const wchar_t* text = ToWideTemp(narrow, &length);
    // A whole length of 511 fits; 512 or more was cut by ToWideTemp, so the text is refused rather
    // than passed on shortened.
    if (length < kTempTextLength)
        return text;
    if (CHost* host = GetCurrentLua())
        host->ReportError("argument %d (const wchar_t*) is %zu characters long: the limit is %zu", index, length,
                          kTempTextLength - 1);
    return kRefusedWideText;
}

} // namespace mluabind
