#include "engine/lua/binding/TextConvertTemp.h"

#include "engine/misc/TextConvert.h"

#include <cstring>
#include <string>

namespace mluabind {

namespace {

wchar_t g_WideBuffers[kTempTextBuffers][kTempTextLength];
char g_NarrowBuffers[kTempTextBuffers][kTempTextLength];
std::size_t g_NextWide = 0;
std::size_t g_NextNarrow = 0;

} // namespace

const wchar_t* ToWideTemp(const char* text)
{
    if (!text)
        return nullptr;
    wchar_t* buffer = g_WideBuffers[g_NextWide];
    g_NextWide = (g_NextWide + 1) % kTempTextBuffers;
    const std::wstring wide = zq::misc::AnsiToWide(text);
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

} // namespace mluabind
