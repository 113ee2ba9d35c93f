#include "qe/Cursor.h"

#include "engine/misc/StringTable.h"

namespace qe {

namespace {

CCursor* g_Cursor = nullptr;

} // namespace

CCursor& CCursor::Instance()
{
    if (!g_Cursor)
        g_Cursor = new CCursor;
    return *g_Cursor;
}

void CCursor::DestroyInstance()
{
    delete g_Cursor;
    g_Cursor = nullptr;
}

CCursor::~CCursor() = default;

void CCursor::SetHintText(const std::string& text, bool)
{
    m_HintText = zq::misc::CStringTable::Instance().FormatByStringsID(text);
}

} // namespace qe
