/*
 * Implements a GUI widget that forwards its events to Lua functions in a named host. Each event
 * method asks Handler for the full function name, and Handler also finds the host by name at that
 * moment. When both exist, the method calls the script with the widget as the first argument. For
 * input events a true result consumes the event; otherwise the base widget handles it. Load reads
 * the group prefix from the layout and then runs the load handler through SetOnLoadScriptName,
 * which also fixes the host name used by all later calls.
 */
#include "qe/minigames/MiniGameWidget.h"

#include "engine/core/SettingsGroup.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"

#include <algorithm>

namespace vminigames {

namespace {

using zq::misc::Vector;

// Layouts name the widget "minigame_widget"; registered before the program entry runs.
struct RegisterMiniGameWidget {
    // Runs during static initialisation, so the factory can build a minigame_widget for any layout
    // read later. Each build is a fresh object from new.
    RegisterMiniGameWidget()
    {
        zq::gui::WidgetFactory::Instance().Register("minigame_widget", [] { return new CMiniGameWidget; });
    }
} g_RegisterMiniGameWidget;

} // namespace

// Encodes one code unit as one to three UTF-8 bytes, chosen by range. Below 0x80 it gives one
// byte; below 0x800 it gives two, so 0xE9 gives C3 A9; otherwise it gives three, so 0x20AC gives
// E2 82 AC. A value from 0xD800 to 0xDFFF is swapped for 0xFFFD before encoding and comes out as
// EF BF BD.
std::string CharacterText(uint16_t character)
{
    unsigned code = character;
    if (code >= 0xD800 && code <= 0xDFFF)
        code = 0xFFFD;
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

CMiniGameWidget::CMiniGameWidget() : CWidget(Id(), 0, 0) {}

CMiniGameWidget::CMiniGameWidget(const std::string& id) : CWidget(Id(id.c_str()), 0, 0) {}

CMiniGameWidget::~CMiniGameWidget() = default;

// Resolves the host from m_LuaName on each call, so it returns null once that host is gone.
zq::lua::CLua* CMiniGameWidget::GetLua() const
{
    return zq::lua::CLua::GetLua(m_LuaName);
}

// The host name is stored before the handler runs, so script run by the load handler already gets
// this host from GetLua. The load handler is called by its bare name, without the group prefix,
// with the widget as its one argument. An empty load name or an absent host stores both names and
// calls nothing.
void CMiniGameWidget::SetOnLoadScriptName(const std::string& loadName, const std::string& hostName)
{
    m_OnLoad = loadName;
    m_LuaName = hostName;
    zq::lua::CLua* lua = GetLua();
    if (lua && !m_OnLoad.empty())
        mluabind::CallLuaFunction<void>(*lua, m_OnLoad, this);
}

// Sets lua to the host only when the name is set and the host exists, and returns the group prefix
// joined to the name: group pong_ and name OnKey give pong_OnKey. In the other cases lua comes
// back null and the name empty, so callers test lua alone.
std::string CMiniGameWidget::Handler(const std::string& name, zq::lua::CLua*& lua) const
{
    lua = name.empty() ? nullptr : GetLua();
    return lua ? m_Group + name : std::string();
}

void CMiniGameWidget::OnEndGame()
{
    // Without a parent nothing happens. Otherwise the parent receives "end_game" with this widget
    // as sender.
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("end_game", this);
}

Vector<float> CMiniGameWidget::GetPreferredSize() const
{
    // The script can only enlarge the size, since each axis keeps the larger of the base value and
    // the script value. A base of (100, 40) and a script answer of (80, 60) give (100, 60).
    Vector<float> size = CWidget::GetPreferredSize();
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnPreferredSize, lua);
    if (lua) {
        const Vector<float> proposed = mluabind::CallLuaFunction<Vector<float>>(*lua, name, this);
        size.x = std::max(size.x, proposed.x);
        size.y = std::max(size.y, proposed.y);
    }
    return size;
}

void CMiniGameWidget::OnChildAction(const char* action, zq::gui::CWidget* sender)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnChildAction, lua);
    // A null action reaches the script as an empty string. The base class is told afterwards
    // whether or not a script ran.
    if (lua)
        mluabind::CallLuaFunction<void>(*lua, name, this, action ? action : "", sender);
    CWidget::OnChildAction(action, sender);
}

bool CMiniGameWidget::OnChar(uint16_t character, unsigned modifiers, int keyData, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnChar, lua);
    // Converted before the call so the script gets text rather than a raw code unit.
    const std::string text = CharacterText(character);
    // Only a true result from the script stops the event here. False, no handler name or no host
    // passes it on to the base widget, and the other input methods below follow the same rule.
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, text.c_str(), static_cast<int>(modifiers),
                                               keyData, broadcast))
        return true;
    return CBaseWidget::OnChar(character, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnKeyDown, lua);
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, key, static_cast<int>(modifiers), keyData,
                                               broadcast))
        return true;
    return CBaseWidget::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyUp(int key, unsigned modifiers, int keyData, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnKeyUp, lua);
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, key, static_cast<int>(modifiers), keyData,
                                               broadcast))
        return true;
    return CBaseWidget::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnMouseMove(const Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnMouseMove, lua);
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, pos, static_cast<int>(modifiers), broadcast))
        return true;
    return CBaseWidget::OnMouseMove(pos, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseDown(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnMouseDown, lua);
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, pos, button, static_cast<int>(modifiers),
                                               broadcast))
        return true;
    return CBaseWidget::OnMouseDown(pos, button, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseUp(const Vector<int>& pos, int button, unsigned modifiers, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnMouseUp, lua);
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, pos, button, static_cast<int>(modifiers),
                                               broadcast))
        return true;
    return CBaseWidget::OnMouseUp(pos, button, modifiers, broadcast);
}

bool CMiniGameWidget::OnDoubleClick(const Vector<int>& pos, unsigned modifiers, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnDoubleClick, lua);
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, pos, static_cast<int>(modifiers), broadcast))
        return true;
    return CBaseWidget::OnDoubleClick(pos, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseWheel(const Vector<int>& pos, int delta, unsigned modifiers, bool broadcast)
{
    zq::lua::CLua* lua = nullptr;
    const std::string name = Handler(m_OnMouseWheel, lua);
    if (lua && mluabind::CallLuaFunction<bool>(*lua, name, this, pos, delta, static_cast<int>(modifiers),
                                               broadcast))
        return true;
    return CBaseWidget::OnMouseWheel(pos, delta, modifiers, broadcast);
}

void CMiniGameWidget::Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    // The group is read before the load handler runs, so any prefixed handler reached while the
    // load script runs already uses this layout's prefix.
    element.ReadValue("script_name_group", m_Group);
    // The keys on_load_script and lua supply the load handler and the name of its host.
    SetOnLoadScriptName(element.GetValue("on_load_script"), element.GetValue("lua"));
}

void CMiniGameWidget::DoUpdate()
{
    zq::lua::CLua* lua = nullptr;
    // The update handler receives only the widget and returns nothing, so there is no result to
    // test.
    const std::string name = Handler(m_OnUpdate, lua);
    if (lua)
        mluabind::CallLuaFunction<void>(*lua, name, this);
}

} // namespace vminigames
