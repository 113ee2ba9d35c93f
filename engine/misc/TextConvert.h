#pragma once

#include <cstddef>
#include <string>

namespace zq::misc {

// Text conversions between the narrow "ANSI" code page, UTF-8 and wide text. On this platform the
// ANSI code page is UTF-8 and wchar_t holds one Unicode code point (UCS-4).
//
// Each of these converts the whole text, however long, NUL characters included: a path that holds
// one reaches the file layer whole, which refuses it, rather than cut at the NUL. Bytes that are not
// well-formed UTF-8 become U+FFFD, one for each maximal ill-formed subsequence; wide values that are
// not Unicode scalar values (surrogates, above U+10FFFF) become U+FFFD.
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// UTF-8 to wide, then wide to ANSI: here it repairs ill-formed UTF-8.
std::string Utf8ToAnsi(const std::string& text);

// Wide text to and from the bytes of UTF-16LE, as files that store UTF-16 hold them. The whole input
// is converted (no length limit, NUL included). Pairs of surrogates combine; an unpaired surrogate
// and an odd last byte become U+FFFD.
std::wstring Utf16LeToWide(const std::string& bytes);
std::string WideToUtf16Le(const std::wstring& text);

} // namespace zq::misc
