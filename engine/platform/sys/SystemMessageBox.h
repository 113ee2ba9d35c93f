#pragma once

#include <cstddef>
#include <string>

namespace zq::platform {

// Shows a modal box with the caption, the text (both UTF-8) and an OK button, and returns when it is
// closed. Without a display (see CVideoSubsystem::NoDisplayReason), or when the box cannot be shown,
// writes "caption: text" to standard error instead.
// The text is wrapped to fit the desktop (the system's box never wraps, and is as wide as its longest
// line). A stop signal (kStopSignals) while the box is up closes it, writes the text to standard error
// as well, and then acts as the program has it act (ends it, or asks its loop to close), instead of
// waiting for the box to be clicked. The box goes with its program, also with one that is killed.
// True when the box was shown and closed by its button; false when the text went to standard error.
bool ShowSystemMessageBox(const std::string& caption, const std::string& text);

// At most this many characters on a line of the box.
constexpr std::size_t kMaxMessageColumns = 60;

// The text with each of its lines broken into lines of at most columns characters (code points): at
// the last space that keeps a line within them, inside a word longer than a line (a path). The line
// breaks of the text stay.
std::string WrapMessageText(const std::string& text, std::size_t columns);

} // namespace zq::platform
