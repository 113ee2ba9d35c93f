/*
 * Answers whether the Lua host named for a widget defines each handler function in the widget's
 * table, asking the host only the first time a handler is checked. The answer is kept as one byte
 * per handler until SetLua or SetTable clears every byte back to unknown.
 */
#include "engine/gui/LuaHandlerTable.h"

#include "engine/lua/Lua.h"

#include <cstring>

namespace zq::gui {

namespace {

// Unknown must be zero, so both the memset and the zero initialiser in the header mean "not looked
// up yet".
constexpr uint8_t kUnknown = 0;
constexpr uint8_t kPresent = 1;
constexpr uint8_t kAbsent = 255;

} // namespace

const char* CLuaHandlerTable::HandlerName(Handler handler)
{
    // Indexed by Handler, so these names must stay in the enum's order.
    static const char* const kNames[HandlerCount] = {"OnChar",      "OnKeyDown",     "OnKeyUp",      "OnMouseMove",
                                                     "OnMouseDown", "OnMouseUp",     "OnDoubleClick", "OnMouseWheel",
                                                     "OnChildAction", "DoDraw",      "DoUpdate"};
    return kNames[handler];
}

void CLuaHandlerTable::SetLua(const std::string& hostName)
{
    // A name kept only while a host answers to it; otherwise the name is left empty and GetHost
    // yields null.
    m_HostName = lua::CLua::GetLua(hostName) ? hostName : std::string();
    std::memset(m_Exists, kUnknown, sizeof(m_Exists));
}

lua::CLua* CLuaHandlerTable::GetHost() const
{
    return m_HostName.empty() ? nullptr : lua::CLua::GetLua(m_HostName);
}

void CLuaHandlerTable::SetTable(const std::string& name)
{
    m_Table = name;
    std::memset(m_Exists, kUnknown, sizeof(m_Exists));
}

bool CLuaHandlerTable::Has(Handler handler)
{
    lua::CLua* host = GetHost();
    // A handler already found absent is refused without asking the host again.
    if (!host || m_Table.empty() || m_Exists[handler] == kAbsent)
        return false;
    if (m_Exists[handler] == kUnknown)
        m_Exists[handler] = host->HasGlobal(FullName(HandlerName(handler))) ? kPresent : kAbsent;
    return m_Exists[handler] == kPresent;
}

} // namespace zq::gui
