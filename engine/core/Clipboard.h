#pragma once

#include <string>

namespace zq::core {

// The clipboard's text. It is reached through the game's window: until the window system is up,
// both calls fail.

// Empties text first. False when the clipboard cannot be opened or holds no text; true with the
// clipboard's text otherwise.
bool ReadWindowsClipboardAsText(std::wstring& text);

// Replaces the clipboard's content with the text (up to its first NUL). False when the clipboard
// cannot be opened or refuses the text.
bool WriteWindowsClipboardAsText(const std::wstring& text);

} // namespace zq::core
