// The game's host "main" starts the sample's level "house" in a window of its own exactly as
// scripts/game_engine/quest.lua tells it to: a level host made and bound from Lua, the level from
// the quest data, qe.StartLevel with the name of the function to call when the level ends; then the
// level is closed and its host dropped.

#include "game/GameLuaApi.h"

#include "luaapi/LuaApiFixture.h"
#include "support/CurrentFolder.h"

#include "engine/core/GamePack.h"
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

TEST_F(LevelInGameHostTest, StartedInTheGamesWindowEndedAndClosed)
{
    TakeLog();
    const luaapitest::Case cases[] = {
        {"ended = '' "
         "function OnLevelEnd(id, result) ended = ended .. id .. ':' .. result end "
         "level_host = zq.lua.CLua('qe_level', true) "
         "zq.lua.BindZQ(level_host) "
         "__QEBindGame(level_host) "
         "qe.g_QuestData.Instance().Load() "
         "level = qe.g_QuestData.Instance().CreateLevel('house') "
         "window = zq.gui.CWindowPtrT(zq.gui.CWindow()) "
         "return qe.StartLevel(level_host, window, level, 'OnLevelEnd', nil, '', '', '', false)",
         "1"},
        // The level's widgets in the window; the thread manager runs the level host's threads.
        {"return window.GetWidget('quest_root').GetId().c_str()", "quest_root"},
        {"return qe.g_LuaThreadManager.Instance().GetElapsedTime()", "0"},
        // The game's API reached the level host.
        {"return level_host.Run('assert(type(tavo.GetSoundVolume) == \"function\")')", "true"},
        // The mini-game won: the game's function hears the level's id and the result.
        {"level_host.Run('quest.StartLights() "
         "quest.minigame.OnMouseDown(zq.misc.IntVector(40, 40), 0, 0, false) "
         "quest.minigame.OnMouseDown(zq.misc.IntVector(200, 200), 0, 0, false)') return ended",
         "house:1"},
        {"return qe.OnClose(level_host)", "true"},
        {"window.Update() return window.GetWidget('quest_root').get() == nil", "true"},
        {"level_host, level = nil, nil collectgarbage('collect') return zq.lua.CLua.GetLua('qe_level') == nil", "true"},
    };
    for (const luaapitest::Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.result);
    }
    const std::string log = TakeLog();
    EXPECT_EQ(log.find("[lua]"), std::string::npos) << log;
    EXPECT_EQ(log.find("Lua Error"), std::string::npos) << log;
}

} // namespace
