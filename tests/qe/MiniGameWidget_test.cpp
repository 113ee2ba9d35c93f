#include "QuestTestSupport.h"

#include "engine/core/MessageBox.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/luaapi/BindZQ.h"
#include "qe/minigames/BindMiniGames.h"
#include "qe/minigames/MiniGameWidget.h"
#include "support/LogCapture.h"

#include <memory>

using namespace questtest;
using vminigames::CMiniGameWidget;

namespace {

// Notes every handler call with its arguments; the press handler takes presses left of x = 50.
const char kHandlers[] =
    "calls = {}\n"
    "function note(t) calls[#calls + 1] = t end\n"
    "function Calls() local text = table.concat(calls, ' ') calls = {} return text end\n"
    "g_ = {}\n"
    "function g_Char(w, c, m, k, b) note('char ' .. c .. ' ' .. m .. ' ' .. k .. ' ' .. tostring(b)) return true end\n"
    "function g_Key(w, key, m, k, b) note('key ' .. key .. ' ' .. m .. ' ' .. k .. ' ' .. tostring(b)) return false end\n"
    "function g_Down(w, p, button, m, b) note('down ' .. p.X .. ',' .. p.Y .. ' ' .. button) return p.X < 50 end\n"
    "function g_Wheel(w, p, d, m, b) note('wheel ' .. d) return true end\n"
    "function g_Update(w) note('update') end\n"
    "function g_Size(w) return size end\n"
    "size = zq.misc.FloatVector(-5, 500)\n"
    "function g_Action(w, action, sender) note('action ' .. action) end\n"
    "function Loaded(w) note('loaded ' .. tostring(w.GetGroupScriptName().c_str())) end\n";

// A child that takes every press.
class Taker : public zq::gui::CWidget {
public:
    bool OnMouseDown(const Vector<int>&, int, unsigned, bool) override
    {
        ++presses;
        return true;
    }
    int presses = 0;
};

class Parent : public zq::gui::CWidget {
public:
    void OnChildAction(const char* action, zq::gui::CWidget* sender) override
    {
        heard += std::string(action) + (sender ? "" : "(null)") + ";";
    }
    std::string heard;
};

class MiniGameTest : public QuestTest {
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        zq::diag::message::Supress(true);
        m_Lua = std::make_unique<zq::lua::CLua>("games", false);
        zq::lua::BindZQ(*m_Lua);
        vminigames::BindMiniGames(*m_Lua);
        ASSERT_TRUE(m_Lua->Run(kHandlers));
        m_Game = new CMiniGameWidget("lights");
        m_Game->SetSize(200, 100);
        m_Game->SetGroupScriptName("g_");
        m_Game->SetOnCharScriptName("Char");
        m_Game->SetOnKeyDownScriptName("Key");
        m_Game->SetOnMouseDownScriptName("Down");
        m_Game->SetOnMouseWheelScriptName("Wheel");
        m_Game->SetOnUpdateScriptName("Update");
        m_Game->SetOnPreferredSizeScriptName("Size");
        m_Game->SetOnChildActionScriptName("Action");
    }
    void TearDown() override
    {
        m_Game.reset();
        m_Lua.reset();
        QuestTest::TearDown();
    }
    std::string Calls()
    {
        EXPECT_TRUE(m_Lua->Run("__out = Calls()"));
        return Global(*m_Lua, "__out");
    }

    std::unique_ptr<zq::lua::CLua> m_Lua;
    CMiniGameWidget::Ptr m_Game;
};

} // namespace

