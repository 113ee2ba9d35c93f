#pragma once

#include <boost/weak_ptr.hpp>

#include <string>

namespace zq::core {
class CGroupTimer;
}
namespace zq::lua {
class CLua;
}

namespace qe {

// Drives the script threads of the quest: remembers the Lua host that runs the scripts' scheduler and
// the group timer that measures its time, and calls the host's "ManageThreads" once per frame.
// Neither is owned: the manager keeps their lives, and forgets either once it is gone (a host owned
// by a Lua value goes when the value is collected, without telling anyone). Main thread only.
class CLuaThreadManager {
public:
    // Created on first use.
    static CLuaThreadManager& Instance();
    // For tests: the next Instance starts without host and timer.
    static void DestroyInstance();

    void SetLua(zq::lua::CLua& lua);
    void Clear();
    // Null once the host is gone, also while its state closes.
    zq::lua::CLua* GetLua() const { return m_LuaLife.expired() ? nullptr : m_Lua; }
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

    zq::lua::CLua* m_Lua = nullptr;
    boost::weak_ptr<const void> m_LuaLife;
    const zq::core::CGroupTimer* m_Timer = nullptr;
    boost::weak_ptr<const void> m_TimerLife;
};

} // namespace qe
