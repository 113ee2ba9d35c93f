#pragma once

// A whole engine for scripts to run against: an application on the recording graphics device with
// its renderer in a scene, declared textures and a font, and the host "main" with the complete
// engine API bound. Test scripts live in tests/data/luaapi; the runner reports the line that failed.

#include "core/ScopedEnv.h"
#include "support/LogCapture.h"
#include "support/ScopedPack.h"
#include "support/TempDir.h"

#include "engine/core/Application.h"
#include "engine/core/MessageBox.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/core/TimeManager.h"
#include "engine/graphics/Direct3D.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/TexturesLoader.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/gui/WidgetManager.h"
#include "engine/gui/Window.h"
#include "engine/lua/CurrentLuaStack.h"
#include "engine/lua/Lua.h"
#include "engine/luaapi/BindZQ.h"
#include "engine/platform/gfx/CallLog.h"
#include "engine/platform/gfx/GfxDriver.h"
#include "engine/platform/gfx/recording/RecordingDriver.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace luaapitest {

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace zq::platform::gfx;
        m_Env.Set("XDG_DATA_HOME", m_Data.Path().c_str());
        m_Env.Set("SDL_VIDEODRIVER", "offscreen");
        zq::diag::message::Supress(true);
        m_PreviousBackend = CGfxDriver::GetDefaultBackend();
        CGfxDriver::SetDefaultBackend(Backend::Recording);
        CRecordingDriver::ResetSetup();
        zq::graphics::CDirect3D::Instance().Release(false);

        m_App = std::make_unique<zq::core::CApplication>();
        // The application opened its own log file; the capture takes over from here.
        m_Log = std::make_unique<zqtest::LogCapture>();
        zq::graphics::CRenderer& renderer = *m_App->GetRenderer();
        renderer.SetSourceResolution(1024, 768);
        ASSERT_TRUE(renderer.InitWindow(false, true, 1024, 768));
        renderer.SetAvailableResolutions({zq::graphics::Resolution(800, 600, true),
                                          zq::graphics::Resolution(1024, 768, true)});
        ASSERT_TRUE(renderer.BeginScene());
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<surfaces>\n"
                                "<surface path=\"p/puff.png\" width=\"32\" height=\"16\"/>"
                                "<surface path=\"p/font.png\" width=\"64\" height=\"64\"/></surfaces>\n"
                                "<group><image id=\"puff\" path=\"p/puff.png\"><part rect_w=\"16\" rect_h=\"8\"/></image>"
                                "<image id=\"tex\" path=\"p/font.png\"><part rect_w=\"64\" rect_h=\"64\"/></image></group>"
                                "</resources>\n";
        ASSERT_TRUE(m_Textures.LoadXml(xml.data(), xml.size()));
        zq::core::CTextureManager::Instance().BuildFromDump(m_Textures);
        LoadFont();

        m_Lua = std::make_unique<zq::lua::CLua>("main", false);
        zq::lua::BindZQ(*m_Lua);
        lua_State* L = m_Lua->GetLuaState();
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &TakeLog, 1);
        lua_setglobal(L, "take_log");
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &Live, 1);
        lua_setglobal(L, "live");
        m_Counters["groups"] = [] { return zq::core::CSettingsGroup::LiveCount(); };
        // The draw calls that reached the device so far.
        m_Counters["draws"] = [] {
            zq::core::g_Application->GetRenderer()->Flush();
            return static_cast<int>(zq::platform::gfx::CRecordingDriver::Setup().log->Draws().size());
        };
        m_Log->Text();
        m_LogSeen = m_Log->Text().size();
    }

    void TearDown() override
    {
        if (m_Window) {
            zq::core::g_Application->SetMainWindow(zq::gui::CWindow::Ptr());
            m_Window.reset();
        }
        // Objects Lua owns go before the engine they point into.
        m_Lua.reset();
        m_App.reset();
        m_Log.reset();
        zq::core::CFontManager::DestroyInstance();
        zq::core::CTextureManager::DestroyInstance();
        zq::graphics::CDirect3D::Instance().Release(false);
        zq::platform::gfx::CRecordingDriver::ResetSetup();
        zq::platform::gfx::CGfxDriver::SetDefaultBackend(m_PreviousBackend);
        zq::core::CTimeManager::DestroyInstance();
    }

    // Runs tests/data/luaapi/<name>; a failed assertion fails the test with the script's line.
    // Reports the binding writes (errors, refused calls) must have been taken by the script itself.
    void RunScript(const std::string& name)
    {
        lua_State* L = m_Lua->GetLuaState();
        const std::string path = std::string(ZQ_TEST_DATA_DIR) + "/luaapi/" + name;
        const int top = lua_gettop(L);
        const std::string support = std::string(ZQ_TEST_DATA_DIR) + "/luaapi/support.lua";
        ASSERT_EQ(luaL_dofile(L, support.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, top);
        lua_getglobal(L, "debug");
        lua_getfield(L, -1, "traceback");
        lua_remove(L, -2);
        // Bound calls work for the host that handed control to Lua, as when the engine runs a script.
        mluabind::PushCurrentLua(m_Lua.get());
        if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 0, top + 1) != 0)
            ADD_FAILURE() << lua_tostring(L, -1);
        mluabind::PopCurrentLua();
        lua_settop(L, top);
        const std::string rest = NewLog();
        EXPECT_EQ(rest.find("[lua][3]"), std::string::npos) << "reports the script did not take:\n" << rest;
    }

    // What was logged since the last look (by this or by a script's take_log).
    std::string TakeLog() { return NewLog(); }

    // The window "window" of tests/data/luaapi/<name> (its templates in "GUITemplates" beside it)
    // becomes the application's main window, where scripts find it; TearDown takes it away.
    void ShowLayout(const std::string& name)
    {
        ASSERT_TRUE(m_Layout.ParseXml(zqtest::ReadFile(std::string(ZQ_TEST_DATA_DIR) + "/luaapi/" + name)));
        const zq::core::CSettingsGroup& root = m_Layout.GetFirstChild();
        m_Window.reset(new zq::gui::CWindow());
        const zq::gui::CWidgetLoad load(*m_Window, root.GetChild("window"), root.GetChild("GUITemplates"));
        zq::core::g_Application->SetMainWindow(m_Window);
        // The manager takes a new main window at its next update.
        zq::core::g_Application->GetWidgetManager().Update();
    }

    // Named counters that scripts read through live(name).
    std::map<std::string, std::function<int()>> m_Counters;
    std::unique_ptr<zq::lua::CLua> m_Lua;

