/*
 * Tests the quest engine's Lua bindings by running snippets in a host bound with BindZQ and BindQE
 * and comparing what they return as text. The fixture makes a fresh host named "main" after the
 * base fixture has reset the quest singletons. Eval wraps each snippet in a function so that it
 * can end with return. The cases cover free functions, singletons shared by several hosts, and
 * model and runtime classes made from scripts. The last test covers StartLevel, which loads
 * scripts/game_engine/quest.lua from a scoped pack and calls its quest.StartLevel.
 */
#include "QuestTestSupport.h"

#include "engine/core/MessageBox.h"
#include "engine/luaapi/BindZQ.h"
#include "qe/LevelStart.h"
#include "qe/luaapi/BindQE.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"

#include <memory>

using namespace questtest;

namespace {

class QuestLuaApiTest : public QuestTest {
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        // Message boxes are suppressed before any script runs in this test.
        zq::diag::message::Supress(true);
        // The host is named "main"; scripts can also look hosts up by name, as
        // zq.lua.CLua.GetLua('other') does below.
        m_Lua = std::make_unique<zq::lua::CLua>("main", false);
        zq::lua::BindZQ(*m_Lua);
        qe::BindQE(*m_Lua);
    }
    void TearDown() override
    {
        // The host goes first, the reverse of SetUp, so it is destroyed before the base class
        // resets the quest singletons.
        m_Lua.reset();
        QuestTest::TearDown();
    }

    // tostring of what the code returns; "error" when it fails.
    std::string Eval(zq::lua::CLua& lua, const std::string& code)
    {
        // The snippet becomes the body of an anonymous function, so "return 1" runs as "__out =
        // tostring((function() return 1\nend)())" and yields "1". The newline before end keeps a
        // trailing "--" comment in the snippet from hiding the end.
        if (!lua.Run("__out = tostring((function() " + code + "\nend)())"))
            return "error";
        // tostring always gives a string, so nil comes back as "nil" and false as "false", not the
        // "" that Global gives for other types.
        return Global(lua, "__out");
    }
    std::string Eval(const std::string& code) { return Eval(*m_Lua, code); }

    std::unique_ptr<zq::lua::CLua> m_Lua;
};

} // namespace

TEST_F(QuestLuaApiTest, FreeFunctions)
{
    struct Case {
        const char* code;
        const char* result;
    } cases[] = {
        {"return qe.ReplaceDollarByS(std.wstring('a$b$$')).c_str()", "aSbSS"},
        {"return qe.ReplaceDollarByS(std.wstring('plain')).c_str()", "plain"},
        {"return qe.StringFormat(std.wstring('%d-%d'), 4, 5).c_str()", "4-5"},
        {"return qe.StringFormat(std.wstring('%d/%d/%d'), 1, 2, 3).c_str()", "1/2/3"},
        {"return qe.StringFormat(std.wstring('<%s>'), std.wstring('x')).c_str()", "<x>"},
        // A script's format never reaches the C library unchecked: a text conversion with a number,
        // a missing argument and an unknown conversion are copied as written.
        {"return qe.StringFormat(std.wstring('%s|%d|%n'), 7).c_str()", "%s|7|%n"},
        {"return qe.StringFormat(std.wstring('%d %d %d'), 1).c_str()", "1 %d %d"},
        {"return qe.GetClipTime(nil)", "0"},
        {"return qe.Clip_GetObjectById(nil, 'a')", "nil"},
        // A child loaded for the script is the script's: it goes with the script's value.
        {"local e = zq.core.CSettingsGroup('object') e.AddValue('id', 'o') e.AddValue('type', 'image') "
         "local c = qe.LoadSceneChild_(e, false) local h = c.GetHandle() local id = c.GetId().c_str() "
         "c = nil collectgarbage() collectgarbage() return id .. tostring(qe.IntToIntTreeNode(h))", "onil"},
        {"return qe.LoadSceneChild_(nil, false).get()", "nil"},
    };
    // Each failure names the snippet that produced it.
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.code), c.result) << c.code;
    // At most 1023 characters, however long the text would be.
    ASSERT_TRUE(m_Lua->Run("long = std.wstring('') for i = 1, 40 do long.append(std.wstring(string.rep('a', 50))) end"));
    // 40 pieces of 50 characters make 2000.
    EXPECT_EQ(Eval("return long.length()"), "2000");
    // A 2000-character argument passed through "%s" is cut to 1023 characters.
    EXPECT_EQ(Eval("return qe.StringFormat(std.wstring('%s'), long).length()"), "1023");
    // The cut also holds when the format itself is 2002 characters long: the "%d" beyond the limit
    // does not change the length.
    EXPECT_EQ(Eval("local f = std.wstring(long) f.append(std.wstring('%d')) return qe.StringFormat(f, 1).length()"),
              "1023");
}

