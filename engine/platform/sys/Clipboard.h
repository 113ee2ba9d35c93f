#pragma once

#include <string>

namespace zq::platform {

// The desktop clipboard's text (UTF-8). It belongs to the video system: until the window layer has
// started it, the clipboard cannot be opened and every call fails.
bool IsClipboardAvailable();
// True when the clipboard holds text that is not empty.
bool ClipboardHasText();
// False when the clipboard cannot be opened or holds no text.
bool GetClipboardText(std::string& text);
bool SetClipboardText(const std::string& text);

} // namespace zq::platform
