/*
 * Tests how CLuaWidget passes mouse presses, child actions, drawing and key presses to a Lua
 * handler table, and when a handler's true result keeps them from the widget's children. Each test
 * runs kScript in its own "widgets" host and places a widget through Place. It then compares the
 * fixture's widget log with the string the handlers append to in Lua.
 */
#include "GuiFixture.h"

#include "engine/gui/LuaWidget.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"
#include "engine/luaapi/BindZQ.h"

using namespace guitest;
using zq::gui::CLuaWidget;

namespace {

// Handler tables in a host of their own; the handlers write what they see into a Lua string.
const char* const kScript = R"(
log = ''
function Log() return log end
Plain = {}
Claims = {
  OnMouseDown = function(self, p, button, modifiers, broadcast)
    log = log .. 'down ' .. p.X .. ',' .. p.Y .. ' ' .. button .. ';'
    return claim
  end,
  OnChildAction = function(self, action, sender) log = log .. 'action ' .. action .. ';' return claim end,
  OnKeyDown = function(self, key, modifiers, keyData, broadcast) log = log .. 'key ' .. key .. ';' return true end,
  DoDraw = function(self, renderer) log = log .. 'draw;' return claim end,
  Load = function(self, element, templates) log = log .. 'load;' end,
}
Class = { __CreateInstance = function() log = log .. 'instance;' Instance = Claims return 'Instance' end }
)";

class LuaWidgetTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        zq::lua::BindZQ(m_Lua);
        ASSERT_TRUE(m_Lua.Run(kScript));
    }

    // Reads the script's log through Log() and empties it, so each call returns only what the
    // handlers wrote since the last call.
    std::string TakeLuaLog()
    {
        const std::string log = mluabind::CallLuaFunction<std::string>(m_Lua, "Log");
        m_Lua.Run("log = ''");
        return log;
    }

    // A Lua widget at (100, 100), 100 x 100, over a child that logs, loaded from XML.
    CLuaWidget::Ptr Place(const std::string& table)
    {
        const auto widget = LoadWidget<CLuaWidget>(
            "lua_widget", "<w id=\"lw\" lua=\"widgets\" lua_overload_table=\"" + table +
                              "\" x=\"100\" y=\"100\" width=\"100\" height=\"100\"/>");
        m_Child.reset(new LogWidget("child", m_Log));
        m_Child->SetSize(100, 100);
        widget->AddWidget(m_Child);
        m_Main->AddWidget(widget);
        Frame();
        TakeLog();
        return widget;
    }

    // The host name matches the lua attribute Place writes, and that match is how the loaded
    // widget reaches these handler tables.
    zq::lua::CLua m_Lua{"widgets", false};
    boost::intrusive_ptr<LogWidget> m_Child;
};

TEST_F(LuaWidgetTest, HandlersClaimEventsOrLeaveThemToTheChildren)
{
    const struct {
        const char* table;
        bool claim;
        Log child;
        std::string lua;
    } cases[] = {
        {"Plain", false, {"child down 20,30 0"}, ""},
        {"Claims", false, {"child down 20,30 0"}, "down 20,30 0;"},
        {"Claims", true, {}, "down 20,30 0;"},
    };
    for (const auto& c : cases) {
        // claim is the Lua global the Claims handlers return, so it is set before Place and the
        // press; Plain has no handlers and ignores it.
        ASSERT_TRUE(m_Lua.Run(std::string("claim = ") + (c.claim ? "true" : "false")));
        const CLuaWidget::Ptr widget = Place(c.table);
        // Drops the 'load;' entry that the Claims table's Load handler wrote while Place loaded
        // the widget.
        TakeLuaLog();
        // The pointer at (120, 130) lands 20, 30 inside the widget at (100, 100), which is the
        // point both the child and the handler log.
        User().Move(120, 130);
        TakeLog();
        User().Press();
        Log log = TakeLog();
        // Keeps only the press lines: lines without "down" and lines ending in 'b' are dropped
        // before the comparison.
        log.erase(std::remove_if(log.begin(), log.end(), [](const std::string& l) { return l.find("down") == std::string::npos || l.back() == 'b'; }),
                  log.end());
        EXPECT_EQ(log, c.child) << c.table << c.claim;
        EXPECT_EQ(TakeLuaLog(), c.lua) << c.table << c.claim;
        User().Release();
        m_Main->RemoveWidget(widget.get());
        Frame();
    }
}

TEST_F(LuaWidgetTest, ReportsStopWhenTheHandlerClaimsThem)
{
    ASSERT_TRUE(m_Lua.Run("claim = false"));
    const CLuaWidget::Ptr widget = Place("Claims");
    TakeLuaLog();
    // With claim false the handler runs and the action still reaches the fixture log; once claim
    // is true it stops there, yet both calls reach Lua.
    widget->OnChildAction("pressed", m_Child.get());
    EXPECT_EQ(TakeLog(), Log({"pressed child"}));
    ASSERT_TRUE(m_Lua.Run("claim = true"));
    widget->OnChildAction("pressed", m_Child.get());
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(TakeLuaLog(), "action pressed;action pressed;");

    // A drawing handler that claims the draw leaves the children undrawn.
    zq::graphics::CRenderer renderer;
    // claim is still true from the second action, so DoDraw claims this draw.
    widget->Draw(renderer);
    EXPECT_TRUE(TakeLog().empty());
    ASSERT_TRUE(m_Lua.Run("claim = false"));
    widget->Draw(renderer);
    EXPECT_EQ(TakeLog(), Log({"child draw"}));
}

TEST_F(LuaWidgetTest, ATableActingAsAClassGivesEachWidgetItsInstance)
{
    const CLuaWidget::Ptr widget = Place("Class");
    // __CreateInstance returned the name Instance, which replaced Class as the table the widget
    // calls; the log shows it ran before Load.
    EXPECT_STREQ(widget->GetOverloadTable(), "Instance");
    EXPECT_EQ(TakeLuaLog(), "instance;load;");
    widget->OnKeyDown(65, 0, 0, false);
    EXPECT_EQ(TakeLuaLog(), "key 65;");
}

TEST_F(LuaWidgetTest, LongTableNamesAreNotCut)
{
    const std::string name(300, 'T');
    // The 300-character name becomes another Lua reference to Claims; a key reaching its OnKeyDown
    // shows the full name was looked up.
    ASSERT_TRUE(m_Lua.Run(name + " = Claims claim = true"));
    const CLuaWidget::Ptr widget = Place(name);
    TakeLuaLog();
    EXPECT_TRUE(widget->OnKeyDown(66, 0, 0, false));
    EXPECT_EQ(TakeLuaLog(), "key 66;");

    // Without a host the widget is a plain one.
    const auto plain = LoadWidget<CLuaWidget>("lua_widget", "<w lua=\"no_such_host\" lua_overload_table=\"Claims\"/>");
    // The lua attribute names a host that does not exist, so the widget has no Lua and OnKeyDown
    // reports the key as unhandled.
    EXPECT_EQ(plain->GetLua(), nullptr);
    EXPECT_FALSE(plain->OnKeyDown(66, 0, 0, false));
}

} // namespace
