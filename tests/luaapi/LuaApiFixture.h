#pragma once

#include "engine/core/MessageBox.h"
#include "engine/lua/Lua.h"
#include "engine/luaapi/BindZQ.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace luaapitest {

struct Case {
    const char* code;
    const char* result;
};

// The host "main" with the engine's API bound, and the log it reports into.
class LuaApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A box that is switched on must never pop up in a test.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        m_Lua = std::make_unique<zq::lua::CLua>("main", false);
        zq::lua::BindZQ(*m_Lua);
    }
    void TearDown() override
    {
        m_Lua.reset();
        zq::diag::message::Supress(true);
    }

    // tostring of the chunk's first result, "none" for no result, or "error" when the chunk failed.
    std::string Eval(const std::string& code)
    {
        if (!m_Lua->Run("local function first(...) if select('#', ...) == 0 then return 'none' end "
                        "return tostring((...)) end __result = first((function() " + code + "\nend)())"))
            return "error";
        lua_State* L = m_Lua->GetLuaState();
        lua_getglobal(L, "__result");
        const char* text = lua_tostring(L, -1);
        std::string value = text ? text : "";
        lua_pop(L, 1);
        return value;
    }

    // The log lines written since the last call.
    std::string TakeLog()
    {
        const std::string text = m_Log.Text();
        std::string fresh = text.substr(m_LogSeen < text.size() ? m_LogSeen : text.size());
        m_LogSeen = text.size();
        return fresh;
    }

    // Each case's code evaluates to its result without any report.
    void ExpectCases(const Case* cases, std::size_t count)
    {
        TakeLog();
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(cases[i].code);
            EXPECT_EQ(Eval(cases[i].code), cases[i].result);
            EXPECT_EQ(TakeLog(), "");
        }
    }
    template <std::size_t N>
    void ExpectCases(const Case (&cases)[N])
    {
        ExpectCases(cases, N);
    }

    zqtest::LogCapture m_Log;
    std::size_t m_LogSeen = 0;
    std::unique_ptr<zq::lua::CLua> m_Lua;
};

} // namespace luaapitest
