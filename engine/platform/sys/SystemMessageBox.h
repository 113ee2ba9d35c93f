#pragma once

#include <string>

namespace zq::platform {

// Shows a modal box with the caption, the text (both UTF-8) and an OK button, and returns when it is
// closed. Without a display (no X11 or Wayland display, or SDL's offscreen or dummy video driver), or
// when the box cannot be shown, writes "caption: text" to standard error instead.
// True when the box was shown, false when the text went to standard error.
bool ShowSystemMessageBox(const std::string& caption, const std::string& text);

} // namespace zq::platform
