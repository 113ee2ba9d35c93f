#include "engine/lua/CurrentLuaStack.h"

#include "engine/core/Log.h"

#include <cassert>

namespace mluabind {

namespace {

// Deeper nesting than this is rare; the stack grows beyond it when needed.
constexpr std::size_t kUsualDepth = 32;

} // namespace

CurrentLuaStack& CurrentLuaStack::Instance()
{
    // Never destroyed, so that hosts torn down while the process ends may still pop.
    static CurrentLuaStack* stack = new CurrentLuaStack;
    return *stack;
}

void CurrentLuaStack::Push(CHost* host)
{
    m_Entries.push_back(host);
    s_Current = host;
}

void CurrentLuaStack::Pop()
{
    assert(!m_Entries.empty() && "PopCurrentLua without a matching PushCurrentLua");
    if (m_Entries.empty()) {
        zq::diag::CLog::Instance().Print("lua", zq::diag::LogError,
                                          "PopCurrentLua on an empty current-host stack ignored");
        return;
    }
    m_Entries.pop_back();
    s_Current = m_Entries.empty() ? nullptr : m_Entries.back();
}

void CurrentLuaStack::Reset()
{
    m_Entries.clear();
    m_Entries.reserve(kUsualDepth);
    s_Current = nullptr;
}

void PushCurrentLua(CHost* host)
{
    CurrentLuaStack::Instance().Push(host);
}

void PopCurrentLua()
{
    CurrentLuaStack::Instance().Pop();
}

} // namespace mluabind
