/*
 * Resolves each source text through the string table singleton when it is assigned and caches the
 * result; only comparison with a plain text consults the table on every call.
 */
#include "engine/misc/LocalString.h"

#include "engine/misc/StringTable.h"

namespace zq::misc {

CLocalString::CLocalString(const std::wstring& source)
    : m_Source(source), m_Text(CStringTable::Instance().FormatByStringsID(source))
{
}

CLocalString& CLocalString::operator=(const std::wstring& source)
{
    m_Source = source;
    m_Text = CStringTable::Instance().FormatByStringsID(source);
    return *this;
}

bool CLocalString::operator==(const wchar_t* text) const
{
    return m_Text == CStringTable::Instance().FormatByStringsID(std::wstring(text ? text : L""));
}

} // namespace zq::misc
