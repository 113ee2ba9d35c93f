/*
 * Tests the game's Lua bindings, which are laid over the engine's in the main host, and the
 * smaller set that a level host gets. The fixture binds the game into the main host. It remembers
 * the sound volume and the difficulty, then restores them in tear down and deletes the profiles
 * the scripts make, since these are process-wide instances. Each case evaluates a script and
 * compares its result as text. ExpectScriptCases also fails a case on any "[lua]" line in the log
 * while letting other log lines pass.
 */
#include "game/GameLuaApi.h"

#include "game/GameOptions.h"
#include "game/ProfileManager.h"

#include "luaapi/LuaApiFixture.h"

#include "engine/graphics/Renderer.h"

using luaapitest::Case;

namespace {

// The host "main" as the game makes it: the engine's API, then the game's.
class GameLuaApiTest : public luaapitest::LuaApiTest {
protected:
    void SetUp() override
    {
        LuaApiTest::SetUp();
        // m_Lua is used only after the base set up.
        tavo::BindGame(*m_Lua);
        // Scripts in these tests set both values (42.5, Hard and 99.9), so they are kept to be put
        // back.
        m_Volume = tavo::CGameOptions::Instance().GetSoundVolume();
        m_Difficulty = tavo::CGameOptions::Instance().GetDificultyLevel();
    }
    void TearDown() override
    {
        tavo::CGameOptions::Instance().SetSoundVolume(m_Volume);
        tavo::CGameOptions::Instance().SetDificultyLevel(m_Difficulty);
        // Removes the profiles the scripts create, so that the next test starts without them.
        for (const wchar_t* name : {L"Ann", L"Bea"})
            tavo::CProfileManager::Instance().DeleteProfile(name);
        LuaApiTest::TearDown();
    }

    // Like ExpectCases, but only script errors count: the options note that there is no window to
    // apply a screen mode to when a profile becomes current.
    template <std::size_t N>
    void ExpectScriptCases(const Case (&cases)[N])
    {
        // Discards whatever the set up logged, so that each case's log holds only that case's own
        // output.
        TakeLog();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(Eval(c.code), c.result);
            const std::string log = TakeLog();
            // Only script errors carry the "[lua]" tag. The note from the options about a missing
            // window passes.
            EXPECT_EQ(log.find("[lua]"), std::string::npos) << log;
        }
    }

    float m_Volume = 0;
    int m_Difficulty = 0;
};

