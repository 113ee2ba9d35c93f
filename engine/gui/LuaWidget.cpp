/*
 * Offers each input event, child report, draw and update to the Lua handler of that name first,
 * and runs the CWidget or CBaseWidget default only when Call answers false. Call relies on
 * CLuaHandlerTable for the host, the table and the cached existence check. Load sets the host
 * before the table, lets a class table hand out an instance table, and then runs that table's own
 * Load.
 */
#include "engine/gui/LuaWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/graphics/Renderer.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"

namespace zq::gui {

CLuaWidget::CLuaWidget(const Id& id, unsigned layer, int broadcastMask) : CWidget(id, layer, broadcastMask) {}

CLuaWidget::~CLuaWidget() = default;

template <typename... A>
bool CLuaWidget::Call(CLuaHandlerTable::Handler handler, const A&... args)
{
    // Has has just confirmed a host, a table and the function, so the host dereferenced below
    // exists at this moment.
    if (!m_Handlers.Has(handler))
        return false;
    const std::string name = m_Handlers.FullName(CLuaHandlerTable::HandlerName(handler));
    // The widget goes first so the Lua function receives it as its object; its boolean answer
    // decides whether the default still runs.
    return mluabind::CallLuaFunction<bool>(*m_Handlers.GetHost(), name, this, args...);
}

void CLuaWidget::SetLua(const std::string& hostName)
{
    m_Handlers.SetLua(hostName);
}

void CLuaWidget::SetOverloadTable(const std::string& name)
{
    m_Handlers.SetTable(name);
    // Without a host the name is kept as given, with no instance created.
    if (lua::CLua* host = m_Handlers.GetHost()) {
        const std::string function = name + ".__CreateInstance";
        const std::string instance = mluabind::CallLuaFunction<std::string>(*host, function);
        // An empty answer keeps the class table. A non-empty one replaces it, and SetTable clears
        // the cached lookups again, so handlers are looked up in the instance table.
        if (!instance.empty())
            m_Handlers.SetTable(instance);
    }
}

void CLuaWidget::OnChildAction(const char* action, CWidget* sender)
{
    // Only a Lua answer of false lets the report go on to the CWidget handling.
    if (!Call(CLuaHandlerTable::OnChildAction, action, sender))
        CWidget::OnChildAction(action, sender);
}

bool CLuaWidget::OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast)
{
    // The character is widened to int before it reaches Lua. Through the short-circuit, a true
    // answer from Lua claims the event and the default is skipped.
    return Call(CLuaHandlerTable::OnChar, static_cast<int>(character), modifiers, keyData, broadcast) ||
           CWidget::OnChar(character, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast)
{
    return Call(CLuaHandlerTable::OnKeyDown, key, modifiers, keyData, broadcast) ||
           CWidget::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast)
{
    return Call(CLuaHandlerTable::OnKeyUp, key, modifiers, keyData, broadcast) ||
           CWidget::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    return Call(CLuaHandlerTable::OnMouseMove, pos, modifiers, broadcast) ||
           CWidget::OnMouseMove(pos, modifiers, broadcast);
}

bool CLuaWidget::OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    return Call(CLuaHandlerTable::OnMouseDown, pos, button, modifiers, broadcast) ||
           CWidget::OnMouseDown(pos, button, modifiers, broadcast);
}

bool CLuaWidget::OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    return Call(CLuaHandlerTable::OnMouseUp, pos, button, modifiers, broadcast) ||
           CWidget::OnMouseUp(pos, button, modifiers, broadcast);
}

bool CLuaWidget::OnDoubleClick(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    return Call(CLuaHandlerTable::OnDoubleClick, pos, modifiers, broadcast) ||
           CWidget::OnDoubleClick(pos, modifiers, broadcast);
}

bool CLuaWidget::OnMouseWheel(const misc::Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    return Call(CLuaHandlerTable::OnMouseWheel, pos, delta, modifiers, broadcast) ||
           CWidget::OnMouseWheel(pos, delta, modifiers, broadcast);
}

void CLuaWidget::DoDraw(graphics::CRenderer& renderer)
{
    // A Lua DoDraw that answers true replaces the default drawing; it can call BaseDoDraw itself
    // to keep it.
    if (!Call(CLuaHandlerTable::DoDraw, &renderer))
        CBaseWidget::DoDraw(renderer);
}

void CLuaWidget::DoUpdate()
{
    // Same rule as DoDraw; BaseDoUpdate gives the default back to a Lua DoUpdate that wants it.
    if (!Call(CLuaHandlerTable::DoUpdate))
        CBaseWidget::DoUpdate();
}

void CLuaWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    // The host must be set before the table, because SetOverloadTable needs it to call
    // __CreateInstance.
    SetLua(element.GetValue("lua"));
    SetOverloadTable(element.GetValue("lua_overload_table"));
    lua::CLua* host = m_Handlers.GetHost();
    const std::string& table = m_Handlers.GetTable();
    // Load is not one of the cached handlers, so it is checked directly with HasGlobal on the
    // possibly replaced instance table.
    if (host && !table.empty()) {
        const std::string load = table + ".Load";
        if (host->HasGlobal(load))
            mluabind::CallLuaFunction<void>(*host, load, this, &element, &templates);
    }
}

} // namespace zq::gui
