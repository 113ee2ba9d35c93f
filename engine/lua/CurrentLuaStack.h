#pragma once

#include <vector>

namespace mluabind {

class CHost;

// The hosts that binding operations work for, innermost last. Whoever hands control to Lua code or
// to a registration pushes its host first and pops it afterwards, so that bound functions called
// from Lua find their host without it travelling through Lua. The stack grows as deep as calls
// nest; popping it while empty is a caller's fault (asserted; logged and ignored in release).
// Main thread only.
class CurrentLuaStack {
public:
    // The one stack of the process.
    static CurrentLuaStack& Instance();

    CurrentLuaStack(const CurrentLuaStack&) = delete;
    CurrentLuaStack& operator=(const CurrentLuaStack&) = delete;

    void Push(CHost* host);
    void Pop();
    // The top entry; null while the stack is empty.
    CHost* GetCurrent() const { return s_Current; }
    // The same without finding the stack first: every bound call asks for it.
    static CHost* Current() { return s_Current; }
    // Index of the top entry; -1 while the stack is empty.
    int GetTop() const { return static_cast<int>(m_Entries.size()) - 1; }

    // Each host limits its own nesting, but hosts running scripts in one another would nest without
    // limit across hosts until the native stack overflows: entries beyond this many are refused by
    // the hosts' entry points.
    static constexpr int kMaxNesting = 100;
    bool IsFull() const { return static_cast<int>(m_Entries.size()) >= kMaxNesting; }
    void Reset();

private:
    CurrentLuaStack() { Reset(); }

    std::vector<CHost*> m_Entries;
    // The top entry, kept apart so that reading it costs one load (there is one stack).
    static inline CHost* s_Current = nullptr;
};

// The process-wide stack's operations.
void PushCurrentLua(CHost* host);
void PopCurrentLua();
inline CHost* GetCurrentLua()
{
    return CurrentLuaStack::Current();
}

} // namespace mluabind