TEST_F(GameLuaApiTest, BindingReportsNothing)
{
    // The engine binding is made before the log is taken, so only the two game bindings must log
    // nothing.
    zq::lua::CLua fresh("fresh", false);
    zq::lua::BindZQ(fresh);
    TakeLog();
    tavo::BindGame(fresh);
    tavo::BindGameForLevel(fresh);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(GameLuaApiTest, FreeFunctionsOfTheTavoNamespace)
{
    // Lua escapes are decimal: '\200' is byte 200, giving 200 - 256 = -56, and '\255' gives -1. A
    // name of spaces only is refused, while a lone tab or a space before a letter is accepted. Two
    // GUID strings are 32 characters each and differ.
    const Case cases[] = {
        {"return tavo.CharToInt('a')", "97"},
        {"return tavo.CharToInt('\\200')", "-56"},
        {"return tavo.CharToInt('\\255')", "-1"},
        {"return tavo.CharToInt('\\127')", "127"},
        {"return tavo.IsValidProfileName('')", "false"},
        {"return tavo.IsValidProfileName('   ')", "false"},
        {"return tavo.IsValidProfileName(' a')", "true"},
        {"return tavo.IsValidProfileName('\\t')", "true"},
        {"local g = tavo.misc.CreateGUIDString() return #g == 32 and g ~= tavo.misc.CreateGUIDString()", "true"},
        {"return tavo.CGameOptions.DificultyLevelHard", "1"},
        {"local w = tavo.CFontViewerWindowPtrT(tavo.CFontViewerWindow()) return w.get() ~= nil", "true"},
    };
    ExpectCases(cases);
}

TEST_F(GameLuaApiTest, OptionsProfilesAndRecordsFromScripts)
{
    // CreateProfile with true makes Ann current, and Bea's false leaves the current profile alone.
    // The record loop prints only positive scores, so empty entries stay out of the text. The
    // "0/0" shows that Ann's 500 took position 0 and that it is also the last record position.
    const Case cases[] = {
        {"local o = tavo.g_GameOptions.Instance() o.SetSoundVolume(42.5) return o.GetSoundVolume()", "42.5"},
        {"local o = tavo.g_GameOptions.Instance() o.SetDificultyLevel(o.DificultyLevelHard) "
         "return o.GetDificultyLevel()",
         "1"},
        {"local m = tavo.g_ProfileManager.Instance() local p = m.CreateProfile('Ann', true) p.SetPointsCount(7) "
         "return tostring(m.GetCurrentProfile().GetName()) .. m.GetProfile('Ann').GetPointsCount()",
         "Ann7"},
        {"return tavo.g_ProfileManager.Instance().GetProfile('nobody')", "nil"},
        {"return tostring(tavo.CProfile().GetName()) == '' and tavo.CProfile.LevelStateTypeFinished", "2"},
        {"local t = tavo.g_RecordTable.Instance() t.Clear() "
         "local m = tavo.g_ProfileManager.Instance() local b = m.CreateProfile('Bea', false) b.SetGameGUID('run-b') t.AddRecord(b, 300) "
         "m.SetCurrentProfile('Ann') m.GetCurrentProfile().SetGameGUID('run-a') "
         "local pos = t.AddRecord(m.GetProfile('Ann'), 500) "
         "local it, text = t.GetRecords(), '' "
         "while not it.IsEnd() do local r = it.Get() "
         "if r.Score > 0 then text = text .. tostring(r.Name) .. '=' .. r.Score .. ' ' end it.Next() end "
         "return text .. pos .. '/' .. t.GetLastRecordPos()",
         "Ann=500 Bea=300 0/0"},
    };
    // Making a profile current logs a note from the options, so only script errors are counted
    // here.
    ExpectScriptCases(cases);
}

// A script's profile outlives its deletion as a detached profile, instead of pointing at freed memory.
TEST_F(GameLuaApiTest, AProfileHeldByAScriptSurvivesItsDeletion)
{
    // held is a global, so it lives on into the second case. collectgarbage forces a collection
    // while the profile is no longer in the manager. Renaming the detached profile does not put it
    // back under the new name.
    const Case cases[] = {
        {"local m = tavo.g_ProfileManager.Instance() held = m.CreateProfile('Ann', true) held.SetHintsCount(3) "
         "m.DeleteProfile('Ann') collectgarbage() "
         "return tostring(m.GetProfile('Ann')) .. ' ' .. tostring(m.GetCurrentProfile()) ..  ' ' .. tostring(held.GetName()) .. "
         "held.GetHintsCount()",
         "nil nil Ann3"},
        {"held.SetName('Zed') return tostring(held.GetName()) .. tostring(tavo.g_ProfileManager.Instance().GetProfile('Zed'))",
         "Zednil"},
    };
    ExpectScriptCases(cases);
}

TEST_F(GameLuaApiTest, ALevelHostGetsTheSmallerSet)
{
    // Set from C++ and read in the level host. The level's GetSoundVolume gives 99, not 99.9.
    tavo::CGameOptions::Instance().SetSoundVolume(99.9f);
    // The first case creates a second host, named level, from the script and binds it with
    // __QEBindGame. The second case stores its text in that host's global result, which is read
    // from C below. The level host has no record table, font viewer or option getters on the
    // class. It does have the difficulty constant, the profile manager and RenderBorderedClip.
    const Case cases[] = {
        {"level = zq.lua.CLua('level', false) __QEBindGame(level) return 'bound'", "bound"},
        {"return level.Run([[result = tostring(tavo.GetSoundVolume()) .. ' ' .. tostring(tavo.g_RecordTable) .. ' ' "
         ".. tostring(tavo.CFontViewerWindow) .. ' ' .. tostring(tavo.CGameOptions.GetSoundVolume) .. ' ' "
         ".. tavo.CGameOptions.DificultyLevelHard .. ' ' .. tostring(tavo.g_ProfileManager ~= nil) "
         ".. ' ' .. tostring(tavo.misc.RenderBorderedClip ~= nil)]])",
         "true"},
        {"return level.Run([[tavo.SetDificultyLevel(1)]]) and tavo.g_GameOptions.Instance().GetDificultyLevel()", "1"},
    };
    ExpectCases(cases);
    // The host made by the script is found by its name.
    zq::lua::CLua* level = zq::lua::CLua::GetLua("level");
    ASSERT_NE(level, nullptr);
    lua_State* L = level->GetLuaState();
    // This reads the level host's global, not the main host's.
    lua_getglobal(L, "result");
    EXPECT_STREQ(lua_tostring(L, -1), "99 nil nil nil 1 true true");
    // Leaves the level host's stack as it was found.
    lua_pop(L, 1);
    // The main host has no level functions.
    EXPECT_EQ(Eval("return tostring(tavo.GetSoundVolume)"), "nil");
}

TEST(GameLuaApi, CharToIntIsSignedForEveryByte)
{
    // Every byte value is checked. Codes 0 to 127 come back unchanged and 128 to 255 come back as
    // code - 256; for example, 200 gives -56.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(tavo::CharToInt(static_cast<char>(static_cast<unsigned char>(code))),
                  code < 128 ? code : code - 256);
}

} // namespace
