#include "qe/LuaThreadManager.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TimeManager.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"

#include <lua.hpp>

#include <cstdio>

namespace qe {

namespace {

CLuaThreadManager* g_LuaThreadManager = nullptr;

// Registry key of the guard that tells the manager when its host's state closes.
const char kGuardKey[] = "qe.LuaThreadManager.guard";

} // namespace

CLuaThreadManager& CLuaThreadManager::Instance()
{
    if (!g_LuaThreadManager)
        g_LuaThreadManager = new CLuaThreadManager;
    return *g_LuaThreadManager;
}

void CLuaThreadManager::DestroyInstance()
{
    delete g_LuaThreadManager;
    g_LuaThreadManager = nullptr;
}

CLuaThreadManager::~CLuaThreadManager() = default;

void CLuaThreadManager::OnHostClosed(zq::lua::CLua* lua)
{
    if (g_LuaThreadManager && g_LuaThreadManager->m_Lua == lua)
        g_LuaThreadManager->m_Lua = nullptr;
}

void CLuaThreadManager::SetLua(zq::lua::CLua& lua)
{
    m_Lua = &lua;
    lua_State* L = lua.GetLuaState();
    if (!L)
        return;
    // A host may be destroyed behind the manager's back (hosts owned by a Lua value are collected).
    // Closing a state runs the finalisers of all its userdata, so a guard anchored in the registry
    // reports the end of the host.
    lua_getfield(L, LUA_REGISTRYINDEX, kGuardKey);
    const bool guarded = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (guarded)
        return;
    auto** slot = static_cast<zq::lua::CLua**>(lua_newuserdata(L, sizeof(zq::lua::CLua*)));
    *slot = &lua;
    lua_newtable(L);
    lua_pushcfunction(L, [](lua_State* state) -> int {
        auto** host = static_cast<zq::lua::CLua**>(lua_touserdata(state, 1));
        if (host)
            OnHostClosed(*host);
        return 0;
    });
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kGuardKey);
}

void CLuaThreadManager::Clear()
{
    m_Lua = nullptr;
}

void CLuaThreadManager::SetTimer(const zq::core::CGroupTimer* timer)
{
    const bool held = timer && zq::core::CTimeManager::Instance().HoldsGroupTimer(timer);
    m_Timer = held ? timer : nullptr;
    m_TimerSerial = held ? timer->GetSerial() : 0;
}

float CLuaThreadManager::GetElapsedTime() const
{
    if (!m_Timer || !zq::core::CTimeManager::Instance().HoldsGroupTimer(m_Timer, m_TimerSerial))
        return 0.0f;
    return static_cast<float>(m_Timer->GetTime());
}

void CLuaThreadManager::Error(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    zq::diag::message::ShowA("Lua Error!", message.c_str());
}

void CLuaThreadManager::ManageThreads()
{
    if (m_Lua)
        mluabind::CallLuaFunction<void>(*m_Lua, "ManageThreads");
}

} // namespace qe
