#pragma once

// The host "main" as the game makes it (CApp::Init binds the engine's API, then the game's, then the
// quest engine's) over ScriptHostTest's engine, for scripts that use the game and quest classes.
// The sample game's folder, or a game folder of the test's, can be entered for scripts that start
// its level as the game does.

#include "tests/luaapi/ScriptHostFixture.h"

#include "engine/core/GamePack.h"
#include "game/GameLuaApi.h"
#include "qe/luaapi/BindQE.h"
#include "support/CurrentFolder.h"
#include "support/QuestEngineState.h"
#include "support/SampleGame.h"

#include <filesystem>
#include <memory>

namespace luaapitest {

class GameScriptHostTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        tavo::BindGame(*m_Lua);
        qe::BindQE(*m_Lua);
    }
    void TearDown() override
    {
        zqtest::ForgetQuestEngineState();
        ScriptHostTest::TearDown();
        if (m_Folder) {
            m_Folder.reset();
            zq::core::CGamePack::Reopen("");
        }
    }

    // Runs from the built sample game's folder and its pack from here on.
    void EnterSampleGame()
    {
        const std::string game = zqtest::BuiltGameFolder();
        ASSERT_TRUE(std::filesystem::exists(game + "/scripts/game_engine/quest.lua"))
            << "the sample game folder " << game << " is built with the default target";
        EnterGameFolder(game);
    }

    // Runs from the game folder and its pack from here on, until the test ends (the folder outlives
    // TearDown).
    void EnterGameFolder(const std::string& path)
    {
        m_Folder = std::make_unique<zqtest::CurrentFolder>(path);
        zq::core::CGamePack::Reopen("");
    }

private:
    std::unique_ptr<zqtest::CurrentFolder> m_Folder;
};

} // namespace luaapitest
