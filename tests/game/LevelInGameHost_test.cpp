// The game's host "main" starts the sample's level "house" in a window of its own exactly as
// scripts/game_engine/quest.lua tells it to: a level host made and bound from Lua, the level from
// the quest data, qe.StartLevel with the name of the function to call when the level ends; then the
// level is closed and its host dropped.

#include "game/GameLuaApi.h"

#include "luaapi/LuaApiFixture.h"
#include "support/CurrentFolder.h"

#include "engine/core/GamePack.h"
#include "engine/lua/Lua.h"
#include "qe/luaapi/BindQE.h"
#include "support/QuestEngineState.h"
#include "support/SampleGame.h"

#include <filesystem>
#include <memory>

namespace {

std::string GameFolder() { return zqtest::BuiltGameFolder(); }

class LevelInGameHostTest : public luaapitest::LuaApiTest {
protected:
    void SetUp() override
    {
        LuaApiTest::SetUp();
        const std::string game = GameFolder();
        ASSERT_TRUE(std::filesystem::exists(game + "/scripts/game_engine/quest.lua"))
            << "the sample game folder " << game << " is built with the default target";
        m_Folder = std::make_unique<zqtest::CurrentFolder>(game);
        zq::core::CGamePack::Reopen("");
        tavo::BindGame(*m_Lua);
        qe::BindQE(*m_Lua);
    }
    void TearDown() override
    {
        zqtest::ForgetQuestEngineState();
        m_Folder.reset();
        zq::core::CGamePack::Reopen("");
        LuaApiTest::TearDown();
    }

    std::unique_ptr<zqtest::CurrentFolder> m_Folder;
};

// Codes built from the parts below.
struct StringCase {
    std::string code;
    std::string result;
};

// The level host made and bound from Lua, the level "house", a window, and the level started.
const std::string kStartLevel = "level_host = zq.lua.CLua('qe_level', true) "
                                "zq.lua.BindZQ(level_host) "
                                "__QEBindGame(level_host) "
                                "qe.g_QuestData.Instance().Load() "
                                "level = qe.g_QuestData.Instance().CreateLevel('house') "
                                "window = zq.gui.CWindowPtrT(zq.gui.CWindow()) "
                                "return qe.StartLevel(level_host, window, level, 'OnLevelEnd', nil, '', '', '', false)";
// In the level host: the lights-out game started and won in two clicks, which ends the level.
const char kWinLights[] = "quest.StartLights() "
                          "quest.minigame.OnMouseDown(zq.misc.IntVector(40, 40), 0, 0, false) "
                          "quest.minigame.OnMouseDown(zq.misc.IntVector(200, 200), 0, 0, false)";

TEST_F(LevelInGameHostTest, StartedInTheGamesWindowEndedAndClosed)
{
    TakeLog();
    const StringCase cases[] = {
        {"ended = '' "
         "function OnLevelEnd(id, result) ended = ended .. id .. ':' .. result end " +
             kStartLevel,
         "1"},
        // The level's widgets in the window; the thread manager runs the level host's threads.
        {"return window.GetWidget('quest_root').GetId().c_str()", "quest_root"},
        {"return qe.g_LuaThreadManager.Instance().GetElapsedTime()", "0"},
        // The game's API reached the level host.
        {"return level_host.Run('assert(type(tavo.GetSoundVolume) == \"function\")')", "true"},
        // The mini-game won: the game's function hears the level's id and the result.
        {"level_host.Run('" + std::string(kWinLights) + "') return ended", "house:1"},
        {"return qe.OnClose(level_host)", "true"},
        {"window.Update() return window.GetWidget('quest_root').get() == nil", "true"},
        {"level_host, level = nil, nil collectgarbage('collect') return zq.lua.CLua.GetLua('qe_level') == nil", "true"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code.c_str()), c.result);
    }
    const std::string log = TakeLog();
    EXPECT_EQ(log.find("[lua]"), std::string::npos) << log;
    EXPECT_EQ(log.find("Lua Error"), std::string::npos) << log;
}

// The level's end handler lets go of the level host, which is running the mini-game's script that
// ended the level: the name is free at once, so the next level's host takes it (and the mini-games
// reach that one as vminigames.g_MainLua), and the old host goes at the first step after its script.
TEST_F(LevelInGameHostTest, AHostTheLevelsEndLetsGoOfLeavesItsNameAndGoes)
{
    TakeLog();
    const StringCase cases[] = {
        {"function OnLevelEnd(id, result) "
         "  qe.OnClose(level_host) level_host, level = nil, nil collectgarbage('collect') collectgarbage('collect') "
         "  name_free = zq.lua.CLua.GetLua('qe_level') == nil "
         "end " +
             kStartLevel,
         "1"},
        // The engine calls the mini-game's handler in the level host, which wins the game.
        {"level_host.Run('quest.StartLights()') "
         "local game = window.GetWidget('lights', true) "
         "game.OnMouseDown(zq.misc.IntVector(40, 40), 0, 0, false) "
         "game.OnMouseDown(zq.misc.IntVector(200, 200), 0, 0, false) "
         "return name_free",
         "true"},
        // The next level, in a host of the same name.
        {"next_host = zq.lua.CLua('qe_level', false) zq.lua.BindZQ(next_host) __QEBindGame(next_host) "
         "next_window = zq.gui.CWindowPtrT(zq.gui.CWindow()) "
         "next_level = qe.g_QuestData.Instance().CreateLevel('house') "
         "return qe.StartLevel(next_host, next_window, next_level, 'OnLevelEnd', nil, '', '', '', false)",
         "1"},
        {"next_host.Run('mark = 1') "
         "return zq.lua.CLua.GetLua('qe_level').Run('assert(mark == 1)') and "
         "next_host.Run('assert(vminigames.g_MainLua.Run(\"assert(mark == 1)\"))')",
         "true"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code.c_str()), c.result);
    }
    EXPECT_EQ(zq::lua::CLua::DeleteReleasedHosts(), 1);
    EXPECT_EQ(Eval("window.Update() qe.OnClose(next_host) next_window.Update() next_host, next_level = nil, nil "
                   "collectgarbage('collect') return zq.lua.CLua.GetLua('qe_level')"),
              "nil");
    const std::string log = TakeLog();
    EXPECT_NE(log.find("the host \"qe_level\" was let go while it runs a script"), std::string::npos) << log;
    EXPECT_EQ(log.find("[lua][3]"), std::string::npos) << log;
    EXPECT_EQ(log.find("Lua Error"), std::string::npos) << log;
}

} // namespace
