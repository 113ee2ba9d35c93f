/*
 * Keeps one program-wide manager behind a raw global, which Instance creates on demand and
 * DestroyInstance frees and resets. The host and the timer are stored as raw pointers next to weak
 * lives. Every read checks the life first, so a host or timer that is gone reads as absent instead
 * of dangling.
 */
#include "qe/LuaThreadManager.h"

#include "engine/core/GroupTimer.h"
#include "engine/core/MessageBox.h"
#include "engine/core/TimeManager.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/CallLuaFunction.h"

#include <cstdio>

namespace qe {

namespace {

CLuaThreadManager* g_LuaThreadManager = nullptr;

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

void CLuaThreadManager::SetLua(zq::lua::CLua& lua)
{
    m_Lua = &lua;
    m_LuaLife = lua.GetLife();
}

void CLuaThreadManager::Clear()
{
    m_Lua = nullptr;
    m_LuaLife.reset();
}

void CLuaThreadManager::SetTimer(const zq::core::CGroupTimer* timer)
{
    // A pointer given from outside is taken only when the manager holds it: its life cannot be
    // asked of a group that is gone.
    const bool held = timer && zq::core::CTimeManager::Instance().HoldsGroupTimer(timer);
    m_Timer = held ? timer : nullptr;
    m_TimerLife = held ? timer->GetLife() : boost::weak_ptr<const void>();
}

float CLuaThreadManager::GetElapsedTime() const
{
    // The life is checked before m_Timer is touched. An empty weak pointer, which SetTimer leaves
    // when there is no timer, reads as expired.
    if (m_TimerLife.expired())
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
    // A host that is gone gives null here, so the call is skipped.
    if (zq::lua::CLua* lua = GetLua())
        mluabind::CallLuaFunction<void>(*lua, "ManageThreads");
}

} // namespace qe