TEST_F(MiniGameTest, HandlersByGroupAndNameAndWhatTheyConsume)
{
    boost::intrusive_ptr<Taker> child(new Taker);
    child->SetSize(200, 100);
    m_Game->AddWidget(child);

    // No host yet: nothing is called and the child takes the press.
    EXPECT_TRUE(m_Game->OnMouseDown(Vector<int>(10, 10), 0, 0, false));
    EXPECT_EQ(child->presses, 1);
    EXPECT_EQ(Calls(), "");

    m_Game->SetOnLoadScriptName("Loaded", "games");
    EXPECT_EQ(Calls(), "loaded g_");
    // The same host name again keeps the host and calls the load handler again.
    m_Game->SetOnLoadScriptName("Loaded", "games");
    EXPECT_EQ(Calls(), "loaded g_");

    EXPECT_TRUE(m_Game->OnMouseDown(Vector<int>(10, 10), 1, 0, false));
    EXPECT_EQ(child->presses, 1) << "the handler took it";
    EXPECT_TRUE(m_Game->OnMouseDown(Vector<int>(60, 10), 0, 0, false));
    EXPECT_EQ(child->presses, 2) << "answered false: the child gets it";
    EXPECT_EQ(Calls(), "down 10,10 1 down 60,10 0");

    EXPECT_FALSE(m_Game->OnKeyDown(10000, 2, 7, true));
    EXPECT_TRUE(m_Game->OnMouseWheel(Vector<int>(1, 1), -120, 0, false));
    m_Game->DoUpdate();
    EXPECT_EQ(Calls(), "key 10000 2 7 true wheel -120 update");

    // Handlers without a name are not called.
    EXPECT_FALSE(m_Game->OnKeyUp(5, 0, 0, false));
    EXPECT_EQ(Calls(), "");

    // Larger of the base size (none for a plain widget) and the script's, per coordinate; a result that
    // is not a vector leaves the base size.
    EXPECT_EQ(m_Game->GetPreferredSize(), Vector<float>(0, 500));
    ASSERT_TRUE(m_Lua->Run("size = 'big'"));
    EXPECT_EQ(m_Game->GetPreferredSize(), Vector<float>(0, 0));

    // A host name that names no host: no host, no calls.
    m_Game->SetOnLoadScriptName("Loaded", "nowhere");
    EXPECT_FALSE(m_Game->OnKeyDown(1, 0, 0, false));
    EXPECT_EQ(Calls(), "");
}

// The whole character reaches the script as UTF-8, not only its low byte.
TEST_F(MiniGameTest, CharactersAsUtf8)
{
    m_Game->SetOnLoadScriptName("", "games");
    struct Case {
        uint16_t character;
        const char* text;
    } cases[] = {{'a', "a"}, {0xE9, "\xC3\xA9"}, {0x416, "\xD0\x96"}, {0x20AC, "\xE2\x82\xAC"}, {0xD800, "\xEF\xBF\xBD"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(m_Game->OnChar(c.character, 1, 2, false));
        EXPECT_EQ(Calls(), std::string("char ") + c.text + " 1 2 false") << c.character;
    }
}

TEST_F(MiniGameTest, EndGameAndChildActionsReachTheParentAndTheScript)
{
    m_Game->OnEndGame();  // no parent: nothing
    boost::intrusive_ptr<Parent> parent(new Parent);
    parent->AddWidget(m_Game);
    m_Game->SetOnLoadScriptName("", "games");
    m_Game->OnEndGame();
    EXPECT_EQ(parent->heard, "end_game;");
    m_Game->OnChildAction("pressed", nullptr);
    EXPECT_EQ(Calls(), "action pressed");
    EXPECT_EQ(parent->heard, "end_game;pressed(null);");
    m_Game->SetGameResult(2.5f);
    EXPECT_EQ(m_Game->GetGameResult(), 2.5f);
}

TEST_F(MiniGameTest, LoadKeysAndTheFactory)
{
    zq::core::CSettings settings;
    ASSERT_TRUE(Parse(settings, "<w id=\"lights\" script_name_group=\"g_\" on_load_script=\"Loaded\" lua=\"games\"/>"));
    CMiniGameWidget::Ptr made(
        dynamic_cast<CMiniGameWidget*>(zq::gui::WidgetFactory::Instance().CreateObject("minigame_widget")));
    ASSERT_NE(made, nullptr);
    const zq::gui::CWidgetLoad load(*made, settings.GetFirstChild(), settings);
    EXPECT_EQ(made->GetGroupScriptName(), "g_");
    EXPECT_EQ(made->GetLua(), m_Lua.get());
    EXPECT_EQ(Calls(), "loaded g_");
}

// vminigames.g_MainLua reads as the host "qe_level" of the moment: a host destroyed after the
// registration is never handed out.
TEST_F(MiniGameTest, MainLuaIsLookedUpWhenRead)
{
    EXPECT_TRUE(m_Lua->Run("assert(vminigames.g_MainLua == nil)"));
    {
        zq::lua::CLua level("qe_level", false);
        EXPECT_TRUE(m_Lua->Run("main_id = vminigames.g_MainLua.GetId().c_str()"));
        EXPECT_EQ(Global(*m_Lua, "main_id"), "qe_level");
    }
    EXPECT_TRUE(m_Lua->Run("assert(vminigames.g_MainLua == nil)"));
    // A host owned by a script and collected.
    EXPECT_TRUE(m_Lua->Run("local h = zq.lua.CLua('qe_level', false) assert(vminigames.g_MainLua ~= nil) "
                           "h = nil collectgarbage() collectgarbage() assert(vminigames.g_MainLua == nil)"));
}
