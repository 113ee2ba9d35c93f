/*
 * Shows user-facing message boxes behind a process-wide suppression flag, and formats printf-style
 * texts for them. Every Show call logs and flushes its text first, then returns early while
 * suppressed. The wide variants convert to UTF-8 for the system box. ShowFormattedA trims a
 * cut-off UTF-8 tail before passing its buffer to ShowA.
 */
#include "engine/core/MessageBox.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/SystemMessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zq::diag::message {

namespace {

constexpr std::size_t kFormatBuffer = 2048;

bool g_Supressed = true;

// Length of text without a UTF-8 sequence that a cut left incomplete at its end.
std::size_t TrimIncompleteUtf8(const char* text, std::size_t length)
{
    std::size_t start = length;
    // Step back over at most three continuation bytes to the lead byte of the last sequence.
    while (start > 0 && length - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    // Only continuation bytes reach back to the start, so there is no lead byte to judge and the
    // length is kept.
    if (start == 0)
        return length;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t have = length - start + 1;
    std::size_t need = 1;
    if (lead >= 0xF0)
        need = 4;
    else if (lead >= 0xE0)
        need = 3;
    else if (lead >= 0xC0)
        need = 2;
    // Example: "ab" followed by 0xE2 0x82 (length 4). Start stops at 3, and the lead 0xE2 needs 3
    // bytes while only 2 are there, so 2 is returned and the cut character is dropped.
    return (need > 1 && have < need) ? start - 1 : length;
}

} // namespace

void ShowA(const char* caption, const char* message)
{
    caption = caption ? caption : "";
    message = message ? message : "";
    CLog::Instance().Print("message", LogInfo, "caption: %s\nmessage: %s", caption, message);
    // Flushed before the box, which waits for the user, so the text is already written out while
    // the box is open.
    CLog::Instance().Flush();
    if (g_Supressed)
        return;
    platform::ShowSystemMessageBox(caption, message);
}

void ShowA(const char* message)
{
    ShowA("Message", message);
}

void ShowW(const wchar_t* caption, const wchar_t* text)
{
    caption = caption ? caption : L"";
    text = text ? text : L"";
    CLog::Instance().PrintW("message", LogInfo, L"caption: %ls\nmessage: %ls", caption, text);
    CLog::Instance().Flush();
    if (g_Supressed)
        return;
    platform::ShowSystemMessageBox(misc::WideToUtf8(caption), misc::WideToUtf8(text));
}

void ShowW(const wchar_t* text)
{
    ShowW(L"Message", text);
}

void ShowFormattedA(const char* caption, const char* fmt, ...)
{
    char buffer[kFormatBuffer] = {};
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        const int n = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
        va_end(args);
        // Forces a terminator whatever vsnprintf did, so the strlen below stays inside the buffer.
        buffer[sizeof(buffer) - 1] = '\0';
        // Only a failed or truncated format is trimmed: n of 2048 or more means the text was cut
        // at 2047 bytes, possibly inside a character.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) {
            const std::size_t length = std::strlen(buffer);
            buffer[TrimIncompleteUtf8(buffer, length)] = '\0';
        }
    }
    ShowA(caption, buffer);
}

void Supress(bool supress)
{
    g_Supressed = supress;
}

bool IsSupressed()
{
    return g_Supressed;
}

} // namespace zq::diag::message
