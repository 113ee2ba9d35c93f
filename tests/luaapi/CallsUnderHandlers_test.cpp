// Every method the binding exports for the widgets, called by a script on a widget whose window's
// handlers let go of everything they can while the call runs: the window's widgets, the values the
// handler is given, every handle the script has. The engine below the call still reads what they
// let go of (the parent it reports to, the node it answers, the window it walks); all of it lives
// until the outermost call returns, which the sanitizer build checks.
#include "tests/luaapi/GameScriptHostFixture.h"

#include "engine/gui/Widget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/lua/binding/GenericClass.h"
#include "engine/lua/binding/GenericMethod.h"
#include "engine/lua/binding/SmallString.h"
#include "qe/minigames/BindMiniGames.h"

#include <set>
#include <string>
#include <vector>

namespace callsunderhandlers {

using mluabind::GenericClass;

class CallsUnderHandlersTest : public luaapitest::GameScriptHostTest {
protected:
    struct Row {
        std::string type;
        std::string cls;
        std::string method;
        std::string signature;
    };

    // For each widget type layouts can name, every method of every class the binding exports that
    // the widget is one of.
    std::vector<Row> ExportedWidgetMethods()
    {
        std::vector<Row> rows;
        const std::vector<GenericClass*> classes = m_Lua->GetClasses();
        for (const std::string& type : zq::gui::WidgetFactory::Instance().GetNames()) {
            const zq::gui::CWidget::Ptr widget(zq::gui::WidgetFactory::Instance().CreateObject(type.c_str()));
            if (!widget)
                continue;
            // A widget whose own class is not exported is reached through the widget class.
            GenericClass* own = m_Lua->FindClassByTypeName(typeid(*widget).name());
            if (!own)
                own = m_Lua->FindClassByTypeName(typeid(zq::gui::CWidget).name());
            for (GenericClass* cls : classes) {
                if (cls != own && !own->GetConversionPath(cls->GetType()))
                    continue;
                for (const GenericClass::MethodEntry& entry : cls->GetMethods()) {
                    mluabind::SmallString signature;
                    entry.method->SignatureText(signature, m_Lua.get());
                    rows.push_back({type, cls->GetFullName().c_str(), entry.name, signature.c_str()});
                }
            }
        }
        return rows;
    }

    void PassRows(const std::vector<Row>& rows)
    {
        lua_State* L = m_Lua->GetLuaState();
        lua_newtable(L);
        int n = 0;
        for (const Row& row : rows) {
            lua_newtable(L);
            const std::pair<const char*, const std::string*> fields[] = {
                {"type", &row.type}, {"class", &row.cls}, {"method", &row.method}, {"signature", &row.signature}};
            for (const auto& field : fields) {
                lua_pushlstring(L, field.second->data(), field.second->size());
                lua_setfield(L, -2, field.first);
            }
            lua_rawseti(L, -2, ++n);
        }
        lua_setglobal(L, "Exported");
    }

    // The rows whose call ran the handler, as the script noted them in the global table.
    std::set<std::string> Reached(const char* table)
    {
        std::set<std::string> reached;
        lua_State* L = m_Lua->GetLuaState();
        lua_getglobal(L, table);
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                lua_pop(L, 1);
                if (lua_type(L, -1) == LUA_TSTRING)
                    reached.insert(lua_tostring(L, -1));
            }
        }
        lua_pop(L, 1);
        return reached;
    }
};

TEST_F(CallsUnderHandlersTest, EveryWidgetMethodLivesThroughHandlersThatLetGoOfEverything)
{
    EnterSampleGame();
    // Bound as a level's host binds them.
    vminigames::BindMiniGames(*m_Lua);
    const std::vector<Row> rows = ExportedWidgetMethods();
    PassRows(rows);
    RunScript("hostile_calls_under_handlers.lua");
    // The table reaches the handlers through every kind of call: reports, focus, adding, selecting,
    // loading, scrolling, updating, the mini-games.
    const std::set<std::string> reached = Reached("Reached");
    for (const char* method :
         {"zq.gui.CSliderWidget.SetValue", "zq.gui.CCheckboxWidget.Check", "zq.gui.CRadioButtonGroupWidget.Check",
          "zq.gui.CTableWidget.SelectRow", "zq.gui.CTabWidget.SelectPanel", "zq.gui.CBaseWidget.SetChildFocused",
          "zq.gui.CTreeWidget.AddNode", "zq.gui.CBaseWidget.Load", "zq.gui.CScrollWidget.SetValue",
          "zq.gui.CBaseWidget.Update", "zq.gui.CBaseWidget.UpdateLayout", "zq.gui.CBaseWidget.OnMouseDown",
          "vminigames.CMiniGameWidget.OnEndGame", "zq.gui.CTimeLineWidget.SetCurrentFrame"})
        EXPECT_TRUE(reached.count(method)) << method << " ran no handler";
    // The handlers that change the widget ran from the same kinds of call: reports through the
    // window's action script, the radio group's walk over its buttons, a mini-game's load script, a
    // tree's event, input, updates and layout.
    const std::set<std::string> changed = Reached("ReachedByChange");
    for (const char* method :
         {"zq.gui.CSliderWidget.SetValue", "zq.gui.CRadioButtonGroupWidget.Check",
          "zq.gui.CTabWidget.SelectPanel", "zq.gui.CTableWidget.SelectRow", "zq.gui.CTreeWidget.AddNode",
          "zq.gui.CBaseWidget.Update", "zq.gui.CBaseWidget.UpdateLayout", "zq.gui.CBaseWidget.OnMouseDown",
          "vminigames.CMiniGameWidget.SetOnLoadScriptName", "vminigames.CMiniGameWidget.OnEndGame"})
        EXPECT_TRUE(changed.count(method)) << method << " ran no changing handler";
}

TEST_F(CallsUnderHandlersTest, HandlersLettingGoOfTheirCallersWidgets)
{
    EnterSampleGame();
    RunScript("hostile_let_go_under_calls.lua");
}

TEST_F(CallsUnderHandlersTest, AWidgetLetGoOfIsNoParent)
{
    EnterSampleGame();
    RunScript("retired_parents.lua");
}

} // namespace callsunderhandlers
