/*
 * Keeps one flag under a mutex. Waiters block on the condition variable until the flag is set and
 * clear it as they wake, which gives the auto-reset.
 */
#include "engine/platform/sys/Event.h"

#include <chrono>

namespace zq::platform {

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Signalled = true;
    }
    // Only one waiter is woken, because only one can consume the signal.
    m_Signal.notify_one();
}

void Event::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Signal.wait(lock, [this] { return m_Signalled; });
    m_Signalled = false;
}

bool Event::WaitFor(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Signal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Signalled; }))
        return false;
    m_Signalled = false;
    return true;
}

} // namespace zq::platform
