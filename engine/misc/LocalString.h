#pragma once

#include <string>

namespace zq::misc {

// A text as written (it may hold string references such as "$12") together with its form resolved
// through the game's string table.
class CLocalString {
public:
    CLocalString() = default;
    CLocalString(const std::wstring& source);
    CLocalString(const CLocalString& other) = default;
    CLocalString& operator=(const CLocalString& other) = default;

    // Stores the text as the source and resolves it again.
    CLocalString& operator=(const std::wstring& source);

    const wchar_t* c_str() const { return m_Text.c_str(); }
    const std::wstring& GetText() const { return m_Text; }
    const std::wstring& GetSource() const { return m_Source; }

    // Resolved texts are compared; a plain text is resolved first (null as the empty text).
    bool operator==(const CLocalString& other) const { return m_Text == other.m_Text; }
    bool operator!=(const CLocalString& other) const { return !(*this == other); }
    bool operator==(const wchar_t* text) const;
    bool operator!=(const wchar_t* text) const { return !(*this == text); }

private:
    std::wstring m_Source;
    std::wstring m_Text;
};

} // namespace zq::misc