private:
    void LoadFont()
    {
        static const char kDescription[] =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<Font Space=\"5\" PixHeight=\"30\" Baseline=\"20\" SymbolGap=\"1\" LineGap=\"3\">"
            "<Char Code=\"A\" Width=\"10\" Rect=\"0 0 10 20\"/>"
            "<Char Code=\"B\" Width=\"8\" Rect=\"10 0 18 20\"/>"
            "</Font>";
        static const char kDeclarations[] = "<?xml version=\"1.0\"?><fonts>"
                                            "<font id=\"main\" image=\"tex\" file=\"fonts/main.xml\"/>"
                                            "</fonts>";
        zqtest::ScopedPack pack(zqtest::ScopedPack::Files{{"fonts/main.xml", kDescription}});
        zq::core::CResourceDeclarations declarations;
        declarations.LoadText(kDeclarations, std::strlen(kDeclarations), nullptr);
        int count = 0;
        zq::core::CFontManager::Instance().LoadAll(declarations.GetRootGroup(), &count);
        ASSERT_NE(zq::core::CFontManager::Instance().GetItem("main"), nullptr) << m_Log->Text();
    }

    std::string NewLog()
    {
        const std::string text = m_Log->Text();
        std::string fresh = text.substr(m_LogSeen < text.size() ? m_LogSeen : text.size());
        m_LogSeen = text.size();
        return fresh;
    }

    static ScriptHostTest* Self(lua_State* L)
    {
        return static_cast<ScriptHostTest*>(lua_touserdata(L, lua_upvalueindex(1)));
    }
    static int TakeLog(lua_State* L)
    {
        const std::string text = Self(L)->NewLog();
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }
    static int Live(lua_State* L)
    {
        auto& counters = Self(L)->m_Counters;
        auto found = counters.find(luaL_checkstring(L, 1));
        if (found == counters.end())
            return luaL_error(L, "no counter named %s", lua_tostring(L, 1));
        lua_pushnumber(L, found->second());
        return 1;
    }

    zqtest::TempDir m_Data;
    zq::core::CSettings m_Layout;
    zq::gui::CWindow::Ptr m_Window;
    zqtest::ScopedEnv m_Env;
    std::unique_ptr<zqtest::LogCapture> m_Log;
    std::size_t m_LogSeen = 0;
    zq::platform::gfx::Backend m_PreviousBackend = zq::platform::gfx::Backend::OpenGL;
    std::unique_ptr<zq::core::CApplication> m_App;
    zq::graphics::CTexturesLoader m_Textures;
};

} // namespace luaapitest
