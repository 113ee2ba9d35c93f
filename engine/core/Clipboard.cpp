/*
 * Connects the game's wide strings to the platform clipboard, which holds UTF-8: a read converts
 * from UTF-8 and a write converts to it.
 */
#include "engine/core/Clipboard.h"

#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/Clipboard.h"

namespace zq::core {

bool ReadWindowsClipboardAsText(std::wstring& text)
{
    text.clear();
    std::string utf8;
    if (!platform::GetClipboardText(utf8))
        return false;
    text = misc::Utf8ToWide(utf8);
    return true;
}

bool WriteWindowsClipboardAsText(const std::wstring& text)
{
    return platform::SetClipboardText(misc::WideToUtf8(text));
}

} // namespace zq::core