TEST_F(QuestLuaApiTest, SingletonsArePerProcessAcrossHosts)
{
    // A second host named "other", bound the same way as the fixture's host.
    zq::lua::CLua other("other", false);
    zq::lua::BindZQ(other);
    qe::BindQE(other);
    ASSERT_EQ(Eval("qe.g_Cursor.Instance().SetShowHints(false) return qe.g_Cursor.Instance().GetShowHints()"), "false");
    // A value set through one host reads the same through the other host and from C++, so each
    // qe.g_* singleton is one object per process.
    EXPECT_EQ(Eval(other, "return qe.g_Cursor.Instance().GetShowHints()"), "false");
    EXPECT_FALSE(qe::CCursor::Instance().GetShowHints());
    // 0 here, because the fixture's SetUp destroyed the thread manager and this instance is made
    // afresh.
    EXPECT_EQ(Eval("return qe.g_LuaThreadManager.Instance().GetElapsedTime()"), "0");
    EXPECT_EQ(Eval("qe.g_LuaThreadManager.Instance().SetLua(zq.lua.CLua.GetLua('other')) return 1"), "1");
    // The script's call reaches C++: the manager now holds the address of `other`.
    EXPECT_EQ(qe::CLuaThreadManager::Instance().GetLua(), &other);
    // Cleared while `other` still exists, because the manager holds its address and `other` is
    // destroyed at the end of this test.
    qe::CLuaThreadManager::Instance().Clear();
}

// The model classes from a script: constants, construction, virtual calls reaching the derived
// class, the holder classes keeping objects alive and iterators over the engine's lists.
TEST_F(QuestLuaApiTest, ModelClassesFromScripts)
{
    // Captures the log so the end of the test can check that no "[lua][3]" entry was written; the
    // broken init script in the StartLevel test logs exactly such an entry.
    zqtest::LogCapture log;
    struct Case {
        const char* code;
        const char* result;
    } cases[] = {
        {"return qe.CBaseSceneObject.ObjectFlagRemoved + qe.CBaseSceneObject.ScriptInventoryClick + "
         "qe.CScene.FlagSceneInNewWindow + qe.CLevel.ScriptStart + qe.CBaseSceneObject.ObjectCanAlwaysTake",
         "26"},
        {"local o = qe.CImageObject() o.SetId('lamp') o.SetSize(zq.misc.FloatVector(16, 8)) "
         "return o.GetId().c_str() .. o.GetSize().X .. o.GetType()",
         "lamp161"},
        {"local g = qe.CSceneGroup() local a = qe.CImageObject() a.SetId('a') local b = qe.CImageObject() b.SetId('b') "
         "g.InsertChild(qe.CBaseSceneObjectPtrT(a), nil) g.InsertChild(qe.CBaseSceneObjectPtrT(b), a) "
         "local ids = '' local it = g.GetChilds() while not it.IsEnd() do ids = ids .. it.Get().GetId().c_str() it.Next() end "
         "return ids .. g.EnumChilds() .. g.GetType()",
         "ab22"},
        {"local s = qe.CScene() s.SetId('hall') local l = qe.CLevel() l.SetId('house') "
         "l.InsertScene(qe.CScenePtrT(s), nil) s = nil collectgarbage() "
         "return l.GetSceneById('hall').GetId().c_str() .. l.EnumScenes()",
         "hall1"},
        {"local a = qe.CArea() a.InsertPoint(qe.CAreaPointPtrT(qe.CAreaPoint(zq.misc.FloatVector(3, 4))), nil) "
         "local r = a.GetNearestPoint(zq.misc.FloatVector(3, 4)) return tostring(r.first) .. r.second.GetPos().Y",
         "false4"},
        {"local o = qe.CImageObject() o.SetLuaScript('x()', qe.CBaseSceneObject.ScriptMouseLeave) "
         "return o.GetLuaScript(qe.CBaseSceneObject.ScriptMouseLeave).c_str()",
         "x()"},
        {"local box = qe.CObjectsBox() local o = qe.CImageObject() o.SetId('key') "
         "box.InsertObject(qe.CBaseSceneObjectPtrT(o), nil) "
         "local it = box.GetObjects() return it.Get().Item.GetId().c_str() .. tostring(box.FindObjectInBox('key'))",
         "keytrue"},
        {"local l = qe.CLevel() local it = l.GetScenes() return tostring(it.IsEnd())", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.code), c.result) << c.code;
    EXPECT_FALSE(log.Contains("[lua][3]")) << log.Text();

}

