#include "engine/lua/Lua.h"
#include "engine/misc/FileWatcher.h"

#include "tests/lua/LuaFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using zq::lua::CLua;
using zqtest::Global;

namespace {

constexpr uint32_t kPollMs = 20;

class LuaReloadTest : public zqtest::LuaFixture {
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        zq::misc::SetFileWatchingDisabled(false);
    }

    // Saves a new version the way atomic writers do, a new file with a later time renamed over the
    // old one, so the watch sees one change however its polls fall.
    void Save(const std::string& text)
    {
        const std::string temp = m_Path + ".new";
        ASSERT_TRUE(zqtest::WriteFile(temp, text));
        std::filesystem::last_write_time(temp, std::filesystem::last_write_time(m_Path) + std::chrono::seconds(3));
        std::filesystem::rename(temp, m_Path);
    }

    // Checks for changes until the global has the value; false after half a minute, which only a
    // watch that missed the change takes.
    static bool ReloadUntil(CLua& host, const char* name, const std::string& value)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < limit) {
            host.CheckFileChanges();
            if (Global(host.GetLuaState(), name) == value)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Scripts are watched by the path they were loaded with: an absolute one here, since the
    // pack's folder is not the current one.
    std::string m_Path = m_Game.File("hot.lua");
};

} // namespace

TEST_F(LuaReloadTest, AChangedScriptIsReloadedOnceAndTheChangeListCleared)
{
    ASSERT_TRUE(zqtest::WriteFile(m_Path, "version = 1 loads = (loads or 0) + 1"));
    CLua host("", true, kPollMs);
    host.LoadScript(m_Path);
    EXPECT_EQ(Global(host.GetLuaState(), "version"), "1");

    Save("version = 2 loads = (loads or 0) + 1");
    ASSERT_TRUE(ReloadUntil(host, "version", "2"));
    EXPECT_EQ(Global(host.GetLuaState(), "loads"), "2");

    // Nothing new: later checks leave the script alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * kPollMs));
    host.CheckFileChanges();
    host.CheckFileChanges();
    EXPECT_EQ(Global(host.GetLuaState(), "loads"), "2");
    EXPECT_EQ(lua_gettop(host.GetLuaState()), 0);
}

TEST_F(LuaReloadTest, AScriptWithASyntaxErrorIsStillWatchedAndLoadsOnceFixed)
{
    ASSERT_TRUE(zqtest::WriteFile(m_Path, "version = = 1"));
    CLua host("", true, kPollMs);
    host.LoadScript(m_Path);
    const std::string log = Log();
    EXPECT_NE(log.find("caption: Lua Error\nmessage: failed to load lua file: " + m_Path + " (LUA_ERRSYNTAX)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[lua][3]: [string \""), std::string::npos) << log;
    EXPECT_EQ(Global(host.GetLuaState(), "version"), "nil");

    Save("version = 3");
    EXPECT_TRUE(ReloadUntil(host, "version", "3"));
}

TEST_F(LuaReloadTest, AHostThatDoesNotWatchReloadsNothing)
{
    ASSERT_TRUE(zqtest::WriteFile(m_Path, "loads = (loads or 0) + 1"));
    CLua watching("", true, kPollMs);
    CLua still("", false);
    watching.LoadScript(m_Path);
    still.LoadScript(m_Path);
    Save("loads = (loads or 0) + 10");
    ASSERT_TRUE(ReloadUntil(watching, "loads", "11"));
    still.CheckFileChanges();
    EXPECT_EQ(Global(still.GetLuaState(), "loads"), "1");
}
