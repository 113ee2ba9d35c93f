#pragma once

#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"
#include "tools/zqpack/PackBuilder.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

using Files = std::vector<std::pair<std::string, std::string>>;

// A game folder (the resource pack looks there, for game.pack or loose files) and a log of its own;
// the pack goes back to the current folder afterwards.
class LuaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(m_LogDir.File("test.zqlog")));
        zq::core::CGamePack::Reopen(m_Game.Path());
    }

    void TearDown() override
    {
        EXPECT_EQ(mluabind::CurrentLuaStack::Instance().GetTop(), -1) << "a host was left current";
        zq::core::CGamePack::Reopen(std::string());
        zq::diag::CLog::Instance().Close();
    }

    std::string Log() const
    {
        zq::diag::CLog::Instance().Flush();
        return ReadFile(m_LogDir.File("test.zqlog"));
    }

    void WriteLoose(const Files& files)
    {
        for (const auto& [path, bytes] : files) {
            std::filesystem::create_directories(std::filesystem::path(m_Game.File(path)).parent_path());
            ASSERT_TRUE(WriteFile(m_Game.File(path), bytes));
        }
        zq::core::CGamePack::Reopen(m_Game.Path());
    }

    void WritePack(const Files& files)
    {
        zq::tools::CPackBuilder builder;
        for (const auto& [path, bytes] : files)
            ASSERT_TRUE(builder.AddFile(path, bytes)) << builder.GetError();
        ASSERT_TRUE(builder.Write(m_Game.File("game.pack"))) << builder.GetError();
        ASSERT_TRUE(zq::core::CGamePack::Reopen(m_Game.Path()).IsPackLoaded());
    }

    TempDir m_Game;
    TempDir m_LogDir;
};

// The global's text form, or "nil" when it has none.
inline std::string Global(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "nil";
    lua_pop(L, 1);
    return value;
}

} // namespace zqtest
