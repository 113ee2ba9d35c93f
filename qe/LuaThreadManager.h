#pragma once

#include <cstdint>
#include <string>

namespace zq::core {
class CGroupTimer;
}
namespace zq::lua {
class CLua;
}

namespace qe {

// Drives the script threads of the quest: remembers the Lua host that runs the scripts' scheduler and
// the group timer that measures its time, and calls the host's "ManageThreads" once per frame. The
// host is not owned; when it is destroyed while the manager holds it, the manager forgets it. Main
// thread only.
class CLuaThreadManager {
public:
    // Created on first use.
    static CLuaThreadManager& Instance();
    // For tests: the next Instance starts without host and timer.
    static void DestroyInstance();

    void SetLua(zq::lua::CLua& lua);
    void Clear();
    zq::lua::CLua* GetLua() const { return m_Lua; }
    // The group is not owned.
    void SetTimer(const zq::core::CGroupTimer* timer);
    // The timer's time in ms; 0 without a timer or once it is gone.
    float GetElapsedTime() const;
    // The message on the standard error stream, then in a box captioned "Lua Error!".
    void Error(const std::string& message);
    // Calls "ManageThreads" of the host; nothing without one.
    void ManageThreads();

private:
    CLuaThreadManager() = default;
    ~CLuaThreadManager();

    // Called from a guard value inside the host's state when that state is closed.
    static void OnHostClosed(zq::lua::CLua* lua);

    zq::lua::CLua* m_Lua = nullptr;
    const zq::core::CGroupTimer* m_Timer = nullptr;
    // Tells the group from a later one made at its address once it is gone.
    uint64_t m_TimerSerial = 0;
};

} // namespace qe