// The runtime classes scripts make themselves (one constructor without arguments each) and the pair
// classes: a script's own cursor and effects list are not the game's.
TEST_F(QuestLuaApiTest, RuntimeClassesAndPairsMadeFromScripts)
{
    zqtest::LogCapture log;
    struct Case {
        const char* code;
        const char* result;
    } cases[] = {
        {"local p = qe.BoolStringPair() return tostring(p.first) .. '[' .. p.second.c_str() .. ']'", "false[]"},
        {"local p = qe.BoolStringPair() p.first = true p.second = std.string('lamp') "
         "return tostring(p.first) .. p.second.c_str()",
         "truelamp"},
        {"local p = qe.BoolAreaPointPair() return tostring(p.first) .. tostring(p.second)", "falsenil"},
        {"local c = qe.CCursor() c.SetShowHints(false) "
         "return tostring(c.GetShowHints()) .. tostring(qe.g_Cursor.Instance().GetShowHints())",
         "falsetrue"},
        {"local effects = qe.CEffectsList() local o = qe.CImageObject() "
         "effects.AddEffect(qe.CBaseEffectPtrT(qe.CBaseEffect())) "
         "effects.AddEffect(qe.CAlphaEffectPtrT(qe.CAlphaEffect(qe.CBaseSceneObjectPtrT(o), true, false, 500, nil))) "
         "effects.Update() mine = effects return 1",
         "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.code), c.result) << c.code;
    // The script added two effects to a list of its own, so the game's list, the singleton, stays
    // empty.
    EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 0u) << "the script's list is its own";
    // "mine" is the global that the last case set to its own list.
    auto* mine = questtest::GlobalObject<qe::CEffectsList>(*m_Lua, "mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetCount(), 1u) << "the base effect is over at its first update, the fade runs on";
    EXPECT_FALSE(log.Contains("[lua][3]")) << log.Text();
}

TEST_F(QuestLuaApiTest, StartLevelDefinesTheInitScriptLoadsQuestLuaAndPassesSevenValues)
{
    // A quest.lua for this test only. Its quest.StartLevel records its seven arguments, whether
    // __g_InitScript exists and whether init_ran was set, then returns 7.
    zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"scripts/game_engine/quest.lua",
                              "quest = quest or {}\n"
                              "function quest.StartLevel(window, level, a, settings, wide, b, flag)\n"
                              "  got = tostring(window) .. '|' .. tostring(level.GetId().c_str()) .. '|' .. a .. '|' ..\n"
                              "        tostring(settings) .. '|' .. wide .. '|' .. b .. '|' .. tostring(flag) ..\n"
                              "        '|' .. type(__g_InitScript) .. '|' .. tostring(init_ran)\n"
                              "  return 7\n"
                              "end\n"
                              "function quest.OnClose() return true end\n"}});
    // Only BindZQ is called on this host, yet the check after OnClose finds the mini-game class in
    // it.
    zq::lua::CLua level("qe_level", false);
    zq::lua::BindZQ(level);
    boost::intrusive_ptr<qe::CLevel> house(new qe::CLevel);
    house->SetId("house");
    EXPECT_EQ(qe::StartLevel(&level, nullptr, house.get(), "A", nullptr, "init_ran = true", L"wide", "B", true), 7);
    // Trace of the result: no window gives nil, then comes the level id "house", and the null
    // settings give nil. __g_InitScript is already a function while init_ran is nil, so the init
    // script is defined but not yet run.
    EXPECT_EQ(Global(level, "got"), "nil|house|A|nil|wide|B|true|function|nil");
    EXPECT_TRUE(level.Run("__g_InitScript()"));
    // init_ran is now true, a boolean, which Global reads as "".
    EXPECT_EQ(Global(level, "init_ran"), "");
    EXPECT_TRUE(qe::OnClose(&level));
    EXPECT_TRUE(level.HasGlobal("vminigames.CMiniGameWidget"));

    // A broken init script still lets the rest run; without quest.StartLevel the answer is 0.
    zqtest::LogCapture log;
    // The init text "this is (" does not compile: an error is logged, yet quest.StartLevel still
    // runs and returns 7.
    EXPECT_EQ(qe::StartLevel(&level, nullptr, house.get(), "", nullptr, "this is (", L"", "", false), 7);
    EXPECT_TRUE(log.Contains("[lua][3]"));
    // quest.lua begins with quest = quest or {}, so the table and its functions stay in the host;
    // they are removed by hand before a file that defines nothing is loaded.
    ASSERT_TRUE(level.Run("quest.StartLevel = nil quest.OnClose = nil"));
    zqtest::ScopedPack empty(zqtest::ScopedPack::Files{{"scripts/game_engine/quest.lua", "-- nothing\n"}});
    // With no quest.StartLevel the result is 0, and with no quest.OnClose, OnClose gives false.
    EXPECT_EQ(qe::StartLevel(&level, nullptr, house.get(), "", nullptr, "", L"", "", false), 0);
    EXPECT_FALSE(qe::OnClose(&level));
}
