#pragma once

#include <string>

namespace zq::misc {

// Texts made safe for XML attribute values and element text: '&' becomes "&amp;", '<' "&lt;",
// '>' "&gt;", '"' "&quot;", '\'' "&apos;", a byte below 32 (NUL included) "&#x%02X;"; every other
// byte stays. The engine's XML parser reads each result back to the text it was made from.
// No length limit applies.

// Escapes the bytes as they are.
std::string EscapeXmlText(const std::string& text);
// Wide text to UTF-8, then escaped. Values that are not Unicode scalar values become U+FFFD.
std::string WideToXmlText(const std::wstring& text);
// Text of the ANSI code page (UTF-8 here) made well-formed UTF-8 (ill-formed bytes become U+FFFD),
// then escaped.
std::string AnsiToXmlText(const std::string& text);

} // namespace zq::misc
