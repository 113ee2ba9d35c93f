#pragma once

namespace zq::diag::message {

// Message boxes for errors the user must see. Each box's text is logged first on channel "message"
// and the log is flushed; the box itself (OK button only, returning when closed) appears only while
// boxes are not suppressed. Boxes start suppressed: scripts switch them on with Supress(false).
// Null texts count as empty.

void ShowA(const char* caption, const char* message);
// Caption "Message".
void ShowA(const char* message);
void ShowW(const wchar_t* caption, const wchar_t* text);
// Caption "Message".
void ShowW(const wchar_t* text);

// Formats into a buffer of 2048 bytes (a longer text is cut at a character boundary) and calls ShowA.
void ShowFormattedA(const char* caption, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void Supress(bool supress);
bool IsSupressed();

} // namespace zq::diag::message
